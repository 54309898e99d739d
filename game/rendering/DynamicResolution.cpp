/*
 * Steps the render scale down or up, by debug keys or automatically from measured frame times, and
 * reports the result as text. Each Update handles the keys, refreshes the timings through
 * DetermineResolution, lets AutoStep judge them if the settings ask for it, and ends with a new
 * report. Both steps change the stored scales and pass through Apply, which resizes the buffers.
 * Start has to come first, since it takes over the scale in effect.
 */
#include "game/rendering/DynamicResolution.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/GraphicsContext.h"
#include "engine/ui/Text.h"
#include "game/databank/GameSettingVariable.h"

namespace game {

using engine::FrameTimingManager;
using engine::ScalableBufferManager;

namespace {
std::string F3(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    return buf;
}
// A name that maps to Key::None never counts as pressed, so such a setting simply disables its
// key.
bool KeyDown(const std::string& name) {
    const engine::Key k = engine::KeyFromName(name);
    return k != engine::Key::None && engine::Input::GetKeyDown(k);
}
}  // namespace

// Asks the buffer manager, so the size follows the scale in effect and not this component's own
// copy.
int DynamicResolution::renderWidth() const {
    return ScalableBufferManager::ScaledWidth(engine::GraphicsContext::width());
}
int DynamicResolution::renderHeight() const {
    return ScalableBufferManager::ScaledHeight(engine::GraphicsContext::height());
}

std::string DynamicResolution::ShortReport() const {
    return "Scale: " + F3(m_widthScale) + "x" + F3(m_heightScale) +
           "\nResolution: " + std::to_string(renderWidth()) + "x" + std::to_string(renderHeight()) + "\n";
}

std::string DynamicResolution::FullReport() const {
    // Without timer queries there is no GPU time to show: "n/a" rather than a 0 that reads
    // like a measurement.
    const std::string gpu = FrameTimingManager::gpuTimesAvailable() ? F3(m_gpuFrameTime) : "n/a";
    // Shows the manager's factors beside the component's own scales from ShortReport, so a
    // difference between the two is visible.
    return ShortReport() + "ScaleFactor: " + F3(ScalableBufferManager::widthScaleFactor()) + "x" +
           F3(ScalableBufferManager::heightScaleFactor()) + "\nGPU: " + gpu + " CPU: " + F3(m_cpuFrameTime);
}

void DynamicResolution::Show(const std::string& text) {
    report = text;
    if (screenText) screenText->SetText(text);
}

void DynamicResolution::Start() {
    // Steps go from the scale in effect (a run may start scaled down).
    m_widthScale = ScalableBufferManager::widthScaleFactor();
    m_heightScale = ScalableBufferManager::heightScaleFactor();
    Show(ShortReport());
}

// Width and height are limited separately, so one can rest at its minimum while the other still
// shrinks. With a minimum of 0.5 and a step of 0.1, a scale of 0.55 becomes 0.5, not 0.45.
void DynamicResolution::StepDown() {
    const float w = m_widthScale, h = m_heightScale;
    m_heightScale = std::max(minResolutionHeightScale, m_heightScale - scaleHeightIncrement);
    m_widthScale = std::max(minResolutionWidthScale, m_widthScale - scaleWidthIncrement);
    Apply(w, h);
}

void DynamicResolution::StepUp() {
    // The old scales are kept so that Apply can tell whether the limits left anything to change.
    const float w = m_widthScale, h = m_heightScale;
    m_heightScale = std::min(maxResolutionHeightScale, m_heightScale + scaleHeightIncrement);
    m_widthScale = std::min(maxResolutionWidthScale, m_widthScale + scaleWidthIncrement);
    Apply(w, h);
}

// Exact float comparison is enough: at a limit std::min or std::max returns the limit itself, so a
// further step gives the identical value.
void DynamicResolution::Apply(float previousWidth, float previousHeight) {
    // A press at a limit changes nothing and resizes nothing.
    if (m_widthScale != previousWidth || m_heightScale != previousHeight)
        ScalableBufferManager::ResizeBuffers(m_widthScale, m_heightScale);
}

int DynamicResolution::AutoStep(double frameMs, double budgetMs, float deltaSeconds) {
    // Without a usable budget or measurement the frame is not judged, and both spells keep their
    // length.
    if (budgetMs <= 0.0 || frameMs <= 0.0) return 0;
    if (frameMs > budgetMs * autoSlowFactor) {
        slowSeconds += deltaSeconds;
        // Each kind of frame ends the other's spell, so scattered slow frames do not add up to a
        // step.
        onBudgetSeconds = 0.f;
    } else if (frameMs <= budgetMs * autoFastFactor) {
        onBudgetSeconds += deltaSeconds;
        slowSeconds = 0.f;
    } else {
        // In between: neither slow nor comfortably on budget; both spells start over.
        slowSeconds = onBudgetSeconds = 0.f;
    }
    if (slowSeconds >= autoDownSeconds) {
        // Starting over makes the next step wait for a full new spell, measured at the new scale.
        slowSeconds = onBudgetSeconds = 0.f;
        return -1;
    }
    if (onBudgetSeconds >= autoUpSeconds) {
        slowSeconds = onBudgetSeconds = 0.f;
        return 1;
    }
    return 0;
}

void DynamicResolution::Update() {
    if (KeyDown(scaleDownKey)) StepDown();
    if (KeyDown(scaleUpKey)) StepUp();
    // Runs before the automatic part so that it judges the newest timings.
    DetermineResolution();
    // Without settings the automatic mode is off, while the keys still work. The frame count holds
    // it back until timings have been requested at least once.
    if (settings && settings->autoRenderScale && m_frameCount > kNumFrameTimings) {
        // Milliseconds per frame: a target of 30 gives 33.3. The lower bound of 1 keeps a zero or
        // negative target from spoiling the division.
        const double budget = 1000.0 / std::max(1, settings->TargetFrameRate(60));
        // The frame interval never falls below the pacing, so headroom shows only in the GPU's
        // own time; a long interval counts as slow either way.
        double frame = m_cpuFrameTime;
        // With a 16.67 ms budget and a slow factor of 1.2, an interval of 16.7 ms with 9 ms of GPU
        // time is judged as 9 ms, while an interval of 25 ms is judged as 25 ms.
        if (FrameTimingManager::gpuTimesAvailable() && m_cpuFrameTime <= budget * autoSlowFactor)
            frame = m_gpuFrameTime;
        // Unscaled time makes the spells last real seconds, even when game time is slowed or
        // paused.
        const int step = AutoStep(frame, budget, engine::Time::unscaledDeltaTime);
        if (step < 0) StepDown();
        if (step > 0) StepUp();
    }
    // Comes last so that the text already includes a step made in this frame.
    Show(FullReport());
}

void DynamicResolution::DetermineResolution() {
    ++m_frameCount;
    // The first kNumFrameTimings frames are only counted, to let enough timings build up for a
    // full request.
    if (m_frameCount <= kNumFrameTimings) return;
    FrameTimingManager::CaptureFrameTimings();
    const int got = FrameTimingManager::GetLatestTimings(kNumFrameTimings, frameTimings.data());
    // An incomplete set is dropped whole, and both frame times keep their previous values.
    if (got < kNumFrameTimings) {
        engine::Log::Debug("Skipping frame " + std::to_string(m_frameCount) +
                           ", didn't get enough frame timings.");
        return;
    }
    // Only the first entry is used; the rest of the set just has to be present.
    m_gpuFrameTime = frameTimings[0].gpuFrameTime;
    m_cpuFrameTime = frameTimings[0].cpuFrameTime;
}

LL_REGISTER_TYPE(DynamicResolution, "DynamicResolution") {
    t.Base<engine::Component>();
    t.Field("screenText", &DynamicResolution::screenText, "optional label that also shows the report");
    t.Field("maxResolutionWidthScale", &DynamicResolution::maxResolutionWidthScale, "upper width scale")
        .Range(0.1, 1);
    t.Field("maxResolutionHeightScale", &DynamicResolution::maxResolutionHeightScale, "upper height scale")
        .Range(0.1, 1);
    t.Field("minResolutionWidthScale", &DynamicResolution::minResolutionWidthScale, "lower width scale")
        .Range(0.1, 1);
    t.Field("minResolutionHeightScale", &DynamicResolution::minResolutionHeightScale, "lower height scale")
        .Range(0.1, 1);
    t.Field("scaleWidthIncrement", &DynamicResolution::scaleWidthIncrement, "width step per press")
        .Range(0, 1);
    t.Field("scaleHeightIncrement", &DynamicResolution::scaleHeightIncrement, "height step per press")
        .Range(0, 1);
    t.Field("scaleDownKey", &DynamicResolution::scaleDownKey, "debug key stepping the scale down (F3)");
    t.Field("scaleUpKey", &DynamicResolution::scaleUpKey, "debug key stepping the scale up (F4)");
    t.Field("settings", &DynamicResolution::settings, "game settings: autoRenderScale and the frame rate");
    t.Field("autoSlowFactor", &DynamicResolution::autoSlowFactor,
            "automatic mode: frames longer than the budget times this are slow")
        .Min(1);
    t.Field("autoFastFactor", &DynamicResolution::autoFastFactor,
            "automatic mode: frames within the budget times this are on budget")
        .Min(0.1);
    t.Field("autoDownSeconds", &DynamicResolution::autoDownSeconds,
            "automatic mode: seconds of slow frames before a step down")
        .Min(0);
    t.Field("autoUpSeconds", &DynamicResolution::autoUpSeconds,
            "automatic mode: seconds on budget before a step up")
        .Min(0);
    // Unlike the fields above, these are written by the component itself: Start and the steps set
    // the scales, and Show replaces the report.
    t.State("m_widthScale", &DynamicResolution::m_widthScale);
    t.State("m_heightScale", &DynamicResolution::m_heightScale);
    t.State("report", &DynamicResolution::report);
    t.Op("StepDown", &DynamicResolution::StepDown);
    t.Op("StepUp", &DynamicResolution::StepUp);
}

}  // namespace game
