#pragma once
// The scene's navigation meshes. Surfaces add theirs when they build and remove them when they
// go; agents ask for the mesh under them.
#include <memory>
#include <vector>
#include "engine/core/Scene.h"
#include "engine/nav/NavMesh.h"

namespace engine {

class NavMeshWorld : public SceneSystem {
public:
    explicit NavMeshWorld(Scene&) {}

    // `owner` (a surface component, or null for meshes made by code) replaces its earlier mesh.
    void Add(std::shared_ptr<NavMesh> mesh, const Object* owner);
    void Remove(const Object* owner);
    void Clear() { meshes_.clear(); }
    // The newest mesh whose ground area holds p; null when none does.
    std::shared_ptr<NavMesh> MeshAt(const Vec3& p) const;
    bool Contains(const NavMesh* mesh) const;

    void OnComponentDestroyed(Component& c) override { Remove(&c); }

private:
    struct Entry {
        std::shared_ptr<NavMesh> mesh;
        const Object* owner;
    };
    std::vector<Entry> meshes_;
};

}  // namespace engine
