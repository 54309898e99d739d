#pragma once
// What the crowd and room benchmarks share: sizes, the frame, the robbers' packed layout and the
// counter helpers. Every case builds its own state before its timed loop and runs a fixed number
// of steps (->Iterations), so a figure never depends on what ran before it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include "engine/core/Math.h"

namespace bench {

constexpr float kSpacing = 0.8f;       // robbers a step apart, inside the avoidance radius
constexpr float kFrame = 1.f / 60.f;   // the game's frame
constexpr float kPhysicsStep = 0.02f;  // the engine's fixed step
constexpr float kWalkSpeed = 2.5f;     // what a walking robber reaches (units per second)

// Side of the square block holding n robbers.
inline int BlockSide(int n) {
    return static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n))));
}

// Where robber i of n stands: a square block centred on the origin, rows along x.
inline engine::Vec3 PackedPosition(int i, int n) {
    const int side = BlockSide(n);
    const float half = 0.5f * kSpacing * static_cast<float>(side - 1);
    const float jitter = 0.05f * std::sin(static_cast<float>(i) * 12.9898f);  // not a perfect lattice
    return {static_cast<float>(i % side) * kSpacing - half + jitter, 0.f,
            static_cast<float>(i / side) * kSpacing - half - jitter};
}

// Time per robber of one step ("per_robber", seconds shown in the benchmark's unit).
inline void PerRobber(benchmark::State& state, int n) {
    state.counters["per_robber"] = benchmark::Counter(
        static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// A phase's share in nanoseconds per robber per step, from seconds summed over `steps`.
inline void PhaseCounter(benchmark::State& state, const char* name, double seconds, int steps, int n) {
    state.counters[name] = steps > 0 && n > 0 ? seconds * 1e9 / (static_cast<double>(steps) * n) : 0.0;
}

// Registration helpers: every case runs exactly `steps` steps, timed in microseconds.
template <class Fn>
void Register(const char* name, Fn fn, int n, int steps) {
    char buf[128];
    std::snprintf(buf, sizeof buf, "%s/%d", name, n);
    benchmark::RegisterBenchmark(buf, fn, n)->Iterations(steps)->Unit(benchmark::kMicrosecond);
}

void RegisterCrowdBenchmarks();
void RegisterRoomBenchmarks();

}  // namespace bench
