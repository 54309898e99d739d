// The real binary given input it cannot use: each case fails at once with exit code 1 and a
// message naming what is wrong, never a crash, a hang, a read without end or a silent success.
#include <gtest/gtest.h>
#include "EngineTest.h"
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <functional>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace e2e {
namespace {

namespace fs = std::filesystem;

struct Result {
    int code = -1;
    std::string out, err;
};

class CommandLineTest : public EngineTest {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("lootloop-cli-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
        fs::create_directories(dir / "empty");
    }
    void TearDown() override { fs::remove_all(dir); }

    static std::string Slurp(const fs::path& p) {
        std::ifstream in(p);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Runs lootloop (bounded by timeout(1), so a hang fails instead of blocking the tests).
    Result Run(const std::string& args) const {
        const fs::path out = dir / "stdout.txt", err = dir / "stderr.txt";
        const std::string cmd = "ASAN_OPTIONS=detect_leaks=0 timeout 120 " + std::string(LL_LOOTLOOP) + " " +
                                args + " >" + out.string() + " 2>" + err.string() + " </dev/null";
        const int status = std::system(cmd.c_str());
        Result r;
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = Slurp(out);
        r.err = Slurp(err);
        return r;
    }
    std::string Data() const { return " --data-dir " + (dir / "data").string(); }
    std::string Write(const std::string& name, const std::string& text) const {
        fs::create_directories((dir / name).parent_path());
        std::ofstream(dir / name) << text;
        return (dir / name).string();
    }

    fs::path dir;
};

TEST_F(CommandLineTest, UnusableInputFailsWithOneClearMessage) {
    const std::string file = Write("file.txt", "not a folder");
    ASSERT_EQ(::mkfifo((dir / "fifo.replay").c_str(), 0644), 0);
    struct Case {
        const char* name;
        std::string args;
        std::string message;  // a part of stdout + stderr
    };
    const Case cases[] = {
        {"solve a folder", "--headless --solve " + dir.string() + Data(), dir.string() + ": is a folder"},
        {"replay a device", "--headless --replay /dev/zero" + Data(), "/dev/zero: not a regular file"},
        {"replay a FIFO", "--headless --replay " + (dir / "fifo.replay").string() + Data(),
         "not a regular file"},
        {"check a missing folder", "--check --assets " + (dir / "missing").string(), "no such assets folder"},
        {"check a file", "--check --assets " + file, "not a folder"},
        {"check an empty folder", "--check --assets " + (dir / "empty").string(), "no assets"},
        {"screenshot after the last frame",
         "--screenshot " + (dir / "s.png").string() + " --at-frame 100 --frames 10",
         "--at-frame 100 is after the last frame (--frames 10)"},
        {"record a headless replay",
         "--headless --record " + (dir / "r.replay").string() + " --replay " + (dir / "x.replay").string() +
             Data(),
         "--record cannot record a headless --replay run"},
        {"record a headless script",
         "--headless --record " + (dir / "r.replay").string() + " --solve " + (dir / "x.json").string() +
             Data(),
         "--record cannot record a headless --solve run"},
        {"watch a script", "--headless --watch --solve " + (dir / "x.json").string() + Data(),
         "--watch reloads the room while you play; it does not go with --solve"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result r = Run(c.args);
        EXPECT_EQ(r.code, 1) << r.err << r.out;
        EXPECT_NE((r.out + r.err).find(c.message), std::string::npos) << r.err << r.out;
    }
    EXPECT_FALSE(fs::exists(dir / "s.png"));
}

// A settings file that is a FIFO would block the start for ever; it is an error at once.
TEST_F(CommandLineTest, SettingsThatAreAFifoFailTheStart) {
    ASSERT_EQ(::mkfifo((dir / "data" / "settings.json").c_str(), 0644), 0);
    const Result r = Run("--headless --frames 1" + Data());
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_NE(r.err.find("settings.json: not a regular file"), std::string::npos) << r.err;
}

// The catalogue plays an index below -1 as its first level; that index is what is saved.
TEST_F(CommandLineTest, LevelBelowTheTutorialIsSavedAsTheLevelPlayed) {
    const Result r = Run("--headless --frames 2 --level -5" + Data());
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(Slurp(dir / "data" / "settings.json").find("\"CurrentLevelID\": 0"), std::string::npos)
        << Slurp(dir / "data" / "settings.json");
    EXPECT_EQ(Slurp(dir / "data" / "analytics.jsonl").find("-5"), std::string::npos)
        << Slurp(dir / "data" / "analytics.jsonl");
}

// --check names the file and the field (or the step) of each hostile input, and fails.
TEST_F(CommandLineTest, CheckNamesFileAndFieldOfHostileAssets) {
    const fs::path assets = dir / "assets";
    fs::copy(fs::path(LL_SOURCE_DIR) / "assets", assets, fs::copy_options::recursive);
    const std::string level = Write("assets/data/levels/Overflow.json",
                                    R"({"type": "LevelData", "name": "Overflow", "robbersCount": 1e400})");
    const std::string script =
        Write("assets/solutions/huge.json", R"({"steps": [{"wait": 1}, {"drag": [[0, 0], [1e9, 0]]}]})");
    const std::string slow =
        Write("assets/solutions/slow.json", R"({"steps": [{"drag": [[0, 0], [1, 0]], "speed": 1e-30}]})");
    const Result r = Run("--check --assets " + assets.string());
    EXPECT_EQ(r.code, 1) << r.out << r.err;
    EXPECT_NE(r.out.find(level + ": robbersCount: number out of range"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(script + ": steps[1]: drag[1]: expected a point [x, z] within the world"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find(slow + ": steps[0]: speed: expected a number from 0.1"), std::string::npos) << r.out;
}

// --check on a copy of the shipped assets: it passes as shipped, and fails with the room named
// when a catalogued room loses its solution script, and with the file, the object and the field
// named when a room's file is broken. The room is the catalogue's first, whatever it is.
TEST_F(CommandLineTest, CheckNamesRoomsWithoutAScriptAndBrokenRoomFiles) {
    using nlohmann::json;
    const fs::path shipped = fs::path(LL_SOURCE_DIR) / "assets";
    const json bank = json::parse(Slurp(shipped / "data/levels/LevelsBank.json"));
    const json& first = bank.at("chapters").at(0).at("subLevels").at(0);
    const std::string room =
        first.is_string() ? first.get<std::string>().substr(1) : first.at("name").get<std::string>();
    fs::path script;
    for (const auto& f : fs::directory_iterator(shipped / "solutions"))
        if (json::parse(Slurp(f.path()), nullptr, false).value("level", "") == "@" + room) script = f.path();
    ASSERT_FALSE(script.empty()) << room;
    json levelData = first.is_object() ? first : json();
    for (const auto& f : fs::recursive_directory_iterator(shipped / "data"))
        if (f.path().extension() == ".json" && !first.is_object()) {
            const json j = json::parse(Slurp(f.path()), nullptr, false);
            if (j.is_object() && j.value("name", "") == room && j.value("type", "") == "LevelData")
                levelData = j;
        }
    const std::string roomFile = "levels/" + levelData.at("levelPrefab").get<std::string>() + ".json";
    const std::string object = json::parse(Slurp(shipped / roomFile)).at("children").at(0).at("name");

    struct Case {
        const char* name;
        std::function<void(const fs::path& assets)> edit;
        int code;
        std::vector<std::string> messages;  // each a part of stdout
    };
    const auto editRoom = [&](const fs::path& assets, const std::function<void(json&)>& f) {
        json j = json::parse(Slurp(assets / roomFile));
        f(j);
        std::ofstream(assets / roomFile) << j.dump(1);
    };
    const Case cases[] = {
        {"as shipped", [](const fs::path&) {}, 0, {"lootloop --check: every asset under"}},
        {"a room without a script",
         [&](const fs::path& assets) { fs::remove(assets / "solutions" / script.filename()); },
         1,
         {"\"@" + room + "\" has no solution script in"}},
        {"a field of the wrong type",
         [&](const fs::path& assets) {
             editRoom(assets, [](json& j) { j["children"][0]["position"] = "here"; });
         },
         1,
         {roomFile + ": " + object + ": position: expected a list of 3 numbers, got a string"}},
        {"an unknown component",
         [&](const fs::path& assets) {
             editRoom(assets, [](json& j) { j["children"][0]["components"] = {{{"type", "NoSuchThing"}}}; });
         },
         1,
         {roomFile + ": " + object + ": components: unknown component type \"NoSuchThing\""}},
        {"a cut-off file",
         [&](const fs::path& assets) {
             const std::string text = Slurp(assets / roomFile);
             std::ofstream(assets / roomFile) << text.substr(0, text.size() / 2);
         },
         1,
         {roomFile + ": invalid JSON"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path assets = dir / "assets";
        fs::remove_all(assets);
        fs::copy(shipped, assets, fs::copy_options::recursive);
        c.edit(assets);
        const Result r = Run("--check --assets " + assets.string());
        EXPECT_EQ(r.code, c.code) << r.out << r.err;
        for (const std::string& m : c.messages)
            EXPECT_NE(r.out.find(m), std::string::npos) << m << "\n" << r.out;
    }
}

// The committed field reference is what the registry says today: a field added, renamed or
// documented anew without `make field-reference` fails here, naming the first line that differs.
TEST_F(CommandLineTest, TheCommittedFieldReferenceIsCurrent) {
    const Result r = Run("--field-reference");
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string committed = Slurp(fs::path(LL_SOURCE_DIR) / "docs/field-reference.md");
    if (r.out == committed) return;
    std::istringstream now(r.out), was(committed);
    std::string a, b;
    int line = 1;
    while (std::getline(now, a) && std::getline(was, b) && a == b) ++line;
    ADD_FAILURE() << "docs/field-reference.md is not current (run make field-reference); line " << line
                  << ":\n  committed: " << b << "\n  generated: " << a;
}

}  // namespace
}  // namespace e2e
