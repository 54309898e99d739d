#include "engine/core/Random.h"

#include <cmath>

namespace engine {

std::mt19937& Random::Engine() {
    static std::mt19937 e(12345u);
    return e;
}

void Random::InitState(uint32_t seed) { Engine().seed(seed); }

// 24 random bits give every float step of [0, 1] including both ends.
float Random::value() {
    const uint32_t bits = Engine()() >> 8;
    return static_cast<float>(bits) / static_cast<float>((1u << 24) - 1u);
}

float Random::Range(float a, float b) { return a + (b - a) * value(); }

int Random::Range(int a, int b) {
    if (b <= a) return a;
    const uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(b) - a);
    std::uniform_int_distribution<uint32_t> d(0, span - 1);
    return a + static_cast<int>(d(Engine()));
}

Vec3 Random::InsideUnitSphere() {
    // Rejection sampling keeps the distribution exactly uniform in the ball.
    for (;;) {
        const Vec3 p{Range(-1.f, 1.f), Range(-1.f, 1.f), Range(-1.f, 1.f)};
        if (glm::dot(p, p) <= 1.f) return p;
    }
}

Vec3 Random::OnUnitSphere() {
    for (;;) {
        const Vec3 p = InsideUnitSphere();
        const float l = glm::length(p);
        if (l > 1e-4f) return p / l;
    }
}

Vec2 Random::InsideUnitCircle() {
    for (;;) {
        const Vec2 p{Range(-1.f, 1.f), Range(-1.f, 1.f)};
        if (glm::dot(p, p) <= 1.f) return p;
    }
}

}  // namespace engine
