// Particle simulation: emission (bursts, rate, cycles), life and death, children, spaces,
// determinism. Headless, stepped through the scene like the game.
#include "RenderFixture.h"

#include "engine/render/ParticleSystem.h"

namespace rendertest {
namespace {

// A system added to the scene begins playing by itself, so tests that need a known start go
// through Make and then drive time with Run. The scene comes from RenderTest, which also seeds the
// random generator before each test.
class ParticleTest : public RenderTest {
protected:
    ParticleSystem& Make(const std::string& name = "Fx", GameObject* parent = nullptr) {
        GameObject& g = scene->CreateGameObject(name, parent);
        auto* p = g.AddComponent<ParticleSystem>();
        // Stop and Clear undo the automatic start. With the rate at zero and a lifetime of 10 s,
        // far longer than these runs, a count shows just what the test itself emits, with no
        // deaths mixed in.
        p->Stop();
        p->Clear();
        p->rateOverTime = 0.f;
        p->startLifetime = {10.f, 10.f};
        return *p;
    }
    // Frames of exactly 1/64 s, so times add up without rounding.
    void Run(float seconds) {
        // Adding a half before truncating rounds to the nearest step count: 1/64 s gives 1.5, cut
        // to 1 step, and 0.125 s gives 8.
        for (int i = 0, n = static_cast<int>(seconds * 64.f + 0.5f); i < n; ++i) scene->Step(1.f / 64.f);
    }
};

TEST_F(ParticleTest, BurstsAndRateEmitOnSchedule) {
    struct Case {
        const char* name;
        float rate;
        std::vector<ParticleBurst> bursts;
        float seconds;
        int expected;
    };
    // A burst is given as time, count, cycles and interval. Three cycles of 4 from time 0, 0.125 s
    // apart, make 12 within the second; rate 8 for half a second plus a burst of 3 makes 7.
    const std::vector<Case> cases = {
        {"burst at start", 0, {{0.f, 12, 1, 0.1f}}, 1.f / 64.f, 12},
        {"burst later, not yet", 0, {{0.5f, 5, 1, 0.1f}}, 0.25f, 0},
        {"burst later", 0, {{0.5f, 5, 1, 0.1f}}, 0.75f, 5},
        {"three cycles", 0, {{0.f, 4, 3, 0.125f}}, 1.f, 12},
        {"rate over one second", 16, {}, 1.f, 16},
        {"rate and burst", 8, {{0.f, 3, 1, 0.1f}}, 0.5f, 7},
    };
    for (const Case& c : cases) {
        // Dropping the previous case's system keeps it from being stepped along with the new one.
        scene->Clear();
        ParticleSystem& p = Make();
        p.rateOverTime = c.rate;
        p.bursts = c.bursts;
        p.Play();
        Run(c.seconds);
        EXPECT_EQ(p.particleCount(), c.expected) << c.name;
    }
}

TEST_F(ParticleTest, LoopingRepeatsBurstsEachCycle) {
    ParticleSystem& p = Make();
    p.duration = 0.5f;
    p.bursts = {{0.f, 2, 1, 0.1f}};
    p.Play();
    Run(1.25f);  // cycles starting at 0, 0.5 and 1.0
    EXPECT_EQ(p.particleCount(), 6);
    EXPECT_TRUE(p.isEmitting());
}

TEST_F(ParticleTest, ANonLoopingSystemEndsWhenItsLastParticleDies) {
    ParticleSystem& p = Make();
    p.looping = false;
    p.duration = 0.5f;
    p.startLifetime = {0.25f, 0.25f};
    p.bursts = {{0.f, 3, 1, 0.1f}};
    p.Play();
    Run(0.125f);
    EXPECT_TRUE(p.IsAlive());
    EXPECT_EQ(p.particleCount(), 3);
    // By now 0.625 s have passed: the burst died at 0.25 s and the 0.5 s duration is over. Both
    // must be true before the system stops playing on its own.
    Run(0.5f);  // emission over, particles gone
    EXPECT_FALSE(p.isEmitting());
    EXPECT_EQ(p.particleCount(), 0);
    EXPECT_FALSE(p.isPlaying());
    EXPECT_FALSE(p.IsAlive());
    p.Play();  // starts over from the beginning
    Run(1.f / 64.f);
    EXPECT_EQ(p.particleCount(), 3);
}

TEST_F(ParticleTest, StopKeepsLiveParticlesUnlessAskedToClear) {
    ParticleSystem& p = Make();
    p.rateOverTime = 32.f;
    p.Play();
    Run(0.5f);
    // The count is taken after half a second and compared with itself later, so the test depends
    // on no exact emission figure.
    const int n = p.particleCount();
    ASSERT_GT(n, 0);
    p.Stop();
    Run(0.25f);
    EXPECT_EQ(p.particleCount(), n);  // no new ones, the old ones live on
    EXPECT_TRUE(p.IsAlive());
    p.Stop(true, ParticleStopBehavior::StopEmittingAndClear);
    EXPECT_EQ(p.particleCount(), 0);
    EXPECT_FALSE(p.IsAlive());
}

TEST_F(ParticleTest, IsAliveWithChildrenSeesChildSystems) {
    ParticleSystem& parent = Make("Parent");
    ParticleSystem& child = Make("Child", &parent.gameObject());
    // Emit adds particles without starting the system, so the child is alive while stopped and the
    // parent has none of its own.
    child.Emit(2);
    EXPECT_FALSE(parent.IsAlive(false));
    EXPECT_TRUE(parent.IsAlive(true));
    parent.Clear(true);
    EXPECT_EQ(child.particleCount(), 0);
    parent.Play(true);
    EXPECT_TRUE(child.isPlaying());
    parent.Stop(true);
    EXPECT_FALSE(child.isPlaying());
}

TEST_F(ParticleTest, MaxParticlesCapsEmission) {
    ParticleSystem& p = Make();
    p.maxParticles = 5;
    // A request above the cap is cut, not refused: 20 asked for, 5 made.
    p.Emit(20);
    EXPECT_EQ(p.particleCount(), 5);
}

TEST_F(ParticleTest, GravityAndSpaces) {
    ParticleSystem& world = Make("World");
    world.simulationSpace = ParticleSimulationSpace::World;
    world.shape = ParticleShape::Point;
    world.startSpeed = {0.f, 0.f};
    world.gravityModifier = 1.f;
    ParticleSystem& local = Make("Local");
    local.shape = ParticleShape::Point;
    local.startSpeed = {0.f, 0.f};
    world.Emit(1);
    local.Emit(1);
    Run(0.5f);
    // v = g t after half a second of 1/64 s steps (semi-implicit Euler).
    EXPECT_NEAR(world.particles()[0].velocity.y, -9.81f * 0.5f, 1e-3f);
    // Velocity is updated before position, so 32 steps fall 9.81 * 528 / 4096, about 1.26 units.
    EXPECT_LT(world.particles()[0].position.y, -1.f);
    // Moving the emitters: world particles stay put, local ones move with their object.
    const Vec3 before = world.particles()[0].position;
    world.transform().SetPosition({10, 0, 0});
    local.transform().SetPosition({10, 0, 0});
    EXPECT_EQ(world.particles()[0].position, before);
    // A local particle is stored relative to its object. With no speed or gravity it rests at the
    // origin, so transforming it yields the object's new position.
    EXPECT_EQ(local.transform().TransformPoint(local.particles()[0].position), (Vec3{10, 0, 0}));
}

TEST_F(ParticleTest, SameSeedSameParticles) {
    auto run = [this] {
        scene->Clear();
        // Seeding comes before the system is made, so any draw during setup or emission repeats in
        // both runs.
        Random::InitState(42);
        ParticleSystem& p = Make();
        p.shape = ParticleShape::Sphere;
        p.startSpeed = {1.f, 3.f};
        p.startSize = {0.5f, 1.f};
        p.rateOverTime = 40.f;
        p.Play();
        Run(0.5f);
        std::vector<float> out;
        for (auto& q : p.particles())
            out.insert(out.end(), {q.position.x, q.position.y, q.position.z, q.size});
        return out;
    };
    const auto a = run(), b = run();
    // 40 per second for half a second is 20 particles of 4 floats each. Asserting the size also
    // keeps two empty results from passing as equal.
    ASSERT_EQ(a.size(), 80u);
    EXPECT_EQ(a, b);
}

TEST_F(ParticleTest, PlayOnAwakeStartsASystemMadeByTheGame) {
    // Made without the fixture's helper, which would stop it, so the component's own defaults are
    // what run here.
    auto* p = scene->CreateGameObject("Fx").AddComponent<ParticleSystem>();
    EXPECT_TRUE(p->isPlaying());
    scene->Step(0.5f);
    EXPECT_GT(p->particleCount(), 0);
}

}  // namespace
}  // namespace rendertest
