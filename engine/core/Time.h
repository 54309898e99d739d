#pragma once
// Frame time, as the game reads it. Headless and replay runs use a fixed frame delta.
#include <cstdint>

namespace engine {

struct Time {
    static float deltaTime;          // scaled seconds of this frame
    static float unscaledDeltaTime;  // real seconds of this frame
    static float timeScale;          // 1 = normal speed
    static float fixedDeltaTime;     // seconds per physics step (0.02 by default)
    static float time;               // scaled seconds since start
    static float unscaledTime;
    static int64_t frameCount;  // frames begun since start
    static bool inFixedStep;    // true while FixedUpdate runs (deltaTime then reads fixedDeltaTime)
    static void Reset();
    // Processor time this thread has used, in seconds (phase timings of benchmarks: unlike the
    // wall clock, it does not count the slices other programs take on a shared machine).
    static double ThreadCpuSeconds();
};

}  // namespace engine
