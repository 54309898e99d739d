#pragma once
// The one seeded random generator of the engine (--seed).
#include <cstdint>
#include <random>
#include "engine/core/Math.h"

namespace engine {

class Random {
public:
    static void InitState(uint32_t seed);
    // Floats: both ends included.
    static float Range(float a, float b);
    // Integers: b excluded (a when b <= a).
    static int Range(int a, int b);
    static float value();  // 0..1 inclusive
    // Uniform in the unit ball / on the unit sphere / in the unit disc.
    static Vec3 InsideUnitSphere();
    static Vec3 OnUnitSphere();
    static Vec2 InsideUnitCircle();

private:
    static std::mt19937& Engine();
};

}  // namespace engine
