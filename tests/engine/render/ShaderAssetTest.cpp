// Shader assets: GLSL read from a file under the assets folder when the asset loads, registered
// under the asset's name (replacing a built-in of that name), and refused, with the reason
// named, when the file is missing or lies outside the assets folder.
#include <gtest/gtest.h>
#include <fstream>
#include "EngineTest.h"
#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/ShaderAsset.h"

namespace rendertest {
namespace {

using namespace engine;

class ShaderAssetTest : public EngineTest {
protected:
    void SetUp() override {
        root = TempRoot() / "shader-assets";
        std::filesystem::create_directories(root / "shaders");
        std::ofstream(root / "shaders/tint.frag") << "in vec2 vUV;\nvoid main() { fragColor = vec4(1.0); }\n";
        std::ofstream(root / "outside.frag") << "void main() {}\n";
        Assets::Get().SetRoot(root.string());
        Log::StartRecording();
    }
    void TearDown() override { std::filesystem::remove_all(root); }
    ShaderAsset* Add(const json& j) { return dynamic_cast<ShaderAsset*>(Assets::Get().AddAssetJson(j)); }
    std::filesystem::path root;
};

TEST_F(ShaderAssetTest, ASourceUnderTheAssetsFolderBecomesAShaderByTheAssetsName) {
    ShaderAsset* s = Add({{"type", "Shader"},
                          {"name", "TintShader"},
                          {"fragment", "shaders/tint.frag"},
                          {"blend", "Additive"},
                          {"defaults", {{"_Strength", {0.25, 0, 0, 0}}}}});
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->loaded()) << s->problem();
    const ShaderInfo* info = FindShader("TintShader");
    ASSERT_TRUE(info);
    EXPECT_EQ(info, s->info());
    EXPECT_EQ(info->blend, BlendMode::Additive);
    EXPECT_FALSE(info->zTest) << "a full-screen pass by default";
    EXPECT_NE(info->fragmentBody.find("fragColor = vec4(1.0)"), std::string_view::npos);
    EXPECT_EQ(info->vertexBody, BuiltinVertexBody("Screen"));
    EXPECT_FLOAT_EQ(info->Default("_Strength").x, 0.25f);
    // A material naming it checks clean.
    Material m;
    m.SetName("TintMat");
    m.shader = "TintShader";
    std::vector<std::string> problems;
    CheckMaterial(m, problems);
    EXPECT_TRUE(problems.empty()) << problems.front();
    // Named like a built-in, it replaces the built-in; the process reset brings the built-in back.
    Add({{"type", "Shader"}, {"name", "Blit"}, {"fragment", "shaders/tint.frag"}});
    EXPECT_NE(FindShader("Blit")->fragmentBody.find("vec4(1.0)"), std::string_view::npos);
    StartOver();
    EXPECT_EQ(FindShader("Blit")->fragmentBody.find("vec4(1.0)"), std::string_view::npos);
    EXPECT_FALSE(FindShader("TintShader"));
}

TEST_F(ShaderAssetTest, AMissingOrOutsideFileIsAProblemNamedByCheck) {
    struct Case {
        const char* vertex;
        const char* fragment;
        const char* problem;  // part of the reason given
    };
    const Case cases[] = {
        {"Screen", "shaders/missing.frag", "no such file"},
        {"Screen", "", "no file named"},
        {"Screen", "../outside.frag", "not a file under the assets folder"},
        {"Screen", "shaders/../../outside.frag", "not a file under the assets folder"},
        {"Screen", "/etc/hostname", "not a file under the assets folder"},
        {"shaders/missing.vert", "shaders/tint.frag", "vertex: "},
        {"Screen", "shaders", "no such file"},  // a folder
    };
    for (const Case& c : cases) {
        ShaderAsset* s =
            Add({{"type", "Shader"}, {"name", "Broken"}, {"vertex", c.vertex}, {"fragment", c.fragment}});
        ASSERT_TRUE(s);
        EXPECT_FALSE(s->loaded()) << c.fragment;
        EXPECT_NE(s->problem().find(c.problem), std::string::npos) << c.fragment << ": " << s->problem();
        EXPECT_FALSE(FindShader("Broken")) << c.fragment;
        StartOver();
        Assets::Get().SetRoot(root.string());
    }
}

}  // namespace
}  // namespace rendertest
