/*
 * Runs two separate paths over the same radius, angle and obstacle layers. Update counts scaled
 * time and calls the virtual FindVisibleTargets at an interval, while LateUpdate recasts the fan
 * of rays and refills the mesh. The drawing does not use the search results, so the cone moves
 * smoothly between searches. Start has to make viewMesh first; until then DrawFieldOfView returns
 * at once.
 */
#include "game/guards/FieldOfView.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "game/guards/PhysicsSight.h"

namespace game {

using engine::Vec3;

void FieldOfView::Start() {
    viewMesh = std::make_shared<engine::Mesh>("View Mesh");
    viewMesh->MarkDynamic();
    if (viewMeshFilter) viewMeshFilter->SetMesh(viewMesh);
    if (!transformRef) transformRef = engine::Ref<engine::GameObject>(&gameObject());
}

void FieldOfView::Update() {
    currentTime += engine::Time::deltaTime;
    // The timer restarts from zero and drops the excess, so the real interval is a little longer
    // than refreshRate: at 0.5 with frames of 0.2 s the search runs on every third frame, at 0.6
    // s.
    if (currentTime > refreshRate) {
        currentTime = 0.f;
        FindVisibleTargets();
    }
}

void FieldOfView::LateUpdate() {
    DrawFieldOfView();
}

void FieldOfView::Stop() {
    SetEnabled(false);
    // Disabling the component only ends the refreshes; the last mesh would stay on the floor if
    // its renderer were not switched off too.
    if (meshRenderer) meshRenderer->SetEnabled(false);
}

const engine::Transform& FieldOfView::facing() const {
    return transformRef ? transformRef->transform() : transform();
}

ConeShape FieldOfView::shape() const {
    return ConeShape{viewRadius, viewAngle, meshResolution, edgeResolveIterations, edgeDstThreshold};
}

Vec3 FieldOfView::DirFromAngle(float angleInDegrees, bool angleIsGlobal) const {
    // With the facing at yaw 90, a local 30 becomes a global 120.
    if (!angleIsGlobal) angleInDegrees += facing().eulerAngles().y;
    return DirFromGlobalAngle(angleInDegrees);
}

void FieldOfView::DrawFieldOfView() {
    if (!viewMesh) return;
    const int steps = ConeSteps(viewAngle, meshResolution);
    // CollectConePoints divides by the step count, so zero must not reach it. The error is logged
    // once rather than every frame, and the mesh is emptied so that an earlier cone does not
    // linger.
    if (steps < 1) {
        if (!reportedThinCone_)
            engine::Log::Error(
                gameObject().path() +
                ": FieldOfView: viewAngle x meshResolution rounds to no ray; the cone is not drawn");
        reportedThinCone_ = true;
        viewMesh->Clear();
        return;
    }
    // The rays start at this object's position but turn with facing(), which may belong to another
    // object. The outline comes back in world space, so BuildFan needs this object's inverse
    // matrix.
    CollectConePoints(PhysicsSight{obstacleMask}, transform().position(), facing().eulerAngles().y, shape(),
                      steps, viewPoints_);
    BuildFan(viewPoints_, transform().worldToLocalMatrix(), vertices_, triangles_);
    viewMesh->Clear();
    viewMesh->SetVertices(vertices_);
    viewMesh->SetTriangles(triangles_);
    viewMesh->RecalculateNormals();
}

void FieldOfView::FindVisibleTargets() {
    visibleTargets.clear();
    const Vec3 eye = transform().position();
    const Vec3 forward = facing().forward();
    for (engine::Collider* c : engine::Physics::OverlapSphere(eye, viewRadius, targetMask)) {
        engine::GameObject& target = c->gameObject();
        const Vec3 offset = target.transform().position() - eye;
        const Vec3 dir = engine::math::Normalized(offset);
        // Half the opening lies on either side of forward, and the limit itself is outside: with
        // viewAngle 90, a target 45 degrees off is not seen. The angle is taken in 3D, so a height
        // difference counts as well.
        if (engine::math::Angle(forward, dir) >= viewAngle / 2.f) continue;
        // The ray ends at the target's own position, so a wall behind the target does not hide it.
        if (engine::Physics::Raycast(eye, dir, glm::length(offset), obstacleMask)) continue;
        visibleTargets.emplace_back(&target);
    }
}

LL_REGISTER_TYPE(FieldOfView, "FieldOfView") {
    t.Base<engine::Component>();
    t.Field("viewMeshFilter", &FieldOfView::viewMeshFilter, "receives the cone mesh");
    t.Field("meshRenderer", &FieldOfView::meshRenderer, "draws the cone; hidden when the guard dies");
    t.Field("transformRef", &FieldOfView::transformRef, "whose yaw turns the cone; this object when absent");
    t.Field("viewRadius", &FieldOfView::viewRadius, "reach of the sight, world units").Min(0);
    t.Field("viewAngle", &FieldOfView::viewAngle, "full opening of the cone, degrees").Range(0, 360);
    t.Field("targetMask", &FieldOfView::targetMask, "layers the plain target search looks for");
    t.Field("obstacleMask", &FieldOfView::obstacleMask, "layers that block the sight (walls)");
    t.Field("meshResolution", &FieldOfView::meshResolution, "rays per degree of the drawn cone").Min(0);
    t.Field("edgeResolveIterations", &FieldOfView::edgeResolveIterations, "halving steps per wall edge")
        .Range(0, 32);
    t.Field("edgeDstThreshold", &FieldOfView::edgeDstThreshold,
            "hit-distance jump between neighbouring rays that means another wall, world units")
        .Min(0);
    t.Field("refreshRate", &FieldOfView::refreshRate, "seconds between two target searches").Min(0);
    t.State("visibleTargets", &FieldOfView::visibleTargets);
    t.State("currentTime", &FieldOfView::currentTime);
}

}  // namespace game
