#pragma once
// Keeps the window loop to the target frame rate. A swap interval (1 at 60 frames a second on
// a 60 Hz display, 2 for 30) does it where the swap waits for the display; otherwise, or when
// the rate does not divide the display's, the pacer sleeps after each swap until the frame's
// slot has passed. The clock and the sleep are parameters, so a test drives it with a
// simulated clock.
#include <cstdint>
#include <functional>

namespace engine {

class FramePacer {
public:
    using Clock = std::function<double()>;           // monotonic seconds
    using SleepUntil = std::function<void(double)>;  // returns at (or after) that time

    FramePacer(Clock now, SleepUntil sleepUntil);
    // The wall clock and a real sleep.
    static FramePacer Real();

    // Frames a second to keep to; 0 or less turns pacing off.
    void SetTargetFrameRate(int fps);
    int targetFrameRate() const { return fps_; }
    // The pacer's clock, now.
    double Now() const { return now_(); }

    // Called once per frame, after the swap: sleeps until the frame's slot has passed. A frame
    // a little late is made up by the next one, so the rate holds on average; after a stall of
    // more than a frame the schedule starts again from now: no burst of short frames to catch
    // up, which would only waste the battery the low rate is there to save.
    void Pace();

    // The swap interval that makes a `refreshHz` display present `fps` frames a second: the
    // whole ratio when it divides exactly, 1 otherwise (the pacer does the rest). Unknown
    // refresh (0) or no target gives 1.
    static int SwapIntervalFor(int fps, int refreshHz);

    // How a window keeps to `fps` (0 or less: the platform default, the display's refresh,
    // or 60 where the swap does not wait) on a `refreshHz` display: the swap interval to ask
    // for and the rate the pacer must keep (0 when the swap alone gives the rate).
    struct Plan {
        int swapInterval = 1;
        int pacerFps = 0;
        bool operator==(const Plan&) const = default;
    };
    static constexpr int kDefaultFps = 60;
    static Plan PlanFor(int fps, int refreshHz, bool swapWaits);

private:
    Clock now_;
    SleepUntil sleepUntil_;
    int fps_ = 0;
    double next_ = -1.0;
};

}  // namespace engine
