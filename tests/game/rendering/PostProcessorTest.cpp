// The camera's vignette and blur without a GL context: the power's easing frame by frame, the
// flicker's band, the materials' life, the temporaries the chain takes and their sizes.
#include <cmath>
#include "RenderingFixture.h"
#include "engine/core/Log.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/ShaderAsset.h"
#include "game/rendering/PostProcessor.h"

namespace rendering_test {
namespace {

using engine::Graphics;
using engine::RenderTexture;
using game::PostProcessor;

class PostProcessorTest : public RenderingTest {
protected:
    void SetUp() override {
        RenderingTest::SetUp();
        LoadShippedShaders();
        post = Object("Main Camera").AddComponent<PostProcessor>();
        post->VignetteShader = engine::Assets::Get().Get<engine::ShaderAsset>("VignetteShader");
        post->BlurShader = engine::Assets::Get().Get<engine::ShaderAsset>("BlurShader");
        ASSERT_TRUE(post->VignetteShader && post->BlurShader);
    }
    void TearDown() override {
        RenderTexture::ClearPool();
        RenderingTest::TearDown();
    }
    // One pass of the chain on a 1080x1920 image into a 1080x1920 screen.
    void Render() {
        RenderTexture source(1080, 1920), screen(1080, 1920);
        post->OnRenderImage(source, screen);
    }
    // Whether the pool holds a free target of exactly this size (taking it does not grow the pool).
    static bool Pooled(int w, int h) {
        const int before = RenderTexture::temporariesPooled();
        RenderTexture* t = RenderTexture::GetTemporary(w, h);
        const bool found = RenderTexture::temporariesPooled() == before;
        RenderTexture::ReleaseTemporary(t);
        return found;
    }
    PostProcessor* post = nullptr;
};

TEST_F(PostProcessorTest, PowerEasesTowardItsTargetFrameByFrame) {
    struct Case {
        float start, target, speed;
    };
    // Speed 0 (the default) holds the power; 16 per second at 1/64 s moves a quarter of the way
    // each frame; a speed beyond the frame rate jumps straight to the target.
    for (const Case c :
         {Case{0.5f, 1.f, 0.f}, Case{0.2f, 0.6f, 16.f}, Case{0.9f, 0.1f, 16.f}, Case{0.f, 0.7f, 1000.f}}) {
        post->VignettePower = c.start;
        post->SetVignettePowerTarget(c.target);
        post->SetVignetteSmoothSpeed(c.speed);
        float expected = c.start;
        for (int frame = 0; frame < 6; ++frame) {
            post->EasePower(kDt);
            expected += (c.target - expected) * std::min(1.f, kDt * c.speed);
            EXPECT_FLOAT_EQ(post->VignettePower, expected) << "frame " << frame << " speed " << c.speed;
        }
    }
    // A target beyond 1 eases toward 1.
    post->VignettePower = 0.5f;
    post->SetVignettePowerTarget(3.f);
    post->SetVignetteSmoothSpeed(1000.f);
    post->EasePower(kDt);
    EXPECT_FLOAT_EQ(post->VignettePower, 1.f);
}

TEST_F(PostProcessorTest, FlickerStaysInItsBandAndIsDrawnAtMostEveryTenthOfASecond) {
    post->SetVignettePowerTarget(0.8f);
    post->SetVignetteSmoothSpeed(1000.f);  // the power follows the flickering target exactly
    post->ActivePowerVariation(true);
    float lo = 1.f, hi = 0.f;
    int draws = 0;
    float last = post->randomNumber;
    for (int frame = 0; frame < 640; ++frame) {  // ten seconds
        post->EasePower(kDt);
        EXPECT_GE(post->randomNumber, -0.5f);
        EXPECT_LE(post->randomNumber, 0.5f);
        EXPECT_GE(post->VignettePower, 0.3f - 1e-6f);
        EXPECT_LE(post->VignettePower, 1.f);
        lo = std::min(lo, post->VignettePower);
        hi = std::max(hi, post->VignettePower);
        if (post->randomNumber != last) ++draws;
        last = post->randomNumber;
    }
    // 1/64 s frames: a new offset on every seventh frame (just past 0.1 s), 91 in ten seconds.
    EXPECT_LE(draws, 92);
    EXPECT_GE(draws, 85);
    EXPECT_LT(lo, 0.4f) << "the flicker does not reach down";
    EXPECT_FLOAT_EQ(hi, 1.f) << "the flicker is not clamped at 1";
    // Off again: the power settles on the target itself.
    post->ActivePowerVariation(false);
    post->EasePower(kDt);
    EXPECT_FLOAT_EQ(post->VignettePower, 0.8f);
}

TEST_F(PostProcessorTest, MaterialsAreMadeOnFirstUseAndDestroyedWhenDisabled) {
    EXPECT_TRUE(post->Materials.empty());
    post->BlurEnabled = true;
    Render();
    ASSERT_EQ(post->Materials.size(), 2u);
    ASSERT_TRUE(post->CurVignetteMaterial && post->CurBlurMaterial);
    EXPECT_EQ(post->CurVignetteMaterial->shader, "VignetteShader");
    EXPECT_EQ(post->CurBlurMaterial->shader, "BlurShader");
    EXPECT_FLOAT_EQ(post->CurVignetteMaterial->GetFloat("_VignettePower"), post->VignettePower);
    EXPECT_EQ(post->CurBlurMaterial->GetVector("_Dir"), (Vec4{1, 0, 0, 0}))
        << "the horizontal pass runs last";
    Render();
    EXPECT_EQ(post->Materials.size(), 2u) << "materials are made once and reused";
    post->SetEnabled(false);
    EXPECT_TRUE(post->Materials.empty());
    EXPECT_EQ(post->CurVignetteMaterial, nullptr);
    post->SetEnabled(true);
    Render();
    EXPECT_EQ(post->Materials.size(), 2u) << "new materials after re-enabling";
    EXPECT_NE(post->CurVignetteMaterial, nullptr);
}

TEST_F(PostProcessorTest, TheChainTakesItsTargetsAtTheReducedSizeAndReleasesThem) {
    struct Case {
        bool vignette, blur;
        float radius, divider;
        int blits;           // draws of the chain, the final copy included
        int blurW, blurH;    // size of the blur targets (0: none taken)
        float dividerAfter;  // as stored back
    };
    const Case cases[] = {
        {false, false, 2.f, 1.f, 1, 0, 0, 1.f},       // both off: one plain copy, the frame untouched
        {true, false, 2.f, 1.f, 2, 0, 0, 1.f},        // vignette pass + copy
        {true, true, 0.f, 4.f, 2, 0, 0, 4.f},         // radius 0 skips the blur entirely
        {true, true, 2.f, 4.f, 4, 270, 480, 4.f},     // 1080 / 4
        {false, true, 2.f, 7.f, 3, 154, 274, 7.f},    // 1080 / 7 = 154.3, 1920 / 7 = 274.3: truncated
        {true, true, 2.f, 0.5f, 4, 1080, 1920, 1.f},  // a divider below 1 is raised to 1 and stays 1
    };
    for (const Case& c : cases) {
        RenderTexture::ClearPool();
        post->VignetteEnabled = c.vignette;
        post->BlurEnabled = c.blur;
        post->BlurRadius = c.radius;
        post->BlurTextureResolutionDivider = c.divider;
        Graphics::ResetBlitCount();
        Render();
        SCOPED_TRACE(::testing::Message()
                     << "vignette " << c.vignette << " blur " << c.blur << " divider " << c.divider);
        EXPECT_EQ(Graphics::blitCount(), c.blits);
        EXPECT_EQ(RenderTexture::temporariesInUse(), 0) << "a temporary was not released";
        EXPECT_FLOAT_EQ(post->BlurTextureResolutionDivider, c.dividerAfter);
        int expectedPool = (c.vignette ? 1 : 0) + (c.blurW > 0 ? 2 : 0);
        if (c.vignette && c.blurW == 1080) expectedPool = 3;  // full size: three of one size
        EXPECT_EQ(RenderTexture::temporariesPooled(), expectedPool);
        if (c.blurW > 0) {
            EXPECT_TRUE(Pooled(c.blurW, c.blurH)) << "no blur target of " << c.blurW << "x" << c.blurH;
        }
    }
}

TEST_F(PostProcessorTest, AMissingShaderTurnsItsPassIntoACopyAndSaysSo) {
    engine::Log::StartRecording();
    post->VignetteShader = nullptr;
    post->BlurShader = nullptr;
    post->BlurEnabled = true;
    Graphics::ResetBlitCount();
    Render();
    EXPECT_TRUE(engine::Log::WasLogged("error", "Vignette shader missing"));
    EXPECT_TRUE(engine::Log::WasLogged("error", "Blur shader missing"));
    EXPECT_EQ(Graphics::blitCount(), 3);  // vignette copy, blur copy, final copy
    EXPECT_TRUE(post->Materials.empty());
    EXPECT_EQ(RenderTexture::temporariesInUse(), 0);
}

}  // namespace
}  // namespace rendering_test
