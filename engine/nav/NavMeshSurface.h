#pragma once
// Builds a navigation mesh from the static colliders below its object (or of the whole scene)
// when it wakes, and offers it to the scene's agents until it is destroyed.
#include <memory>
#include "engine/core/Component.h"
#include "engine/core/Layers.h"
#include "engine/nav/NavMesh.h"

namespace engine {

class NavMeshSurface : public Component {
public:
    enum class Collect { Children, All };

    // Authored fields (see NavBuildSettings for units).
    LayerMask walkableLayers = LayerMask::Everything();
    LayerMask obstacleLayers = LayerMask::Nothing();
    Collect collectObjects = Collect::Children;  // this object and below, or every root of the scene
    float agentRadius = 0.5f;
    float agentHeight = 2.f;
    float maxClimb = 0.4f;
    float maxSlope = 45.f;
    float cellSize = 0.15f;
    float cellHeight = 0.1f;
    bool buildOnAwake = true;

    // Run-time state.
    int polygonCount = 0;

    // (Re)builds and publishes the mesh; logs an error naming the object on failure.
    void Build();
    const std::shared_ptr<NavMesh>& mesh() const { return mesh_; }
    NavBuildSettings settings() const;

    void Awake() override;
    void OnDestroy() override;

private:
    std::shared_ptr<NavMesh> mesh_;
};

}  // namespace engine
