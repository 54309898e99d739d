#pragma once
// The crowd's contacts, solved by the crowd itself: the physics world moves the robbers but
// gives them no contacts (CrowdContacts is its solver of their contact group: see
// engine::GroupSolver), so thousands of robbers never reach Bullet's solver. Robbers are
// upright capsules on a flat floor: a contact is two discs in the ground plane, or a disc
// against a wall's footprint.
//
// Each physics step, in pool order (so a run repeats exactly):
//  - velocities (after the step's forces): a few sweeps of sequential impulses over the pairs
//    that touch or will touch within the step: no approach along the contact normal, Coulomb
//    friction along it; an overlap is parted by a separating speed (a share of its depth per
//    step). Walls, door leaves, guards and any other solid near the crowd take part as
//    immovable partners, first in every sweep, so a crowd pressing on a wall is held through
//    every row; a wall's reach grows with the robber's speed, so no robber steps into one;
//  - robber pairs' positions (off by default): what still overlaps pushed apart directly;
//  - after the world has moved the robbers: whatever still reaches into a solid (a door that
//    closed on a robber, a row pushed into a wall) is put back out of it. Walls have the last
//    word.
// Velocities and positions are written back only for robbers that changed. The solids near the
// crowd are looked up twice a second (their poses every step); otherwise nothing is allocated
// once the arrays have grown to the crowd's size.
#include <vector>
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/crowd/NeighbourGrid.h"

namespace engine {
class Collider;
class Rigidbody;
}  // namespace engine

namespace game {

class FlockAgent;

class CrowdContacts final : public engine::GroupSolver {
public:
    struct Settings {
        int iterations = 8;          // velocity sweeps per step
        float friction = 0.25f;      // robber on robber (the physics world's 0.5 x 0.5)
        float bias = 0.4f;           // share of an overlap parted by speed per step
        float biasDepth = 0.3f;      // metres: deeper overlaps are parted as fast as this
        int positionIterations = 0;  // position sweeps per step (teleports: walls cannot stop them)
        float positionShare = 0.8f;  // of the remaining depth removed per sweep
        float maxPush = 0.1f;        // metres per sweep at most, per contact
        float slop = 0.005f;         // overlap left alone, metres
        float speculative = 0.05f;   // pairs this far apart already take part, metres
        int wallRefreshSteps = 25;   // steps between two look-ups of the boxes near the crowd
    };
    Settings settings;

    // The pool whose robbers it solves: those in play, with an enabled solid collider and a
    // dynamic body of a non-zero contact group. Null: none.
    void Attach(const std::vector<engine::Ref<FlockAgent>>* pool) { pool_ = pool; }

    // One physics step of `dt` seconds (called by the physics world, see engine::GroupSolver).
    void SolveVelocities(float dt) override;
    void SolvePositions(float dt) override;

    // Of the last Solve: robbers that took part, pairs within reach, pairs overlapping.
    int robberCount() const { return static_cast<int>(bodies_.size()); }
    int pairCount() const { return static_cast<int>(pairs_.size()); }
    int wallContactCount() const { return static_cast<int>(wallContacts_.size()); }
    int overlapCount() const { return overlaps_; }
    // Robbers put back out of a solid after the last move.
    int wallCorrections() const { return corrections_; }

private:
    // A solid near the crowd, in the ground plane: a box (centre, half axes along u and v)
    // rounded by `round` (an upright capsule or a sphere is a box of no size rounded by its
    // radius), and its vertical span.
    struct Wall {
        engine::Vec2 c{0.f}, u{1.f, 0.f}, v{0.f, 1.f};
        float hu = 0.f, hv = 0.f, round = 0.f, bottom = 0.f, top = 0.f;
    };
    struct WallContact {
        int i = 0;
        int wall = 0;
        engine::Vec2 n{0.f};  // out of the wall
        float gap = 0.f;
        float normalImpulse = 0.f, frictionImpulse = 0.f;
        float target = 0.f;  // normal speed aimed at (set for the step's sweeps)
    };

    struct Pair {
        int i = 0, j = 0;
        float radii = 0.f;          // sum of the two radii
        float normalImpulse = 0.f;  // accumulated over the sweeps
        float frictionImpulse = 0.f;
        engine::Vec2 n{0.f};  // from j to i
        float gap = 0.f;      // distance minus radii at the start of the step
        float target = 0.f;   // normal speed aimed at, and 1 / the pair's inverse masses
        float invW = 0.f;     // (set for the step's sweeps; 0: nothing moves it)
    };

    void Gather(const std::vector<engine::Ref<FlockAgent>>& pool);
    void FindPairs();
    void FindWallContacts(const std::vector<engine::Ref<FlockAgent>>& pool, float dt);
    void LookUpSolids(const std::vector<engine::Ref<FlockAgent>>& pool);
    void SweepVelocities(float dt);
    void SeparatePairs();
    void WriteBack();
    // Distance from a robber's disc to a wall (negative: inside by that much) and the way out.
    static bool WallGap(const Wall& w, engine::Vec2 p, float r, engine::Vec2& n, float& gap);

    const std::vector<engine::Ref<FlockAgent>>* pool_ = nullptr;

    std::vector<engine::Rigidbody*> bodies_;
    std::vector<engine::Vec3> start_;  // positions as read (y kept for the write-back)
    std::vector<engine::Vec3> flat_;   // the same on the ground plane (y = 0), for the grid
    std::vector<engine::Vec2> p_;      // positions being solved (x, z)
    std::vector<engine::Vec2> v_;      // velocities being solved (x, z)
    std::vector<engine::Vec2> v0_;     // as read
    std::vector<float> vy_;            // vertical velocity, left as it was
    std::vector<float> radius_;
    std::vector<float> invMass_;
    std::vector<Pair> pairs_;
    std::vector<engine::Ref<engine::Collider>> solids_;  // near the crowd, at the last look-up
    std::vector<Wall> walls_;
    std::vector<WallContact> wallContacts_;
    int stepsToRefresh_ = 0;
    std::vector<int> near_;
    NeighbourGrid grid_;
    int overlaps_ = 0;
    int corrections_ = 0;
};

}  // namespace game
