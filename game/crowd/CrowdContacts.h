#pragma once
// Robber against robber: the contacts of the crowd, solved by the crowd itself before every
// physics step instead of by the physics world. Robbers are upright capsules on a flat floor,
// so a contact is two discs in the ground plane; the pairs come from a neighbour grid built
// over the colliding robbers, and the physics world keeps everything else (walls, doors,
// cars, guards, triggers) — the robber bodies carry a contact group that tells it so.
//
// Each step, in pool order (so a run repeats exactly):
//  - velocity: a few sweeps of sequential impulses over the pairs that touch or will touch
//    within the step: no approach along the contact normal, Coulomb friction along it;
//    an overlap is parted by a separating speed (a share of its depth per step);
//  - walls: the solid boxes around the crowd (walls, door leaves) take part in the same sweeps
//    as immovable discs' partners, so a crowd pressing on a wall is held by the wall through
//    every row, as it is when the physics world solves everything together; the physics step
//    that follows still has the last word on walls;
//  - position (off by default): what still overlaps pushed apart directly.
// Velocities and positions are written back only for robbers that changed. The boxes near the
// crowd are looked up twice a second (their poses every step); otherwise nothing is allocated
// once the arrays have grown to the crowd's size.
#include <vector>
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "game/crowd/NeighbourGrid.h"

namespace engine {
class BoxCollider;
class Rigidbody;
}  // namespace engine

namespace game {

class FlockAgent;

class CrowdContacts {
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

    // Solves one step of `dt` seconds for the robbers of `pool` that collide: in play, with an
    // enabled solid collider and a dynamic body of a non-zero contact group.
    void Solve(const std::vector<engine::Ref<FlockAgent>>& pool, float dt);

    // Of the last Solve: robbers that took part, pairs within reach, pairs overlapping.
    int robberCount() const { return static_cast<int>(bodies_.size()); }
    int pairCount() const { return static_cast<int>(pairs_.size()); }
    int wallContactCount() const { return static_cast<int>(wallContacts_.size()); }
    int overlapCount() const { return overlaps_; }

private:
    // A solid box near the crowd, in the ground plane: centre, half axes (x, z) and its
    // vertical span.
    struct Wall {
        engine::Vec2 c{0.f}, u{1.f, 0.f}, v{0.f, 1.f};
        float hu = 0.f, hv = 0.f, bottom = 0.f, top = 0.f;
    };
    struct WallContact {
        int i = 0;
        engine::Vec2 n{0.f};  // out of the wall
        float gap = 0.f;
        float normalImpulse = 0.f, frictionImpulse = 0.f;
    };

    struct Pair {
        int i = 0, j = 0;
        float radii = 0.f;          // sum of the two radii
        float normalImpulse = 0.f;  // accumulated over the sweeps
        float frictionImpulse = 0.f;
        engine::Vec2 n{0.f};  // from j to i
        float gap = 0.f;      // distance minus radii at the start of the step
    };

    void Gather(const std::vector<engine::Ref<FlockAgent>>& pool);
    void FindPairs();
    void FindWallContacts(const std::vector<engine::Ref<FlockAgent>>& pool);
    void SolveVelocities(float dt);
    void SolvePositions();
    void WriteBack();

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
    std::vector<engine::Ref<engine::BoxCollider>> boxes_;  // near the crowd, at the last look-up
    std::vector<Wall> walls_;
    std::vector<WallContact> wallContacts_;
    int stepsToRefresh_ = 0;
    std::vector<int> near_;
    NeighbourGrid grid_;
    int overlaps_ = 0;
};

}  // namespace game
