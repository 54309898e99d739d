// The pool of temporary render targets (headless: sizes only), and the window's opening size.
#include <gtest/gtest.h>

#include "EngineTest.h"
#include "engine/core/Log.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Window.h"

namespace rendertest {
namespace {

using namespace engine;

// The pool and the log belong to the process, not to a test. Emptying them first, and the pool
// again afterwards, lets each test count from zero.
class PoolTest : public EngineTest {
protected:
    void SetUp() override {
        RenderTexture::ClearPool();
        Log::StartRecording();
        Log::ClearRecorded();
    }
    void TearDown() override { RenderTexture::ClearPool(); }
};

TEST_F(PoolTest, TemporariesAreReusedBySizeAndFreedWhenIdle) {
    RenderTexture* a = RenderTexture::GetTemporary(270, 480);
    RenderTexture* b = RenderTexture::GetTemporary(270, 480);
    EXPECT_NE(a, b);
    EXPECT_EQ(RenderTexture::temporariesInUse(), 2);
    RenderTexture::ReleaseTemporary(a);
    // Only a is free at this point, as b is still held. This call takes a again, which is why it
    // is released once more below.
    EXPECT_EQ(RenderTexture::GetTemporary(270, 480), a);  // same size: the free one again
    // Sizes below one are raised to one, so 0 by -3 becomes a 1 by 1 target.
    RenderTexture* c = RenderTexture::GetTemporary(0, -3);
    EXPECT_EQ(c->width(), 1);
    EXPECT_EQ(c->height(), 1);
    for (RenderTexture* t : {a, b, c}) RenderTexture::ReleaseTemporary(t);
    EXPECT_EQ(RenderTexture::temporariesInUse(), 0);
    // Released targets stay pooled for reuse until enough frames have ended without a use; 30 are
    // enough to empty the pool.
    for (int i = 0; i < 30; ++i) RenderTexture::EndFrame();
    EXPECT_EQ(RenderTexture::temporariesPooled(), 0);
}

TEST_F(PoolTest, WrongReleasesAreReportedAndIgnored) {
    RenderTexture* a = RenderTexture::GetTemporary(8, 8);
    RenderTexture::ReleaseTemporary(a);
    // The second release must leave the in-use count at 0 instead of taking it to -1.
    RenderTexture::ReleaseTemporary(a);
    EXPECT_TRUE(Log::WasLogged("error", "a temporary render texture was released twice"));
    // This target lives on the stack and never came from the pool, so the pool must not take it
    // in.
    RenderTexture own(4, 4);
    RenderTexture::ReleaseTemporary(&own);
    EXPECT_TRUE(
        Log::WasLogged("error", "ReleaseTemporary was given a render texture that is not a temporary"));
    EXPECT_EQ(RenderTexture::temporariesInUse(), 0);
}

TEST(GraphicsTest, BlitsAreCountedHeadless) {
    Graphics::ResetBlitCount();
    RenderTexture a(16, 16), b(8, 8);
    // The count covers both kinds of destination, a texture and the back buffer, even with nothing
    // drawn.
    Graphics::Blit(a, b);
    Graphics::Blit(b, RenderTexture::BackBuffer());
    EXPECT_EQ(Graphics::blitCount(), 2);
}

TEST(GraphicsTest, RenderScaleIsClamped) {
    // The lower limit is a tenth and the upper is full size, each axis clamped by itself.
    ScalableBufferManager::ResizeBuffers(0.01f, 3.f);
    EXPECT_FLOAT_EQ(ScalableBufferManager::widthScaleFactor(), 0.1f);
    EXPECT_FLOAT_EQ(ScalableBufferManager::heightScaleFactor(), 1.f);
    // The factors are static, so they are put back for the tests that follow.
    ScalableBufferManager::ResizeBuffers(1.f, 1.f);
}

TEST(WindowSizeTest, PhoneShapedAndFitToTheScreen) {
    struct Case {
        int w, h;
        WindowSize usable;
        WindowSize expected;
    };
    // Zero means a side was not asked for and follows from the 9:16 shape, fractions cut. 90% of
    // 1080 is 972, and 972 * 9 / 16 = 546.75 gives 546; a width of 400 gives 711 and a height of
    // 900 gives 506.
    const Case cases[] = {
        {0, 0, {1920, 1080}, {546, 972}},   // shrunk to 90% of the height, shape kept
        {0, 0, {2560, 1600}, {720, 1280}},  // fits as it is
        {0, 0, {0, 0}, {720, 1280}},        // no screen to measure
        {400, 0, {1920, 1080}, {400, 711}},   {0, 900, {1920, 1080}, {506, 900}},
        {1000, 500, {800, 600}, {1000, 500}},  // both given: exactly that
    };
    for (const Case& c : cases) {
        const WindowSize s = DefaultWindowSize(c.w, c.h, c.usable);
        EXPECT_EQ(s.width, c.expected.width) << c.w << "x" << c.h;
        EXPECT_EQ(s.height, c.expected.height) << c.w << "x" << c.h;
    }
}

TEST(WindowTest, WithoutADisplayTheErrorIsOneLinePointingToTheWayOut) {
    // No X server, no Wayland, no driver named: SDL can only fall back to offscreen.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    std::string error;
    // Failure is a null window plus a message. Offscreen reached only as a fallback counts as
    // failure; it has to be asked for by name.
    auto w = Window::Create(WindowOptions{}, error);
    EXPECT_EQ(w, nullptr);
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_NE(error.find("no display"), std::string::npos) << error;
    EXPECT_NE(error.find("--headless"), std::string::npos) << error;
    EXPECT_NE(error.find("SDL_VIDEODRIVER=offscreen"), std::string::npos) << error;
}

}  // namespace
}  // namespace rendertest
