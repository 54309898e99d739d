// Robber against robber solved by the crowd (CrowdContacts) against the physics world's own
// contacts, on the same packed crowds: the crowd must keep robbers apart as well as the
// physics world did, never let one through a wall, and repeat a run exactly.
#include <cmath>
#include <cstring>
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "tests/game/crowd/CrowdFixture.h"

namespace crowdtest {
namespace {

using engine::Vec3;

constexpr float kRadius = 0.3f;  // the robber template's capsule
constexpr float kPen = 3.f;      // half the inner side of the walled pen

struct Outcome {
    float maxOverlap = 0.f;   // deepest robber-robber overlap at the end, metres
    float meanOverlap = 0.f;  // over the overlapping pairs
    float outside = -1e9f;    // furthest any robber's centre got beyond the pen's inner face
    std::vector<Vec3> positions;
};

class CrowdContactsTest : public CrowdFixture {
protected:
    void AddWall(Vec3 centre, Vec3 size) {
        engine::GameObject& w = scene->CreateGameObject("Wall");
        w.SetLayer(engine::Layers::NameToLayer("Walls"));
        w.transform().SetPosition(centre);
        w.AddComponent<engine::BoxCollider>()->size = size;
    }

    // `count` robbers packed closer than they fit in a walled pen, all heading for `goal`,
    // stepped `frames` frames; `crowdSolves` says who keeps them apart.
    Outcome Run(int count, float spacing, Vec3 goal, bool crowdSolves, int frames) {
        AddWall({-kPen - 0.25f, 0.75f, 0.f}, {0.5f, 1.5f, 2.f * kPen + 1.f});
        AddWall({kPen + 0.25f, 0.75f, 0.f}, {0.5f, 1.5f, 2.f * kPen + 1.f});
        AddWall({0.f, 0.75f, -kPen - 0.25f}, {2.f * kPen + 1.f, 1.5f, 0.5f});
        AddWall({0.f, 0.75f, kPen + 0.25f}, {2.f * kPen + 1.f, 1.5f, 0.5f});
        game::FlockCore* core = MakeCore(count);
        const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
        const float half = 0.5f * spacing * static_cast<float>(side - 1);
        const int g = groups->CreateNewGroup(goal, 0.5f, {}, {goal});
        for (int i = 0; i < count; ++i) {
            game::FlockAgent* a = crowd->agents[static_cast<size_t>(i)].get();
            a->Spawn({static_cast<float>(i % side) * spacing - half, 0.f,
                      static_cast<float>(i / side) * spacing - half},
                     engine::Quat{1.f, 0.f, 0.f, 0.f});
            if (!crowdSolves) a->body()->contactGroup = 0;
            a->groupIndex = g;
            crowd->aliveAgents.emplace_back(a);
        }
        core->insideLevel = true;
        Step(frames);

        Outcome o;
        int overlapping = 0;
        for (int i = 0; i < count; ++i) {
            const Vec3 p = crowd->agents[static_cast<size_t>(i)]->transform().position();
            o.positions.push_back(p);
            o.outside = std::max({o.outside, std::fabs(p.x) - kPen, std::fabs(p.z) - kPen});
            for (int j = 0; j < i; ++j) {
                const Vec3 q = o.positions[static_cast<size_t>(j)];
                const float overlap = 2.f * kRadius - std::hypot(p.x - q.x, p.z - q.z);
                if (overlap > 0.f) {
                    o.maxOverlap = std::max(o.maxOverlap, overlap);
                    o.meanOverlap += overlap;
                    ++overlapping;
                }
            }
        }
        if (overlapping) o.meanOverlap /= static_cast<float>(overlapping);
        return o;
    }
};

struct PackedCase {
    const char* name;
    int count;
    float spacing;  // closer than 0.6: every neighbour starts overlapping
    Vec3 goal;      // the centre pulls everyone in; a goal beyond a wall presses them on it
};

const PackedCase kPackedCases[] = {
    {"squeezed to the centre", 100, 0.45f, {0.f, 0.f, 0.f}},
    {"pressed on a wall", 100, 0.5f, {0.f, 0.f, 10.f}},
    {"pressed into a corner", 64, 0.5f, {10.f, 0.f, 10.f}},
};

TEST_F(CrowdContactsTest, SeparatesAPackedCrowdAsWellAsThePhysicsWorldAndKeepsItInsideTheWalls) {
    for (const PackedCase& c : kPackedCases) {
        SCOPED_TRACE(c.name);
        const Outcome old = Run(c.count, c.spacing, c.goal, false, 240);
        TearDown();
        SetUp();
        const Outcome ours = Run(c.count, c.spacing, c.goal, true, 240);
        // No deeper overlap than the physics world left, beyond a small tolerance.
        EXPECT_LE(ours.maxOverlap, std::max(old.maxOverlap, 0.f) + 0.03f)
            << "physics world " << old.maxOverlap << ", crowd " << ours.maxOverlap;
        EXPECT_LE(ours.meanOverlap, old.meanOverlap + 0.01f)
            << "physics world " << old.meanOverlap << ", crowd " << ours.meanOverlap;
        // Walls hold: a centre never gets past the wall's face by more than a few centimetres.
        EXPECT_LT(ours.outside, -kRadius + 0.05f) << "physics world " << old.outside;
        TearDown();
        SetUp();
    }
}

// Solids that are not walls: a door leaf sliding shut across a doorway full of robbers, and a
// guard (a kinematic capsule) walking into a crowd standing at its goal. Nobody is left inside.
struct SolidCase {
    const char* name;
    bool door;  // otherwise a guard
};
const SolidCase kSolidCases[] = {{"a door closing on them", true}, {"a guard walking into them", false}};

TEST_F(CrowdContactsTest, MovingSolidsPushRobbersOutOfTheirWay) {
    for (const SolidCase& c : kSolidCases) {
        SCOPED_TRACE(c.name);
        game::FlockCore* core = MakeCore(9);
        const int g = groups->CreateNewGroup({0.f, 0.f, 0.f}, 0.5f, {}, {Vec3{0.f}});
        for (int i = 0; i < 9; ++i) {
            game::FlockAgent* a = crowd->agents[static_cast<size_t>(i)].get();
            a->Spawn({0.7f * static_cast<float>(i % 3 - 1), 0.f, 0.7f * static_cast<float>(i / 3 - 1)},
                     engine::Quat{1.f, 0.f, 0.f, 0.f});
            a->groupIndex = g;
            crowd->aliveAgents.emplace_back(a);
        }
        core->insideLevel = true;
        engine::GameObject& solid = scene->CreateGameObject("Solid");
        solid.SetLayer(engine::Layers::NameToLayer("Walls"));
        auto* rb = solid.AddComponent<engine::Rigidbody>();
        rb->isKinematic = true;
        rb->useGravity = false;
        const float half = c.door ? 0.15f : 0.35f;  // the leaf's half thickness, the guard's radius
        if (c.door) {
            solid.AddComponent<engine::BoxCollider>()->size = Vec3{3.f, 1.5f, 2.f * half};
        } else {
            auto* capsule = solid.AddComponent<engine::CapsuleCollider>();
            capsule->radius = half;
            capsule->height = 1.7f;
            capsule->center = Vec3{0.f, 0.85f, 0.f};
        }
        // From the side, across the middle row, at a door's or a walker's pace.
        const float speed = c.door ? 3.f : 1.5f;
        const float y = c.door ? 0.75f : 0.f;
        float x = -4.f;
        solid.transform().SetPosition({x, y, 0.f});
        Step(2);
        for (int f = 0; f < 120 && x < (c.door ? 0.f : 4.f); ++f) {
            x = std::min(x + speed * kFrame, c.door ? 0.f : 4.f);
            rb->MovePosition({x, y, 0.f});
            Step();
        }
        Step(30);
        for (int i = 0; i < 9; ++i) {
            const Vec3 p = crowd->agents[static_cast<size_t>(i)]->transform().position();
            // Distance from the solid's footprint: a leaf 3 long, or the guard's disc.
            const float gap = c.door ? std::hypot(std::max(std::fabs(p.x - x) - 1.5f, 0.f),
                                                  std::max(std::fabs(p.z) - half, 0.f))
                                     : std::hypot(p.x - x, p.z) - half;
            EXPECT_GE(gap, kRadius - 0.03f) << "robber " << i << " at " << p.x << ", " << p.z;
        }
        EXPECT_GT(core->contacts().wallContactCount(), 0);
        TearDown();
        SetUp();
    }
}

TEST_F(CrowdContactsTest, RepeatsARunExactly) {
    const Outcome a = Run(81, 0.45f, {0.f, 0.f, 10.f}, true, 120);
    TearDown();
    SetUp();
    const Outcome b = Run(81, 0.45f, {0.f, 0.f, 10.f}, true, 120);
    ASSERT_EQ(a.positions.size(), b.positions.size());
    EXPECT_EQ(std::memcmp(a.positions.data(), b.positions.data(), a.positions.size() * sizeof(Vec3)), 0);
}

TEST_F(CrowdContactsTest, LeavesInvincibleDeadAndOtherGroupsToThePhysicsWorld) {
    game::FlockCore* core = MakeCore(4);
    const Vec3 spots[] = {{0.f, 0.f, 0.f}, {0.2f, 0.f, 0.f}, {5.f, 0.f, 0.f}, {5.2f, 0.f, 0.f}};
    for (int i = 0; i < 4; ++i) {
        game::FlockAgent* a = crowd->agents[static_cast<size_t>(i)].get();
        a->Spawn(spots[i], engine::Quat{1.f, 0.f, 0.f, 0.f});
        crowd->aliveAgents.emplace_back(a);
    }
    crowd->agents[2]->GoToSafeDoor();  // a trigger now: passes through robbers
    crowd->agents[3]->Death();         // kinematic, collider off
    Step(2);                           // one fixed step
    EXPECT_EQ(core->contacts().robberCount(), 2);
    EXPECT_EQ(core->contacts().pairCount(), 1);
    EXPECT_EQ(core->contacts().overlapCount(), 1);
    Step(30);
    const Vec3 p0 = crowd->agents[0]->transform().position(), p1 = crowd->agents[1]->transform().position();
    EXPECT_GE(std::hypot(p0.x - p1.x, p0.z - p1.z), 2.f * kRadius - 0.02f) << "the two in play parted";
}

}  // namespace
}  // namespace crowdtest
