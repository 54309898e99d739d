// `lootloop --check` reports a level that needs more robbers than the crowd's pool holds, and a
// level that would spawn nobody, naming the level and the numbers.
#include <unistd.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include "EngineTest.h"
#include "engine/assets/Assets.h"

namespace {

namespace fs = std::filesystem;

// Parent folders come first because an ofstream opened in a missing folder fails without throwing,
// so the text would be lost silently.
void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

// Matches any part of a problem line, so EXPECT_FALSE with a short fragment is a strong check: no
// reported line may contain it anywhere.
bool Reported(const std::vector<std::string>& problems, const std::string& text) {
    return std::any_of(problems.begin(), problems.end(),
                       [&](const std::string& p) { return p.find(text) != std::string::npos; });
}

class CrowdChecksTest : public EngineTest {
protected:
    // Clears what an interrupted run may have left, then writes the whole asset tree before making
    // it the asset root.
    void SetUp() override {
        root = TempRoot() / "lootloop_crowd_checks";
        fs::remove_all(root);
        // Three spawn points share the robbers by whole-number division. Big's 10 give 3 per
        // point, so 9 are needed; Fits' 4 give 1 per point, so 3; Few's 2 give 0.
        Write(root / "levels/three_points.json", R"({"name": "Three", "components": [{"type": "LevelRoot",
            "spawnPoints": [{"point": "A"}, {"point": "B"}, {"point": "C"}]}],
            "children": [{"name": "A"}, {"name": "B"}, {"name": "C"}]})");
        Write(root / "data/Big.json",
              R"({"type": "LevelData", "name": "Big", "levelPrefab": "three_points", "robbersCount": 10})");
        Write(root / "data/Fits.json",
              R"({"type": "LevelData", "name": "Fits", "levelPrefab": "three_points", "robbersCount": 4})");
        Write(root / "data/Few.json",
              R"({"type": "LevelData", "name": "Few", "levelPrefab": "three_points", "robbersCount": 2})");
        // One pool authored in place, one through a template with an override.
        Write(root / "templates/crowd.json",
              R"({"name": "CrowdRoot", "components": [{"type": "FlockCore", "startingCount": 20}]})");
        // The pools end up as 5 for Crowd, 8 for Other (its override replaces the template's 20)
        // and 20 for Third. Big's 9 robbers exceed the first two only.
        Write(root / "scenes/game.json", R"({"objects": [
            {"name": "Crowd", "components": [{"type": "FlockCore", "startingCount": 5}]},
            {"name": "Other", "template": "crowd", "set": {":FlockCore": {"startingCount": 8}}},
            {"name": "Third", "template": "crowd"}]})");
        engine::Assets::Get().SetRoot(root.string());
    }
    void TearDown() override { fs::remove_all(root); }
    fs::path root;
};

TEST_F(CrowdChecksTest, NamesTheLevelThePoolAndTheNumbers) {
    const std::vector<std::string> problems = engine::Assets::Get().CheckAll();
    const std::string scene = (root / "scenes/game.json").string();
    // The expected line starts with the scene's path, then the object, component and field, so an
    // author can find the pool to enlarge. It quotes 9, the number after division, beside the
    // authored 10.
    EXPECT_TRUE(Reported(problems, scene +
                                       ": Crowd:FlockCore: startingCount: level @Big needs 9 robbers "
                                       "(robbersCount 10 over 3 spawn points) but the robber pool holds 5"))
        << ::testing::PrintToString(problems);
    EXPECT_TRUE(Reported(problems, scene +
                                       ": Other:FlockCore: startingCount: level @Big needs 9 robbers "
                                       "(robbersCount 10 over 3 spawn points) but the robber pool holds 8"))
        << "the scene's override counts";
    EXPECT_FALSE(Reported(problems, "Third:FlockCore")) << "the template's own 20 robbers are enough";
    // This problem belongs to the level itself, so its line names no scene or pool.
    EXPECT_TRUE(Reported(problems, "@Few: robbersCount: 2 robbers over 3 spawn points gives none per point"));
    EXPECT_FALSE(Reported(problems, "@Fits")) << "4 over 3 points spawns 3: fits both pools";
}

}  // namespace
