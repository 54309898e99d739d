/*
 * Turns the colliders under a set of root objects into a navigation mesh and publishes it in the
 * scene's NavMeshWorld with this component as its owner. Awake starts a build when buildOnAwake is
 * set, and the registered Build op runs the same path again on demand. OnDestroy withdraws the
 * mesh under the same owner key, so the component must still have its scene at that point.
 */
#include "engine/nav/NavMeshSurface.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/nav/NavMeshWorld.h"

namespace engine {

NavBuildSettings NavMeshSurface::settings() const {
    NavBuildSettings s;
    s.walkableLayers = walkableLayers;
    s.obstacleLayers = obstacleLayers;
    s.agentRadius = agentRadius;
    s.agentHeight = agentHeight;
    s.maxClimb = maxClimb;
    s.maxSlope = maxSlope;
    s.cellSize = cellSize;
    s.cellHeight = cellHeight;
    return s;
}

// Does nothing without a scene, and the earlier mesh then stays as it was.
void NavMeshSurface::Build() {
    Scene* s = scene();
    if (!s) return;
    std::vector<const GameObject*> roots;
    if (collectObjects == Collect::All)
        for (auto& r : s->roots()) roots.push_back(r.get());
    else
        roots.push_back(&gameObject());
    std::string error;
    // mesh_ is overwritten even when the build fails, so a failed rebuild also lets go of the
    // previous mesh.
    mesh_ = NavMesh::Build(roots, settings(), &error);
    if (!mesh_) Log::Error(gameObject().path() + ":NavMeshSurface: " + error);
    polygonCount = mesh_ ? mesh_->polygonCount() : 0;
    // Runs with a null mesh too: Add first removes this owner's entry, so after a failed build the
    // world no longer offers the old mesh.
    s->GetSystem<NavMeshWorld>().Add(mesh_, this);
}

void NavMeshSurface::Awake() {
    if (buildOnAwake) Build();
}

void NavMeshSurface::OnDestroy() {
    // A scene that holds no NavMeshWorld has nothing to withdraw from, hence the second null
    // check.
    if (Scene* s = scene())
        if (auto* w = s->FindSystem<NavMeshWorld>()) w->Remove(this);
}

using NavMeshCollect = NavMeshSurface::Collect;
LL_REGISTER_ENUM(NavMeshCollect, "Children", "All");

LL_REGISTER_TYPE(NavMeshSurface, "NavMeshSurface") {
    t.Base<Component>();
    t.Field("walkableLayers", &NavMeshSurface::walkableLayers, "layers whose colliders are floor");
    t.Field("obstacleLayers", &NavMeshSurface::obstacleLayers, "layers whose colliders block the floor");
    t.Field("collectObjects", &NavMeshSurface::collectObjects, "Children (this object and below) or All");
    t.Field("agentRadius", &NavMeshSurface::agentRadius, "metres kept clear of walls").Min(0);
    t.Field("agentHeight", &NavMeshSurface::agentHeight, "metres of headroom").Min(0.01);
    t.Field("maxClimb", &NavMeshSurface::maxClimb, "metres of step walked up").Min(0);
    t.Field("maxSlope", &NavMeshSurface::maxSlope, "degrees").Range(0, 90);
    t.Field("cellSize", &NavMeshSurface::cellSize, "metres per voxel across").Min(0.01);
    t.Field("cellHeight", &NavMeshSurface::cellHeight, "metres per voxel up").Min(0.01);
    t.Field("buildOnAwake", &NavMeshSurface::buildOnAwake, "build when the object wakes");
    t.State("polygonCount", &NavMeshSurface::polygonCount);
    t.Op("Build", &NavMeshSurface::Build);
}

}  // namespace engine
