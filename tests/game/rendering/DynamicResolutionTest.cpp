// The render-scale tool: its keys step the scale between the limits (never the pointer), the
// buffers follow, the report reads known timings in its exact format, and the automatic mode
// steps with the frame time.
#include "RenderingFixture.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Graphics.h"
#include "game/databank/GameSettingVariable.h"
#include "game/rendering/DynamicResolution.h"

namespace rendering_test {
namespace {

using engine::FrameTimingManager;
using engine::ScalableBufferManager;
using game::DynamicResolution;

class DynamicResolutionTest : public RenderingTest {
protected:
    void SetUp() override {
        RenderingTest::SetUp();
        scene->GetSystem<engine::InputSystem>();  // latches the scripted keys each frame
        dyn = Object("Services").AddComponent<DynamicResolution>();
    }
    void Press(engine::Key key) {
        engine::InputFrame f;
        f.keysDown = {key};
        f.keysHeld = {key};
        engine::Input::PushScriptedFrame(f);
        Step();
    }
    DynamicResolution* dyn = nullptr;
};

TEST_F(DynamicResolutionTest, KeysStepTheScaleBetweenItsLimitsAndTheBuffersFollow) {
    Step();
    // Five presses down from 1 reach 0.5; more stay there.
    const float down[] = {0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 0.5f, 0.5f};
    for (float expected : down) {
        Press(engine::Key::F3);
        EXPECT_NEAR(dyn->m_widthScale, expected, 1e-5f);
        EXPECT_NEAR(dyn->m_heightScale, expected, 1e-5f);
        EXPECT_NEAR(ScalableBufferManager::widthScaleFactor(), expected, 1e-5f);
        EXPECT_NEAR(ScalableBufferManager::heightScaleFactor(), expected, 1e-5f);
    }
    // What the 3D scene is drawn at: the factor times the screen, rounded up.
    EXPECT_EQ(dyn->renderWidth(), 540);
    EXPECT_EQ(dyn->renderHeight(), 960);
    // A press at the limit changes nothing, so it resizes nothing (a scale set elsewhere stays).
    ScalableBufferManager::ResizeBuffers(0.75f, 0.75f);
    Press(engine::Key::F3);
    EXPECT_FLOAT_EQ(ScalableBufferManager::widthScaleFactor(), 0.75f);
    // Up again to the upper limit, and no further.
    for (int i = 0; i < 8; ++i) Press(engine::Key::F4);
    EXPECT_NEAR(dyn->m_widthScale, 1.f, 1e-5f);
    EXPECT_FLOAT_EQ(ScalableBufferManager::widthScaleFactor(), 1.f);
    EXPECT_EQ(dyn->renderWidth(), 1080);
    // Uneven limits and steps: each side keeps its own.
    dyn->minResolutionWidthScale = 0.7f;
    dyn->scaleHeightIncrement = 0.25f;
    for (int i = 0; i < 4; ++i) Press(engine::Key::F3);
    EXPECT_NEAR(dyn->m_widthScale, 0.7f, 1e-5f);
    EXPECT_NEAR(dyn->m_heightScale, 0.5f, 1e-5f);
    EXPECT_EQ(dyn->renderWidth(), 756);
    EXPECT_EQ(dyn->renderHeight(), 960);
}

TEST_F(DynamicResolutionTest, APointerPressNeverChangesTheScale) {
    Step();
    for (int i = 0; i < 3; ++i) {
        engine::Input::PushPointer({500.f, 900.f}, true);
        Step();
        engine::Input::PushPointer({500.f, 900.f}, false);
        Step();
    }
    EXPECT_FLOAT_EQ(dyn->m_widthScale, 1.f);
    EXPECT_FLOAT_EQ(ScalableBufferManager::widthScaleFactor(), 1.f);
}

TEST_F(DynamicResolutionTest, TheReportShowsScaleResolutionFactorsAndKnownTimings) {
    // First frame: the short report; timings are only read from the third frame on.
    Step();
    EXPECT_EQ(dyn->report,
              "Scale: 1.000x1.000\nResolution: 1080x1920\nScaleFactor: 1.000x1.000\nGPU: n/a CPU: 0.000");
    EXPECT_EQ(dyn->ShortReport(), "Scale: 1.000x1.000\nResolution: 1080x1920\n");
    FrameTimingManager::Report({16.25, 4.5});
    FrameTimingManager::Report({33.3333, 12.125});  // the latest
    Step();
    EXPECT_EQ(dyn->m_cpuFrameTime, 0.0) << "the second frame read timings";
    FrameTimingManager::SetGpuTimesAvailable(true);
    Step();
    EXPECT_EQ(dyn->report,
              "Scale: 1.000x1.000\nResolution: 1080x1920\nScaleFactor: 1.000x1.000\nGPU: 12.125 CPU: 33.333");
    // Scaled down, on a 1080x1921 screen: the resolution rounds up.
    engine::GraphicsContext::Set(false, false, 1080, 1921, 1.f);
    dyn->StepDown();
    Step();
    EXPECT_EQ(dyn->report,
              "Scale: 0.900x0.900\nResolution: 972x1729\nScaleFactor: 0.900x0.900\nGPU: 12.125 CPU: 33.333");
    // Without timer queries the GPU time reads "n/a".
    FrameTimingManager::SetGpuTimesAvailable(false);
    Step();
    EXPECT_NE(dyn->report.find("GPU: n/a CPU: 33.333"), std::string::npos) << dyn->report;
}

TEST_F(DynamicResolutionTest, WithoutTimingsTheTimesStayZeroAndFramesAreSkipped) {
    FrameTimingManager::Report({20.0, 5.0});  // one record: fewer than the two asked for
    Step(5);
    EXPECT_EQ(dyn->m_frameCount, 5u);
    EXPECT_EQ(dyn->m_cpuFrameTime, 0.0);
    EXPECT_EQ(dyn->m_gpuFrameTime, 0.0);
}

TEST_F(DynamicResolutionTest, AutomaticModeStepsDownOnLongFramesAndUpWithHeadroom) {
    struct Case {
        const char* what;
        double frameMs;
        int frames;    // at 1/64 s each
        int expected;  // the step on the last frame
    };
    // Budget 16.67 ms; slow beyond 20 ms for 0.5 s, on budget within 17.5 ms for 4 s.
    const Case cases[] = {
        {"slow for less than half a second", 25.0, 31, 0},  {"slow for half a second", 25.0, 32, -1},
        {"on budget for under four seconds", 12.0, 255, 0}, {"on budget for four seconds", 12.0, 256, 1},
        {"in between never steps", 19.0, 600, 0},
    };
    for (const Case& c : cases) {
        dyn->slowSeconds = dyn->onBudgetSeconds = 0.f;
        int step = 0, steps = 0;
        for (int i = 0; i < c.frames; ++i) {
            step = dyn->AutoStep(c.frameMs, 1000.0 / 60.0, kDt);
            steps += step != 0 ? 1 : 0;
        }
        EXPECT_EQ(step, c.expected) << c.what;
        EXPECT_EQ(steps, c.expected != 0 ? 1 : 0) << c.what;
    }
    // Wired to the setting: with it off, long frames leave the scale alone; on, they lower it.
    game::GameSettingVariable settings;
    dyn->settings = &settings;
    Step(3);
    for (int i = 0; i < 40; ++i) {
        FrameTimingManager::Report({40.0, 0.0});
        Step();
    }
    EXPECT_FLOAT_EQ(dyn->m_widthScale, 1.f);
    settings.autoRenderScale = true;
    for (int i = 0; i < 40; ++i) {
        FrameTimingManager::Report({40.0, 0.0});
        Step();
    }
    EXPECT_NEAR(dyn->m_widthScale, 0.9f, 1e-5f);
    EXPECT_NEAR(ScalableBufferManager::widthScaleFactor(), 0.9f, 1e-5f);
}

}  // namespace
}  // namespace rendering_test
