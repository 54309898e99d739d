// The frame pacer on a simulated clock: each frame's work takes some time, the pacer's sleep
// moves the clock to the time it sleeps until.
#include <gtest/gtest.h>
#include <vector>
#include "engine/platform/FramePacer.h"

namespace {

using engine::FramePacer;

struct SimulatedLoop {
    double now = 0.0;
    FramePacer pacer{[this] { return now; },
                     [this](double until) {
                         if (until > now) now = until;
                     }};
    // Frames presented in `seconds` of simulated time after a first second of warm-up, each
    // frame taking `work(i)` seconds before its swap; the times of the swaps are kept.
    template <class Work>
    int Run(double seconds, Work work) {
        int presented = 0;
        for (int i = 0;; ++i) {
            now += work(i);
            if (now >= 1.0 + seconds) break;
            swaps.push_back(now);
            if (now >= 1.0) ++presented;
            pacer.Pace();
        }
        return presented;
    }
    std::vector<double> swaps;
};

TEST(FramePacerTest, PresentsTheTargetRateOfFramesPerSimulatedSecond) {
    const struct {
        int fps;
        double work;  // seconds of work per frame
        int seconds;
        int expected;  // frames presented in that time
    } cases[] = {
        {30, 0.002, 1, 30},  {60, 0.002, 1, 60},   {30, 0.010, 5, 150},
        {60, 0.015, 5, 300}, {120, 0.001, 1, 120}, {30, 0.001, 1, 30},
    };
    for (const auto& c : cases) {
        SimulatedLoop loop;
        loop.pacer.SetTargetFrameRate(c.fps);
        const int n = loop.Run(c.seconds, [&](int) { return c.work; });
        EXPECT_EQ(n, c.expected) << c.fps << " fps with " << c.work << " s of work";
    }
}

TEST(FramePacerTest, FramesAreEvenlySpaced) {
    SimulatedLoop loop;
    loop.pacer.SetTargetFrameRate(30);
    loop.Run(1.0, [](int i) { return i % 2 ? 0.001 : 0.012; });  // uneven work
    ASSERT_GT(loop.swaps.size(), 10u);
    for (size_t i = 2; i < loop.swaps.size(); ++i)
        EXPECT_NEAR(loop.swaps[i] - loop.swaps[i - 1], 1.0 / 30.0, 0.012) << i;
}

// A frame that overruns its slot does not make the next ones short to catch up.
TEST(FramePacerTest, AnOverrunStartsTheScheduleAgainWithoutABurst) {
    SimulatedLoop loop;
    loop.pacer.SetTargetFrameRate(30);
    loop.Run(2.0, [](int i) { return i == 10 ? 0.2 : 0.002; });
    for (size_t i = 12; i < loop.swaps.size(); ++i)
        EXPECT_GE(loop.swaps[i] - loop.swaps[i - 1], 1.0 / 30.0 - 1e-9) << "burst at frame " << i;
}

// A loaded machine now and then needs a little more than a slot: the next frame makes it up,
// so the rate holds.
TEST(FramePacerTest, FramesALittleLateAreMadeUpByTheNext) {
    SimulatedLoop loop;
    loop.pacer.SetTargetFrameRate(30);
    EXPECT_EQ(loop.Run(5.0, [](int i) { return i % 2 ? 0.040 : 0.002; }), 150);
}

TEST(FramePacerTest, SlowFramesRunAsFastAsTheyCan) {
    SimulatedLoop loop;
    loop.pacer.SetTargetFrameRate(60);
    EXPECT_EQ(loop.Run(1.0, [](int) { return 0.024; }), 42);
}

TEST(FramePacerTest, NoTargetMeansNoPacing) {
    SimulatedLoop loop;
    loop.pacer.SetTargetFrameRate(0);
    EXPECT_EQ(loop.Run(1.0, [](int) { return 0.0045; }), 222);
}

TEST(FramePacerTest, SwapIntervalDividesTheDisplayRateWhereItCan) {
    const struct {
        int fps, refresh, interval;
    } cases[] = {{30, 60, 2},  {60, 60, 1}, {120, 60, 1}, {20, 60, 3}, {45, 60, 1},
                 {30, 144, 1}, {30, 0, 1},  {0, 60, 1},   {-1, 60, 1}, {72, 144, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(FramePacer::SwapIntervalFor(c.fps, c.refresh), c.interval) << c.fps << " on " << c.refresh;
}

TEST(FramePacerTest, PlansSwapIntervalAndPacingForEachDisplay) {
    using Plan = FramePacer::Plan;
    const struct {
        int fps, refresh;
        bool swapWaits;
        Plan plan;
    } cases[] = {
        {30, 60, true, {2, 0}},    // battery mode on a 60 Hz display: every other refresh
        {30, 60, false, {2, 30}},  // a swap that does not wait (Xvfb): the pacer keeps 30
        {60, 60, true, {1, 0}},   {45, 60, true, {1, 45}},  {120, 60, true, {1, 120}},
        {30, 144, true, {1, 30}}, {72, 144, true, {2, 0}},  {30, 0, true, {1, 30}},  // refresh unknown
        {-1, 60, true, {1, 0}},   {-1, 60, false, {1, 60}}, {-1, 0, true, {1, 0}},
    };
    for (const auto& c : cases) {
        const Plan p = FramePacer::PlanFor(c.fps, c.refresh, c.swapWaits);
        EXPECT_EQ(p.swapInterval, c.plan.swapInterval)
            << c.fps << " on " << c.refresh << " Hz, waits " << c.swapWaits;
        EXPECT_EQ(p.pacerFps, c.plan.pacerFps)
            << c.fps << " on " << c.refresh << " Hz, waits " << c.swapWaits;
    }
}

}  // namespace
