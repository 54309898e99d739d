// `lootloop --check` over the rooms themselves: the floor and walls around each spawn area,
// the robbers a room's spawn points can place, a room that cannot be won, a wall the game does
// not treat as a wall, devices laid over each other. Each room is a small level file built on
// the shipped device templates.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include "engine/assets/Assets.h"

namespace {

namespace fs = std::filesystem;

bool Reported(const std::vector<std::string>& problems, const std::string& text) {
    return std::any_of(problems.begin(), problems.end(),
                       [&](const std::string& p) { return p.find(text) != std::string::npos; });
}

// A 12 x 12 room: floor, a wall along its south side at z = -6, a key and a safe door, and
// whatever `extra` adds (the key at (-3, 1), the door at (0, 5)); its one spawn point at (sx, 0, sz) with
// `radius`.
std::string Room(float sx, float sz, float radius, const std::string& extra = "", bool key = true,
                 bool door = true) {
    std::string s = R"({"name": "Room", "components": [
        {"type": "LevelSystem", "spawnPoints": [{"point": "Spawn", "radius": )" +
                    std::to_string(radius) + R"(}]},
        {"type": "NavMeshSurface", "walkableLayers": ["Ground"], "obstacleLayers": ["Walls"], "buildOnAwake": false}],
      "children": [
        {"name": "Floor", "layer": "Ground", "position": [0, -0.25, 0], "scale": [12, 0.5, 12],
         "components": [{"type": "BoxCollider"}]},
        {"name": "Walls", "children": [
          {"name": "South", "layer": "Walls", "position": [0, 0.75, -6], "scale": [12, 1.5, 0.5],
           "components": [{"type": "BoxCollider"}]}]},
        {"name": "Spawn", "position": [)" +
                    std::to_string(sx) + ", 0, " + std::to_string(sz) + "]}";
    if (key) s += R"(, {"template": "key", "name": "Key", "position": [-3, 0, 1]})";
    if (door) s += R"(, {"template": "safe_door", "name": "SafeDoor", "position": [0, 0, 5]})";
    return s + extra + "]}";
}

class RoomChecksTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("lootloop_room_checks_" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
        fs::copy(fs::path(LL_SOURCE_DIR) / "assets/data", root / "data", fs::copy_options::recursive);
        fs::copy(fs::path(LL_SOURCE_DIR) / "assets/templates", root / "templates",
                 fs::copy_options::recursive);
        fs::create_directories(root / "levels");
        // Only the rooms of the test: the shipped level data would name shipped levels.
        for (const char* f : {"Heist01", "Heist02", "Level01", "LevelRoad01", "LevelTutorial", "LevelsBank"})
            fs::remove(root / "data/levels" / (std::string(f) + ".json"));
    }
    void TearDown() override {
        engine::Assets::Get().Reset();
        fs::remove_all(root);
    }
    void Add(const std::string& name, const std::string& level, int robbers = 6) {
        std::ofstream(root / "levels" / (name + ".json")) << level;
        std::ofstream(root / "data/levels" / (name + ".json"))
            << R"({"type": "LevelData", "name": ")" << name << R"(", "levelPrefab": ")" << name
            << R"(", "robbersCount": )" << robbers << "}";
    }
    std::vector<std::string> Check() {
        engine::Assets::Get().SetRoot(root.string());
        return engine::Assets::Get().CheckAll();
    }
    fs::path root;
};

TEST_F(RoomChecksTest, SpawnAreasMustLieOnTheFloorClearOfWalls) {
    Add("Sound", Room(0, 0, 2));
    Add("ByTheWall", Room(0, -4, 2));     // 2 from the wall's face at -5.75
    Add("PastTheEdge", Room(4, 0, 2.5));  // the floor ends at x = 6
    const auto problems = Check();
    EXPECT_FALSE(Reported(problems, "@Sound:")) << ::testing::PrintToString(problems);
    EXPECT_TRUE(Reported(problems,
                         "@ByTheWall: levelPrefab \"ByTheWall\": spawnPoints[0] (Spawn, radius 2.00): "
                         "the spawn area crosses the wall Walls/South"))
        << ::testing::PrintToString(problems);
    EXPECT_TRUE(Reported(problems,
                         "@PastTheEdge: levelPrefab \"PastTheEdge\": spawnPoints[0] (Spawn, radius 2.50): "
                         "the spawn area leaves the floor of the navigation mesh"));
    EXPECT_FALSE(Reported(problems,
                          "@PastTheEdge: levelPrefab \"PastTheEdge\": spawnPoints[0] (Spawn, radius 2.50): "
                          "the spawn area crosses"));
}

TEST_F(RoomChecksTest, RoomsWithoutKeyOrSafeDoorCannotBeWon) {
    Add("NoKey", Room(0, 0, 2, "", false, true));
    Add("NoDoor", Room(0, 0, 2, "", true, false));
    const auto problems = Check();
    EXPECT_TRUE(Reported(problems, "@NoKey: levelPrefab \"NoKey\": the room has no key; it cannot be won"));
    EXPECT_FALSE(Reported(problems, "@NoKey: levelPrefab \"NoKey\": the room has no safe door"));
    EXPECT_TRUE(
        Reported(problems, "@NoDoor: levelPrefab \"NoDoor\": the room has no safe door; it cannot be won"));
    EXPECT_FALSE(Reported(problems, "@NoDoor: levelPrefab \"NoDoor\": the room has no key"));
}

TEST_F(RoomChecksTest, WallsOffTheWallsLayerAndOverlappingDevicesAreReported) {
    Add("Mislaid", Room(0, 0, 2, R"(,
        {"name": "Pillar", "position": [-4, 0.75, 3], "scale": [1, 1.5, 1],
         "components": [{"type": "BoxCollider"}, {"type": "MeshFilter", "mesh": "Box"},
                        {"type": "MeshRenderer", "materials": ["@WallMat"]}]},
        {"template": "laser", "name": "Laser", "position": [-3, 0, 1.2]})"));
    const auto problems = Check();
    EXPECT_TRUE(Reported(problems, "@Mislaid: levelPrefab \"Mislaid\": Pillar: a wall on layer \"Default\""))
        << ::testing::PrintToString(problems);
    EXPECT_TRUE(Reported(problems, "@Mislaid: levelPrefab \"Mislaid\": Key and Laser overlap"))
        << ::testing::PrintToString(problems);
    EXPECT_FALSE(Reported(problems, "Walls/South: a wall on layer"));
    EXPECT_FALSE(Reported(problems, "SafeDoor and"));
}

TEST_F(RoomChecksTest, ARoomsSpawnCountMustBeWhatItsPointsPlace) {
    Add("Odd", Room(0, 0, 2), 7);  // one point places every robber: fine
    Add("TwoPoints", R"({"name": "Room", "components": [{"type": "LevelSystem",
        "spawnPoints": [{"point": "A", "radius": 1}, {"point": "B", "radius": 1}]}],
        "children": [{"name": "Floor", "layer": "Ground", "position": [0, -0.25, 0], "scale": [12, 0.5, 12],
                      "components": [{"type": "BoxCollider"}]},
                     {"name": "A", "position": [-2, 0, 0]}, {"name": "B", "position": [2, 0, 0]}]})",
        7);
    const auto problems = Check();
    EXPECT_FALSE(Reported(problems, "@Odd: robbersCount"));
    EXPECT_TRUE(Reported(problems, "@TwoPoints: robbersCount: 7 robbers over 2 spawn points places only 6"));
}

}  // namespace
