#pragma once
// Keeps the window's presented frames to the target rate and logs how many were presented:
// the swap interval where the display's refresh divides the rate (and the swap really waits
// for it), the frame pacer for the rest. Once every five seconds the frame log gets one line
// ("presented 150 frames in 5.00 s (30.0 a second, target 30)").
#include <cstdint>
#include "engine/platform/FramePacer.h"

namespace engine {

class Window;

class PresentPacing {
public:
    PresentPacing(Window& window, FramePacer pacer);

    // Right after each swap. `targetFps` <= 0 is the platform default: the display's refresh
    // where the swap waits for it, else 60.
    void AfterSwap(int targetFps);

    int64_t presented() const { return presented_; }
    // Whether the swap was found to wait for the display (it does not on some virtual ones).
    bool swapWaits() const { return swapWaits_; }

    static constexpr double kLogPeriod = 5.0;

private:
    void Apply(int fps);
    void MeasureSwap(double now);
    void LogRate(double now);

    Window& window_;
    FramePacer pacer_;
    int appliedFps_ = -2;  // nothing applied yet
    bool paceOurselves_ = true;
    bool swapWaits_ = true;
    int64_t presented_ = 0;
    // Measuring whether the swap waits: the first frames after a change of interval.
    int measureFrames_ = 0;
    double measureStart_ = 0.0;
    double expectedPeriod_ = 0.0;
    double logStart_ = -1.0;
    int64_t logFrames_ = 0;
};

}  // namespace engine
