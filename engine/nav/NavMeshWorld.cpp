/*
 * Keeps the published meshes in the order they were added, each with its owner as key, and shares
 * ownership of them with whoever looks one up.
 */
#include "engine/nav/NavMeshWorld.h"

#include <algorithm>

namespace engine {

// A null mesh with an owner only removes; with a null owner nothing is replaced, so such meshes
// accumulate.
void NavMeshWorld::Add(std::shared_ptr<NavMesh> mesh, const Object* owner) {
    if (owner) Remove(owner);
    if (mesh) meshes_.push_back(Entry{std::move(mesh), owner});
}

// A null owner matches every mesh added without one.
void NavMeshWorld::Remove(const Object* owner) {
    std::erase_if(meshes_, [owner](const Entry& e) { return e.owner == owner; });
}

// Searches from the back so that the newest mesh wins where areas overlap. Height is ignored: p
// may lie far above or below the mesh.
std::shared_ptr<NavMesh> NavMeshWorld::MeshAt(const Vec3& p) const {
    for (auto it = meshes_.rbegin(); it != meshes_.rend(); ++it) {
        const Aabb& b = it->mesh->bounds();
        if (p.x >= b.min.x && p.x <= b.max.x && p.z >= b.min.z && p.z <= b.max.z) return it->mesh;
    }
    return nullptr;
}

bool NavMeshWorld::Contains(const NavMesh* mesh) const {
    return std::any_of(meshes_.begin(), meshes_.end(),
                       [mesh](const Entry& e) { return e.mesh.get() == mesh; });
}

}  // namespace engine
