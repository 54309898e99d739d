/*
 * Plans how a frame rate is reached, by swap interval or by sleeping, and does the sleeping. Pace
 * keeps next_, the end of the current slot, and moves it on by one period per call.
 */
#include "engine/platform/FramePacer.h"

#include <chrono>
#include <thread>

namespace engine {

FramePacer::FramePacer(Clock now, SleepUntil sleepUntil)
    : now_(std::move(now)), sleepUntil_(std::move(sleepUntil)) {}

FramePacer FramePacer::Real() {
    using C = std::chrono::steady_clock;
    return FramePacer([] { return std::chrono::duration<double>(C::now().time_since_epoch()).count(); },
                      [](double until) {
                          std::this_thread::sleep_until(C::time_point(
                              std::chrono::duration_cast<C::duration>(std::chrono::duration<double>(until))));
                      });
}

void FramePacer::SetTargetFrameRate(int fps) {
    if (fps == fps_) return;
    fps_ = fps;
    // Negative means no schedule yet; the next Pace starts one at its own time.
    next_ = -1.0;
}

void FramePacer::Pace() {
    if (fps_ <= 0) return;
    const double period = 1.0 / fps_;
    const double t = now_();
    if (next_ < 0.0) next_ = t;  // the first paced frame starts the schedule
    next_ += period;
    // At 50 fps with next_ now 1.02, t = 1.03 skips the sleep and keeps 1.04 as the next slot,
    // while t = 1.05 restarts from 1.05.
    if (t >= next_ + period) {
        next_ = t;  // far behind (a stall): start the schedule again from now
        return;
    }
    if (t >= next_) return;  // a little late: no sleep, and the schedule holds its average
    sleepUntil_(next_);
}

int FramePacer::SwapIntervalFor(int fps, int refreshHz) {
    if (fps <= 0 || refreshHz <= 0 || fps >= refreshHz) return 1;
    return refreshHz % fps == 0 ? refreshHz / fps : 1;
}

FramePacer::Plan FramePacer::PlanFor(int fps, int refreshHz, bool swapWaits) {
    Plan plan;
    plan.swapInterval = fps > 0 ? SwapIntervalFor(fps, refreshHz) : 1;
    // 30 on 60 Hz gives interval 2 and no pacer; 45 gives interval 1 and a pacer at 45.
    const bool swapGivesRate =
        swapWaits && (fps <= 0 || (refreshHz > 0 && refreshHz == fps * plan.swapInterval));
    plan.pacerFps = swapGivesRate ? 0 : (fps > 0 ? fps : kDefaultFps);
    return plan;
}

}  // namespace engine
