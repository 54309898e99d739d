#pragma once
// The render-scale tool: two debug keys step the 3D scene's render scale down and up between
// limits (the UI always draws at full resolution), and every frame the component writes the
// scale, the render resolution, the applied factors and the last GPU and CPU frame times into
// its report, shown by the debug console (and by `screenText` when one is set).
//
// With the game setting `autoRenderScale` on, the scale also follows the frame time: a step
// down after frames have run long for a while, a step up again after a longer spell on budget.
#include <array>
#include <cstdint>
#include <string>
#include "engine/core/Component.h"
#include "engine/render/Graphics.h"

namespace engine {
class Text;
}

namespace game {

class GameSettingVariable;

class DynamicResolution : public engine::Component {
public:
    static constexpr int kNumFrameTimings = 2;  // timings per capture, and frames skipped at start

    // ---- Authored ----
    engine::Ref<engine::Text> screenText;  // optional label that also receives the report
    float maxResolutionWidthScale = 1.f;
    float maxResolutionHeightScale = 1.f;
    float minResolutionWidthScale = 0.5f;
    float minResolutionHeightScale = 0.5f;
    float scaleWidthIncrement = 0.1f;
    float scaleHeightIncrement = 0.1f;
    // Debug keys (never the pointer: a tap must not change the render scale).
    std::string scaleDownKey = "F3";
    std::string scaleUpKey = "F4";
    GameSettingVariable* settings = nullptr;  // autoRenderScale and the frame-rate budget
    float autoSlowFactor = 1.2f;              // a frame longer than the budget times this counts as slow
    float autoFastFactor = 1.05f;             // a frame within the budget times this counts as on budget
    float autoDownSeconds = 0.5f;             // seconds of slow frames before a step down
    float autoUpSeconds = 4.f;                // seconds on budget before a step up

    // ---- Run time ----
    std::array<engine::FrameTiming, 3> frameTimings{};
    float m_widthScale = 1.f;
    float m_heightScale = 1.f;
    uint32_t m_frameCount = 0;
    double m_gpuFrameTime = 0.0;  // milliseconds
    double m_cpuFrameTime = 0.0;  // milliseconds
    float slowSeconds = 0.f;      // automatic mode: how long frames have run long
    float onBudgetSeconds = 0.f;  // automatic mode: how long frames have kept the budget
    std::string report;           // the last report written

    // One step of the scale (the keys do this); the buffers are resized when it changes.
    void StepDown();
    void StepUp();
    // Automatic mode's step for one frame of `frameMs` milliseconds lasting `deltaSeconds`,
    // against a budget of `budgetMs`: -1 a step down, +1 a step up, 0 none.
    int AutoStep(double frameMs, double budgetMs, float deltaSeconds);

    // The report texts ("Scale: 1.000x1.000\nResolution: 1080x1920\n" ...).
    std::string ShortReport() const;
    std::string FullReport() const;
    // Pixels the 3D scene is drawn at: the applied factor times the screen, rounded up.
    int renderWidth() const;
    int renderHeight() const;

    void Start() override;
    void Update() override;

private:
    void Apply(float previousWidth, float previousHeight);
    void DetermineResolution();
    void Show(const std::string& text);
};

}  // namespace game
