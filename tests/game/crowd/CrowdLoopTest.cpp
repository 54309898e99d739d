// The crowd loop as a whole: every robber's neighbours (list, order, positions, forwards) are
// what a plain scan of the live pool gives at that moment of the loop, with dead and hidden
// robbers in the pool and robbers turning as the loop goes, their squared distances too; and a
// settled group stands still.
#include "CrowdFixture.h"
#include "game/crowd/NeighbourGrid.h"

namespace crowdtest {
namespace {

using game::FlockAgent;
using game::FlockContext;
using game::FlockCore;

// Wraps the crowd's real behaviour and checks, at every call, the context the loop built
// against the plain scan of the pool's transforms as they stand at that moment.
class CheckingBehaviour : public game::FlockBehaviour {
public:
    explicit CheckingBehaviour(game::FlockBehaviour& inner) : inner_(inner) {}
    void Init() override { inner_.Init(); }
    Vec3 CalculateMove(FlockAgent& agent, const FlockContext& context, FlockCore& core) override {
        ++calls;
        core.GetNearbyAgentsPlain(agent, plain_);
        // The squared distances the query hands the behaviours, bit for bit the plain scan's.
        const bool same = context.neighbours == plain_.neighbours &&
                          context.sqrDistances.size() == context.neighbours.size() &&
                          plain_.sqrDistances.size() == plain_.neighbours.size() &&
                          std::memcmp(context.sqrDistances.data(), plain_.sqrDistances.data(),
                                      context.sqrDistances.size() * sizeof(float)) == 0 &&
                          SameBits(context.position, plain_.position) &&
                          SameBits(context.forward, plain_.forward);
        bool sameValues = true;
        for (int k = 0; same && k < context.size(); ++k)
            sameValues = sameValues && SameBits(context.NeighbourPosition(k), plain_.NeighbourPosition(k)) &&
                         SameBits(context.NeighbourForward(k), plain_.NeighbourForward(k)) &&
                         context.NeighbourAgent(k) == plain_.NeighbourAgent(k);
        if (!same || !sameValues) ++mismatches;
        neighboursSeen += context.size();
        return inner_.CalculateMove(agent, context, core);
    }
    static bool SameBits(const Vec3& a, const Vec3& b) { return std::memcmp(&a, &b, sizeof(Vec3)) == 0; }

    int calls = 0, mismatches = 0;
    long neighboursSeen = 0;

private:
    game::FlockBehaviour& inner_;
    FlockContext plain_;
};

class CrowdLoopTest : public CrowdFixture {};

TEST_F(CrowdLoopTest, NeighboursMatchThePlainScanAtEveryStepOfTheLoop) {
    CheckingBehaviour checking(*behaviour);
    FlockCore* core = MakeCore(80, [&](FlockCore& c) {
        c.behaviour = &checking;
        c.spawnRadius = 2.5f;
    });
    // One spawn point on the pool's resting place, so hidden robbers count as neighbours too.
    MakeLevel({{0.f, 0.f, 0.f}, {4.f, 0.f, 1.f}, {-3.f, 0.f, 3.f}}, 60);
    core->SpawnRobbers();
    for (int frame = 0; frame < 150; ++frame) {
        if (frame == 20) Agent(5).Death();  // dead robbers stay in the pool where they fell
        if (frame == 40) Agent(33).Death();
        if (frame == 60) groups->CreateNewGroup(Vec3{0.f, 0.f, 8.f}, 0.5f, crowd->aliveAgents, {});
        Step();
    }
    EXPECT_GT(checking.calls, 150 * 50);
    EXPECT_GT(checking.neighboursSeen, checking.calls * 3L) << "a crowded test";
    EXPECT_EQ(checking.mismatches, 0);
}

TEST_F(CrowdLoopTest, GetNearbyAgentsOutsideTheLoopMatchesThePlainScan) {
    FlockCore* core = MakeCore(120, [](FlockCore& c) { c.spawnRadius = 4.f; });
    MakeLevel({{0.f, 0.f, 0.f}, {6.f, 0.f, 0.f}}, 100);
    core->SpawnRobbers();
    Step(30);
    for (int i = 0; i < 10; ++i) Agent(static_cast<size_t>(i * 7)).Death();
    FlockContext grid, plain;
    for (size_t i = 0; i < crowd->agents.size(); ++i) {
        core->GetNearbyAgents(Agent(i), grid);
        core->GetNearbyAgentsPlain(Agent(i), plain);
        ASSERT_EQ(grid.neighbours, plain.neighbours) << "robber " << i;
    }
}

// The authored crowd behaviour: a group gathered in its disc comes to rest.
TEST_F(CrowdLoopTest, ASpawnGroupSettlesInItsDiscWithoutJitter) {
    FlockCore* core = MakeCore(12);
    MakeLevel({{0.f, 0.f, 0.f}}, 12);
    core->SpawnRobbers();
    Step(64 * 8);  // gather
    double speedSum = 0.0;
    int samples = 0;
    for (int frame = 0; frame < 128; ++frame) {  // two seconds
        Step();
        for (auto& a : crowd->aliveAgents) {
            speedSum += glm::length(a->body()->velocity());
            ++samples;
        }
    }
    const game::CrowdGroup& group = groups->crowdGroups.at(0);
    EXPECT_LT(speedSum / samples, 0.05) << "mean speed over two seconds once settled";
    int inside = 0;
    for (auto& a : crowd->aliveAgents) {
        const Vec3 p = a->transform().position();
        if (glm::length(Vec3{p.x, 0.f, p.z} - group.center) <= group.radius + 0.5f) ++inside;
    }
    EXPECT_EQ(inside, 12) << "everyone gathered in the disc (radius " << group.radius << ")";
}

// A group sent along a drawn way walks it together and gathers at its end.
TEST_F(CrowdLoopTest, ANewGroupWalksItsWayAsACrowdAndGathersAtTheEnd) {
    constexpr int kRobbers = 20;
    FlockCore* core = MakeCore(kRobbers);
    MakeLevel({{0.f, 0.f, 0.f}}, kRobbers);
    core->SpawnRobbers();
    Step(64 * 3);
    // An L-shaped way sampled every half unit, as a drawn path is.
    std::vector<Vec3> way;
    for (float z = 0.f; z <= 16.f; z += 0.5f) way.push_back({0.f, 0.f, z});
    for (float x = 0.5f; x <= 8.f; x += 0.5f) way.push_back({x, 0.f, 16.f});
    const int g = groups->CreateNewGroup(way.back(), 0.5f, crowd->aliveAgents, way);

    float worstSpread = 0.f, worstOffWay = 0.f;
    for (int frame = 0; frame < 64 * 11; ++frame) {
        Step();
        Vec3 centre{0.f};
        for (auto& a : crowd->aliveAgents) centre += a->transform().position();
        centre /= static_cast<float>(kRobbers);
        for (auto& a : crowd->aliveAgents) {
            const Vec3 p = a->transform().position();
            worstSpread = std::max(worstSpread, glm::length(p - centre));
            float offWay = 1e9f;
            for (const Vec3& w : way) offWay = std::min(offWay, glm::length(p - w));
            worstOffWay = std::max(worstOffWay, offWay);
        }
    }
    EXPECT_LT(worstSpread, 4.f) << "the crowd stays together";
    EXPECT_LT(worstOffWay, 3.5f) << "and on its way";
    const game::CrowdGroup& group = groups->crowdGroups.at(static_cast<size_t>(g));
    double speed = 0.0;
    for (int frame = 0; frame < 128; ++frame) {
        Step();
        for (auto& a : crowd->aliveAgents) speed += glm::length(a->body()->velocity());
    }
    EXPECT_LT(speed / (128.0 * kRobbers), 0.05) << "settled";
    for (auto& a : crowd->aliveAgents) {
        const Vec3 p = a->transform().position();
        EXPECT_LT(glm::length(Vec3{p.x, 0.f, p.z} - group.center), group.radius + 0.5f);
        EXPECT_EQ(a->groupIndex, g);
    }
}

}  // namespace
}  // namespace crowdtest
