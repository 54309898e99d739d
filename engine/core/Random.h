#pragma once
// The engine's seeded random numbers (--seed), in two independent streams:
// - gameplay (Random::Range, ...): everything that changes what happens in a level (spawn
//   offsets, traffic). A run is a pure function of its inputs and this stream's seed.
// - cosmetic (Random::Cosmetic()): what only changes how things look or sound (shakes,
//   flicker, particles, sound noise, session ids). Effects may draw as much as they like
//   without shifting a single gameplay number.
#include <cstdint>
#include <random>
#include "engine/core/Math.h"

namespace engine {

class RandomStream {
public:
    explicit RandomStream(uint32_t seed) : engine_(seed) {}
    void Seed(uint32_t seed) { engine_.seed(seed); }
    // Floats: both ends included.
    float Range(float a, float b);
    // Integers: b excluded (a when b <= a).
    int Range(int a, int b);
    float value();  // 0..1 inclusive
    uint32_t Bits() { return static_cast<uint32_t>(engine_()); }
    // Uniform in the unit ball / on the unit sphere / in the unit disc.
    Vec3 InsideUnitSphere();
    Vec3 OnUnitSphere();
    Vec2 InsideUnitCircle();

private:
    std::mt19937 engine_;
};

class Random {
public:
    // Seeds both streams from one seed (the cosmetic one from a value derived from it).
    static void InitState(uint32_t seed);
    static float Range(float a, float b) { return Gameplay().Range(a, b); }
    static int Range(int a, int b) { return Gameplay().Range(a, b); }
    static float value() { return Gameplay().value(); }
    static Vec3 InsideUnitSphere() { return Gameplay().InsideUnitSphere(); }
    static Vec3 OnUnitSphere() { return Gameplay().OnUnitSphere(); }
    static Vec2 InsideUnitCircle() { return Gameplay().InsideUnitCircle(); }

    static RandomStream& Gameplay();
    static RandomStream& Cosmetic();
};

}  // namespace engine
