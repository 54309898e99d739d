// The worked example of docs/levels.md, as a designer would add it: the room file and its
// script copied into a copy of the shipped assets and the room written in place in the
// catalogue (two files, no LevelData file). --check passes, and the script wins the room on
// two seeds. The example is built from the shell and wall templates, so this also proves them.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include "EngineTest.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::string Slurp(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class DocsExampleTest : public EngineTest {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("lootloop-docs-example-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        const fs::path src = fs::path(LL_SOURCE_DIR);
        fs::copy(src / "assets", dir / "assets", fs::copy_options::recursive);
        fs::copy_file(src / "docs/example/levels/first_vault.json", dir / "assets/levels/first_vault.json");
        fs::copy_file(src / "docs/example/solutions/first_vault.json",
                      dir / "assets/solutions/first_vault.json");
        const fs::path bankFile = dir / "assets/data/levels/LevelsBank.json";
        json bank = json::parse(Slurp(bankFile));
        index = 0;
        for (const auto& c : bank.at("chapters")) index += static_cast<int>(c.at("subLevels").size());
        bank.at("chapters")
            .back()
            .at("subLevels")
            .push_back(json::parse(Slurp(src / "docs/example/catalogue_entry.json")));
        std::ofstream(bankFile) << bank.dump(1);
    }
    void TearDown() override {
        if (!HasFailure()) fs::remove_all(dir);
    }
    int Run(const std::string& args, const fs::path& data) const {
        const std::string cmd = std::string("ASAN_OPTIONS=detect_leaks=0 timeout 300 ") + LL_LOOTLOOP +
                                " --assets " + (dir / "assets").string() + " --data-dir " + data.string() +
                                " " + args + " >" + (dir / "out.txt").string() + " 2>&1 </dev/null";
        const int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    fs::path dir;
    int index = 0;  // the example's saved level index: after every shipped room
};

TEST_F(DocsExampleTest, TheWorkedExampleChecksCleanAndItsScriptWins) {
    ASSERT_EQ(Run("--check", dir / "check"), 0) << Slurp(dir / "out.txt");
    json script = json::parse(Slurp(dir / "assets/solutions/first_vault.json"));
    script.erase("seed");
    std::ofstream(dir / "first_vault.json") << script.dump(1);
    for (const int seed : {1, 2}) {
        const fs::path data = dir / ("data" + std::to_string(seed));
        ASSERT_EQ(Run("--headless --seed " + std::to_string(seed) + " --solve " +
                          (dir / "first_vault.json").string(),
                      data),
                  0)
            << "seed " << seed << ":\n"
            << Slurp(dir / "out.txt");
        EXPECT_NE(Slurp(data / "analytics.jsonl").find("\"Level_Win_" + std::to_string(index) + "\""),
                  std::string::npos)
            << "seed " << seed;
        EXPECT_EQ(json::parse(Slurp(data / "settings.json")).at("Money").get<int>(), 150)
            << "the reward written in the catalogue entry";
    }
}

}  // namespace
}  // namespace e2e
