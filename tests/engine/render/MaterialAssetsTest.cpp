// The game's shared materials: every file in assets/data/materials reads without problems,
// names a known shader and existing textures, and the set the game expects is there.
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <set>
#include "engine/assets/Assets.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"

namespace rendertest {
namespace {

using namespace engine;

TEST(MaterialAssetsTest, EveryAuthoredMaterialLoadsAndChecks) {
    const std::filesystem::path dir = std::filesystem::path(LL_SOURCE_DIR) / "assets/data/materials";
    Assets& assets = Assets::Get();
    assets.Reset();
    // The shader assets some materials draw with, first (as the loader enables them first).
    assets.SetRoot(std::string(LL_SOURCE_DIR) + "/assets");
    for (const auto& entry : std::filesystem::directory_iterator(dir.parent_path() / "shaders")) {
        std::vector<std::string> problems;
        ASSERT_TRUE(
            assets.AddAssetJson(ReadJsonFile(entry.path().string(), problems), entry.path().string()));
    }
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path());
        const json j = json::parse(in, nullptr, false);
        ASSERT_FALSE(j.is_discarded()) << entry.path();
        assets.ClearProblems();
        auto* m = dynamic_cast<Material*>(assets.AddAssetJson(j, entry.path().string()));
        ASSERT_NE(m, nullptr) << entry.path();
        EXPECT_TRUE(assets.problems().empty()) << assets.problems().front();
        std::vector<std::string> problems;
        CheckMaterial(*m, problems);
        EXPECT_TRUE(problems.empty()) << problems.front();
        EXPECT_EQ(entry.path().stem().string(), m->name()) << "one file per material, named after it";
        names.insert(m->name());
    }
    for (const char* expected :
         {"GroundMat",     "WallMat",       "WallTopMat",       "BackgroundMat", "FogMat",
          "RobberBodyMat", "RobberHeadMat", "RobberOutlineMat", "CopMat",        "VisionConeMat",
          "LaserMat",      "DoorMat",       "ButtonMat",        "SlabMat",       "KeyMat",
          "SafeDoorMat",   "CoinMat",       "StrokeLassoMat",   "StrokePathMat", "CableMat"})
        EXPECT_TRUE(names.count(expected)) << expected;
    // Chapters repaint these: the properties they set must be the ones the shaders read.
    auto* fog = assets.Get<Material>("FogMat");
    ASSERT_NE(fog, nullptr);
    EXPECT_TRUE(fog->HasProperty("_Tint"));
    EXPECT_TRUE(FindShader(fog->shader)->blended());
    EXPECT_GE(assets.Get<Material>("VisionConeMat")->renderQueue, 2500);
    assets.Reset();
}

}  // namespace
}  // namespace rendertest
