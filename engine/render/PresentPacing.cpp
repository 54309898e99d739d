/*
 * After each swap the frame is counted, a changed target is applied, and the frame pacer waits if
 * the swap does not give the rate. Applying a target that the swap can give starts a measurement;
 * if those frames arrive too fast, the target is applied again with the swap marked as not
 * waiting. The pacer's clock times both the measurement and the rate log.
 */
#include "engine/render/PresentPacing.h"

#include <cstdio>
#include "engine/core/Log.h"
#include "engine/render/Window.h"

namespace engine {
namespace {
constexpr int kMeasuredFrames = 30;
constexpr int kDefaultFps = FramePacer::kDefaultFps;
}  // namespace

PresentPacing::PresentPacing(Window& window, FramePacer pacer) : window_(window), pacer_(std::move(pacer)) {}

void PresentPacing::Apply(int fps) {
    appliedFps_ = fps;
    const int refresh = window_.refreshRate();
    const FramePacer::Plan plan = FramePacer::PlanFor(fps, refresh, swapWaits_);
    window_.SetSwapInterval(plan.swapInterval);
    // A refused interval leaves the swap not waiting: then the pacer keeps the rate.
    const bool swapGivesRate = plan.pacerFps == 0 && window_.vsyncActive();
    paceOurselves_ = !swapGivesRate;
    pacer_.SetTargetFrameRate(swapGivesRate ? 0 : (fps > 0 ? fps : kDefaultFps));
    measureFrames_ = swapGivesRate ? kMeasuredFrames : 0;
    // With a swap interval of 2 on a 60 Hz display this is 2 / 60, about 33.3 ms a frame.
    expectedPeriod_ = refresh > 0 ? plan.swapInterval / static_cast<double>(refresh) : 1.0 / kDefaultFps;
    Log::Info("frame rate: target " + (fps > 0 ? std::to_string(fps) : std::string("default")) +
              ", swap interval " + std::to_string(window_.swapInterval()) + ", display " +
              std::to_string(refresh) + " Hz, " +
              (paceOurselves_ ? "paced by the game" : "paced by the swap"));
}

void PresentPacing::MeasureSwap(double now) {
    if (measureFrames_ == kMeasuredFrames) measureStart_ = now;
    if (--measureFrames_ > 0) return;
    // The first call stores its time, so 30 frames span 29 periods. With 16.7 ms expected, a mean
    // under about 10 ms counts as a swap that does not wait.
    const double mean = (now - measureStart_) / (kMeasuredFrames - 1);
    if (mean < expectedPeriod_ * 0.6) {
        // A virtual display (Xvfb, some remote desktops) accepts the interval and never waits.
        swapWaits_ = false;
        Log::Info("the swap does not wait for the display; frames are paced by the game");
        Apply(appliedFps_);
    }
}

void PresentPacing::LogRate(double now) {
    if (logStart_ < 0.0) {
        // The first frame opens the span and is not counted.
        logStart_ = now;
        logFrames_ = 0;
        return;
    }
    ++logFrames_;
    const double span = now - logStart_;
    if (span < kLogPeriod) return;
    char line[160];
    std::snprintf(line, sizeof line, "presented %lld frames in %.2f s (%.1f a second, target %s)",
                  static_cast<long long>(logFrames_), span, logFrames_ / span,
                  appliedFps_ > 0 ? std::to_string(appliedFps_).c_str() : "default");
    Log::Info(line);
    logStart_ = now;
    logFrames_ = 0;
}

void PresentPacing::AfterSwap(int targetFps) {
    ++presented_;
    if (targetFps != appliedFps_) Apply(targetFps);
    // Pacing comes before the clock is read, so the times used below include the wait.
    if (paceOurselves_) pacer_.Pace();
    const double now = pacer_.Now();
    if (measureFrames_ > 0) MeasureSwap(now);
    LogRate(now);
}

}  // namespace engine
