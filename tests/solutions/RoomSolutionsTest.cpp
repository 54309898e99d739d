// Every catalogued room is won by its solution script, played headless by the real binary on
// more than one seed, so no room is won by the luck of one spawn. The cases come from the
// catalogue and the scripts folder when CTest lists them: a room added to LevelsBank.json is
// played with no edit here. A win is the room's win event in analytics.jsonl, the saved index
// one on, and exactly the room's reward in the money total, which the next start shows; and a
// clear takes under five minutes of game time.
#include <algorithm>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include "EngineTest.h"

namespace solutions {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The sanitizer build is about three times slower: one seed there, two in the others.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

const fs::path kAssets = fs::path(LL_SOURCE_DIR) / "assets";

std::string Slurp(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A catalogue entry: "@Name", or a level data written out in place ({"name": ...}).
std::string EntryName(const json& entry) {
    if (entry.is_string()) return entry.get<std::string>().substr(entry.get<std::string>()[0] == '@');
    return entry.value("name", "");
}

json Catalogue() {
    return json::parse(Slurp(kAssets / "data/levels/LevelsBank.json"), nullptr, false);
}

// The case list depends on the catalogue alone (the build relinks this test when it changes);
// a room's script and level data are looked up when its case runs.
struct Room {
    std::string name;  // its LevelData asset
    int index = 0;     // its saved level index (-1: the tutorial)
    uint32_t seed = 1;
    std::string problem;  // the catalogue could not be read: the one case fails with this
    std::string caseName() const { return name + "_seed" + std::to_string(seed); }
};

void PrintTo(const Room& r, std::ostream* os) {
    *os << r.name << " seed " << r.seed;
}

// The room's level data: its catalogue entry when written in place, else its asset file.
json LevelDataOf(const std::string& name) {
    const json bank = Catalogue();
    std::vector<json> entries;
    if (bank.is_object() && bank.contains("tutoLevel")) entries.push_back(bank["tutoLevel"]);
    if (bank.is_object())
        for (const auto& chapter : bank.value("chapters", json::array()))
            for (const auto& l : chapter.value("subLevels", json::array())) entries.push_back(l);
    for (const json& e : entries)
        if (e.is_object() && EntryName(e) == name) return e;
    for (const auto& f : fs::recursive_directory_iterator(kAssets / "data"))
        if (f.path().extension() == ".json") {
            json j = json::parse(Slurp(f.path()), nullptr, false);
            if (j.is_object() && j.value("type", "") == "LevelData" && j.value("name", "") == name) return j;
        }
    return json::object();
}

// The first script by file name whose "level" names the room (a room may have more, like the
// tutorial's wrong-first run, which its own tests play); empty when none does.
fs::path ScriptOf(const std::string& name) {
    std::vector<fs::path> files;
    for (const auto& f : fs::directory_iterator(kAssets / "solutions"))
        if (f.path().extension() == ".json") files.push_back(f.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& f : files) {
        const json s = json::parse(Slurp(f), nullptr, false);
        if (s.is_object() && s.contains("level") && s["level"].is_string() && EntryName(s["level"]) == name)
            return f;
    }
    return {};
}

std::vector<Room> CataloguedRooms() {
    std::vector<Room> rooms;
    const json bank = Catalogue();
    if (!bank.is_object()) {
        // Not silently no cases: one that fails.
        Room r;
        r.name = "LevelsBank";
        r.problem = (kAssets / "data/levels/LevelsBank.json").string() +
                    " is not a JSON object (lootloop --check says why)";
        rooms.push_back(r);
        return rooms;
    }
    std::vector<std::pair<std::string, int>> entries;
    if (bank.contains("tutoLevel")) entries.push_back({EntryName(bank["tutoLevel"]), -1});
    int index = 0;
    for (const auto& chapter : bank.value("chapters", json::array()))
        for (const auto& l : chapter.value("subLevels", json::array()))
            entries.push_back({EntryName(l), index++});
    const std::vector<uint32_t> seeds = kSanitized ? std::vector<uint32_t>{1} : std::vector<uint32_t>{1, 2};
    for (const auto& [name, i] : entries)
        for (const uint32_t seed : seeds) {
            Room r;
            r.name = name;
            r.index = i;
            r.seed = seed;
            rooms.push_back(r);
        }
    return rooms;
}

// The lines of a run's output that say what went wrong (the failing step among them).
std::string Problems(const std::string& log) {
    std::istringstream in(log);
    std::string out;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("lootloop: ", 0) == 0 || line.find("[error]") != std::string::npos) out += line + "\n";
    return out.empty() ? log : out;
}

// The text of the component `type` on the object at `path` in a --dump snapshot.
std::string DumpedText(const json& dump, const std::string& path) {
    for (const auto& o : dump.at("objects"))
        if (o.value("path", "") == path)
            for (const auto& c : o.at("components"))
                if (c.value("type", "") == "Text") return c.at("text").get<std::string>();
    return "<no " + path + ">";
}

class RoomSolutionTest : public EngineTestWithParam<Room> {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("lootloop-room-" + std::to_string(::getpid()) + "-" + GetParam().caseName());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        if (!HasFailure()) fs::remove_all(dir);
    }
    int Run(const std::string& args) const {
        const std::string cmd = std::string("ASAN_OPTIONS=detect_leaks=0 timeout 300 ") + LL_LOOTLOOP + " " +
                                args + " --data-dir " + (dir / "data").string() + " >" +
                                (dir / "out.txt").string() + " 2>&1 </dev/null";
        const int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    fs::path dir;
};

TEST_P(RoomSolutionTest, WinsOnThisSeed) {
    const Room& room = GetParam();
    ASSERT_EQ(room.problem, "");
    const fs::path scriptFile = ScriptOf(room.name);
    ASSERT_FALSE(scriptFile.empty()) << "room " << room.name << ": no solution script in "
                                     << (kAssets / "solutions").string() << " plays \"@" << room.name << "\"";
    // The script's own seed would win over --seed: play a copy without it.
    json script = json::parse(Slurp(scriptFile));
    script.erase("seed");
    std::ofstream(dir / scriptFile.filename()) << script.dump(1);
    const int code = Run("--headless --solve " + (dir / scriptFile.filename()).string() + " --seed " +
                         std::to_string(room.seed));
    const std::string log = Slurp(dir / "out.txt");
    ASSERT_EQ(code, 0) << "room " << room.name << " (" << scriptFile.filename().string() << "), seed "
                       << room.seed << ", did not win:\n"
                       << Problems(log);

    // A clear must fit a sitting: the script's game time (fixed 1/60 s frames) under five minutes.
    const size_t ended = log.rfind("ended after ");
    ASSERT_NE(ended, std::string::npos) << log;
    const double seconds = std::stod(log.substr(ended + 12)) / 60.0;
    EXPECT_LT(seconds, 300.0) << "room " << room.name << ", seed " << room.seed << ": " << seconds
                              << " s of game time to win; a room must be won in under five minutes";

    const std::string analytics = Slurp(dir / "data/analytics.jsonl");
    EXPECT_NE(analytics.find("\"Level_Win_" + std::to_string(room.index) + "\""), std::string::npos)
        << "room " << room.name << ", seed " << room.seed << ": no win event\n"
        << analytics;
    const json settings = json::parse(Slurp(dir / "data/settings.json"));
    EXPECT_EQ(settings.at("CurrentLevelID").get<int>(), room.index + 1) << room.name;
    const json levelData = LevelDataOf(room.name);
    const int reward = levelData.value("reward", -1) >= 0 ? levelData.value("reward", -1)
                                                          : 100 * std::max(room.index + 1, 1);
    ASSERT_TRUE(settings.contains("Money")) << settings.dump();
    EXPECT_EQ(settings.at("Money").get<int>(), reward) << room.name << ": the room's reward, exactly";

    // The next start of the game shows the kept total.
    ASSERT_EQ(Run("--headless --frames 30 --dump " + (dir / "dump.json").string()), 0)
        << Slurp(dir / "out.txt");
    const json dump = json::parse(Slurp(dir / "dump.json"));
    EXPECT_EQ(DumpedText(dump, "UI/InGameCanvas/MoneyLabel/Digits"), std::to_string(reward)) << room.name;
}

INSTANTIATE_TEST_SUITE_P(Catalogue, RoomSolutionTest, ::testing::ValuesIn(CataloguedRooms()),
                         [](const auto& info) { return info.param.caseName(); });

}  // namespace
}  // namespace solutions
