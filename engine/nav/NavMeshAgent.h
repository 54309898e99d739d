#pragma once
// Walks its object along navigation-mesh paths: accelerates towards the next corner, brakes
// for the destination, turns towards where it goes. Moves through a kinematic Rigidbody on the
// same object when there is one, else through the transform. The path is found at once.
#include <memory>
#include <vector>
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class NavCorridor;
class NavMesh;
class Rigidbody;

class NavMeshAgent : public Component {
public:
    NavMeshAgent();
    ~NavMeshAgent() override;

    // Authored fields.
    float speed = 3.5f;            // m/s
    float acceleration = 8.f;      // m/s^2
    float angularSpeed = 120.f;    // degrees per second
    float stoppingDistance = 0.f;  // metres short of the destination where the agent stops
    bool autoBraking = true;       // slow down so as to stop at the destination
    bool updateRotation = true;    // turn towards the walking direction
    bool isStopped = false;        // halts the agent (the path is kept)

    // Plans a path from where the agent stands. An unreachable destination leads to the nearest
    // reachable point. False when there is no mesh under the agent or near the destination.
    bool SetDestination(const Vec3& target);
    // Drops the path; the agent stops.
    void ResetPath();
    // Moves the agent to the mesh point nearest `position` at once, without a path.
    bool Warp(const Vec3& position);

    bool hasPath() const { return hasPath_; }
    // The point the path ends at (the nearest reachable point to the destination asked for).
    Vec3 destination() const { return destination_; }
    bool pathPartial() const { return partial_; }
    // Length of the rest of the path, metres.
    float remainingDistance() const { return remaining_; }
    Vec3 velocity() const { return velocity_; }
    // The corners still ahead, the destination last.
    std::vector<Vec3> pathCorners() const;

    void Update() override;

private:
    bool Plan(const Vec3& from, const Vec3& target);
    void MoveTo(const Vec3& position, const Quat& rotation);
    std::vector<Vec3> Corners() const;

    std::shared_ptr<NavMesh> mesh_;
    std::unique_ptr<NavCorridor> corridor_;
    Vec3 requested_{0.f};
    Vec3 destination_{0.f};
    Vec3 lastPosition_{0.f};
    Vec3 velocity_{0.f};
    float remaining_ = 0.f;
    bool hasPath_ = false;
    bool partial_ = false;
};

}  // namespace engine
