#include "engine/core/Random.h"
#include "engine/core/ProcessState.h"

#include <cmath>

namespace engine {

namespace {
constexpr uint32_t kDefaultSeed = 12345u;
// The cosmetic stream's seed: the gameplay seed mixed through one round of a 32-bit hash, so
// that seeds 1 and 2 do not give neighbouring cosmetic sequences and the two streams never
// share a state.
uint32_t CosmeticSeed(uint32_t seed) {
    uint32_t h = seed ^ 0x9e3779b9u;
    h = (h ^ (h >> 16)) * 0x85ebca6bu;
    h = (h ^ (h >> 13)) * 0xc2b2ae35u;
    return h ^ (h >> 16);
}
}  // namespace

RandomStream& Random::Gameplay() {
    static RandomStream stream(kDefaultSeed);
    return stream;
}

RandomStream& Random::Cosmetic() {
    static RandomStream stream(CosmeticSeed(kDefaultSeed));
    return stream;
}

void Random::InitState(uint32_t seed) {
    Gameplay().Seed(seed);
    Cosmetic().Seed(CosmeticSeed(seed));
}

// 24 random bits give every float step of [0, 1] including both ends.
float RandomStream::value() {
    const uint32_t bits = Bits() >> 8;
    return static_cast<float>(bits) / static_cast<float>((1u << 24) - 1u);
}

float RandomStream::Range(float a, float b) {
    return a + (b - a) * value();
}

int RandomStream::Range(int a, int b) {
    if (b <= a) return a;
    const uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(b) - a);
    // Our own bounded draw, not std::uniform_int_distribution, whose algorithm each standard
    // library picks for itself: the browser build's gave other numbers for the same seed. This
    // is Lemire's multiply-and-reject (exactly uniform), the one g++'s library uses, so the
    // desktop keeps its sequences.
    uint64_t product = static_cast<uint64_t>(Bits()) * span;
    uint32_t low = static_cast<uint32_t>(product);
    if (low < span) {
        const uint32_t threshold = (0u - span) % span;
        while (low < threshold) {
            product = static_cast<uint64_t>(Bits()) * span;
            low = static_cast<uint32_t>(product);
        }
    }
    // In 64 bits: a span over INT_MAX puts the offset past what an int holds on its own.
    return static_cast<int>(static_cast<int64_t>(a) + static_cast<int64_t>(product >> 32));
}

Vec3 RandomStream::InsideUnitSphere() {
    // Rejection sampling keeps the distribution exactly uniform in the ball.
    for (;;) {
        const Vec3 p{Range(-1.f, 1.f), Range(-1.f, 1.f), Range(-1.f, 1.f)};
        if (glm::dot(p, p) <= 1.f) return p;
    }
}

Vec3 RandomStream::OnUnitSphere() {
    for (;;) {
        const Vec3 p = InsideUnitSphere();
        const float l = glm::length(p);
        if (l > 1e-4f) return p / l;
    }
}

Vec2 RandomStream::InsideUnitCircle() {
    for (;;) {
        const Vec2 p{Range(-1.f, 1.f), Range(-1.f, 1.f)};
        if (glm::dot(p, p) <= 1.f) return p;
    }
}

LL_PROCESS_STORE(Random, [] { Random::InitState(kDefaultSeed); });
}  // namespace engine
