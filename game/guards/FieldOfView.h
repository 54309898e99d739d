#pragma once
// A guard's vision cone. Every frame, after the updates, it redraws the cone on the floor as a
// fan of rays cut short by the walls (ViewCast and FindEdge in ViewCone.h, against the physics
// world); at a fixed interval it searches for what it can see.
#include <memory>
#include <vector>
#include "engine/core/Component.h"
#include "engine/core/Layers.h"
#include "game/guards/ViewCone.h"

namespace engine {
class Mesh;
class MeshFilter;
class MeshRenderer;
}  // namespace engine

namespace game {

class FieldOfView : public engine::Component {
public:
    // Authored.
    engine::Ref<engine::MeshFilter> viewMeshFilter;  // receives the cone mesh
    engine::Ref<engine::MeshRenderer> meshRenderer;  // draws the cone; hidden by Stop
    engine::Ref<engine::GameObject> transformRef;    // whose yaw turns the cone; this object when absent
    float viewRadius = 5.f;                          // reach of the sight, world units
    float viewAngle = 90.f;                          // full opening of the cone, degrees, 0 to 360
    engine::LayerMask targetMask;                    // what the base search looks for
    engine::LayerMask obstacleMask = engine::LayerMask::Nothing();  // what blocks the sight
    float meshResolution = 1.f;     // rays per degree; viewAngle x meshResolution must round to 1 or more
    int edgeResolveIterations = 6;  // halving steps used to locate a wall edge
    float edgeDstThreshold = 0.5f;  // hit-distance jump between neighbouring rays that means another wall
    float refreshRate = 0.5f;       // seconds between two target searches

    // Run-time state.
    std::vector<engine::Ref<engine::GameObject>> visibleTargets;  // result of the base search
    std::shared_ptr<engine::Mesh> viewMesh;                       // "View Mesh", made on the first frame
    float currentTime = 0.f;                                      // seconds since the last search

    // Switches the cone off for good: no more searches, no more drawing, the cone hidden.
    // The lists keep the result of the last search.
    void Stop();
    // The ground direction of a yaw in degrees; a local angle is measured from transformRef's yaw.
    engine::Vec3 DirFromAngle(float angleInDegrees, bool angleIsGlobal) const;
    // Lists what the cone sees now; called by the field of view itself at its interval.
    virtual void FindVisibleTargets();
    // Rebuilds the cone mesh from the fan of rays (every frame, after the updates).
    void DrawFieldOfView();

    void Start() override;
    void Update() override;
    void LateUpdate() override;

protected:
    // transformRef's transform, or this object's own when it is absent.
    const engine::Transform& facing() const;
    ConeShape shape() const;

private:
    // Reused from frame to frame.
    std::vector<engine::Vec3> viewPoints_;
    std::vector<engine::Vec3> vertices_;
    std::vector<uint32_t> triangles_;
    bool reportedThinCone_ = false;
};

}  // namespace game
