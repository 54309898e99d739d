// The layers of the tree, read from the #include lines of every source file: engine/ never
// includes game/, and a folder of game/ includes only folders of lower tiers (the order is
// in the README's layout section). A lower layer that needs a higher one reaches it through
// scene events, data-bank events or an interface it owns.
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Tier of every folder of game/, lowest first; folders of one tier may not include each other.
// Folders still to come are listed so that they are accepted when they appear.
const std::map<std::string, int>& GameTiers() {
    static const std::map<std::string, int> tiers = {
        {"databank", 0}, {"levels", 1},  {"rendering", 2}, {"camera", 3},  {"money", 4},    {"ui", 5},
        {"crowd", 6},    {"drawing", 7}, {"guards", 7},    {"devices", 8}, {"tutorial", 9}, {"services", 10},
    };
    return tiers;
}

// "game/crowd/FlockCore.cpp" -> "crowd"; nothing for paths outside game/.
std::optional<std::string> GameFolder(const std::string& path) {
    static const std::regex re(R"(^game/([^/]+)/)");
    std::smatch m;
    if (!std::regex_search(path, m, re)) return std::nullopt;
    return m[1].str();
}

// What is wrong with `file` (relative to the source root) including `included` (as written
// between the quotes), or an empty string.
std::string Violation(const std::string& file, const std::string& included) {
    const bool fromEngine = file.rfind("engine/", 0) == 0;
    const std::optional<std::string> to = GameFolder(included);
    if (fromEngine) return to || included.rfind("game/", 0) == 0 ? "the engine includes the game" : "";
    const std::optional<std::string> from = GameFolder(file);
    if (!from) return "";
    const auto& tiers = GameTiers();
    const auto fromTier = tiers.find(*from);
    if (fromTier == tiers.end()) return "game/" + *from + " has no place in the layer order";
    if (!to || *to == *from) return "";
    const auto toTier = tiers.find(*to);
    if (toTier == tiers.end()) return "game/" + *to + " has no place in the layer order";
    if (toTier->second == fromTier->second) return "same tier: " + *from + " and " + *to;
    if (toTier->second > fromTier->second) return "upward: " + *from + " includes " + *to;
    return "";
}

TEST(LayersTest, RulesOnSmallCases) {
    struct Case {
        const char* file;
        const char* included;
        const char* expected;  // "" when allowed
    };
    const Case cases[] = {
        {"game/crowd/FlockCore.cpp", "game/crowd/FlockAgent.h", ""},
        {"game/crowd/FlockCore.cpp", "game/levels/LevelData.h", ""},
        {"game/crowd/FlockCore.cpp", "engine/core/Scene.h", ""},
        {"game/devices/LevelSystem.cpp", "game/crowd/FlockAgent.h", ""},
        {"game/tutorial/Coach.cpp", "game/devices/SafeDoorKey.h", ""},
        {"game/ui/Settings.cpp", "game/camera/CameraRig.h", ""},
        {"game/money/Popup.cpp", "game/rendering/Outline.h", ""},
        {"game/levels/LevelRoot.cpp", "game/devices/SafeDoor.h", "upward: levels includes devices"},
        {"game/levels/LevelRoot.cpp", "game/crowd/FlockAgent.h", "upward: levels includes crowd"},
        {"game/drawing/DrawingSystem.cpp", "game/guards/Cop.h", "same tier: drawing and guards"},
        {"game/rendering/Outline.cpp", "game/money/Popup.h", "upward: rendering includes money"},
        {"game/effects/Shake.cpp", "game/levels/LevelRoot.h", "game/effects has no place in the layer order"},
        {"game/crowd/FlockCore.cpp", "game/effects/Shake.h", "game/effects has no place in the layer order"},
        {"engine/core/Scene.cpp", "game/crowd/FlockCore.h", "the engine includes the game"},
        {"engine/render/Window.cpp", "engine/core/Log.h", ""},
        {"app/main.cpp", "game/services/Restart.h", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Violation(c.file, c.included), c.expected) << c.file << " includes " << c.included;
}

TEST(LayersTest, TheTreeFollowsTheOrder) {
    const fs::path root = LL_SOURCE_DIR;
    static const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::vector<std::string> problems;
    for (const char* top : {"engine", "game"}) {
        ASSERT_TRUE(fs::is_directory(root / top)) << (root / top);
        for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
            const std::string file = fs::relative(entry.path(), root).generic_string();
            std::ifstream in(entry.path());
            std::string line;
            for (int n = 1; std::getline(in, line); ++n) {
                std::smatch m;
                if (!std::regex_search(line, m, include)) continue;
                const std::string why = Violation(file, m[1].str());
                if (!why.empty()) problems.push_back(file + ":" + std::to_string(n) + ": " + why);
            }
        }
    }
    std::string all;
    for (const auto& p : problems) all += p + "\n";
    EXPECT_TRUE(problems.empty()) << all;
}

}  // namespace
