// `lootloop --check` over the rooms' devices: a room that cannot be won (no safe door or no
// key), walls the navigation and vision do not see as walls, and devices laid over each other.
#include <algorithm>
#include <string>
#include <vector>
#include "engine/assets/Assets.h"
#include "engine/core/Layers.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/devices/EndLevelRoom.h"
#include "game/devices/SafeDoor.h"
#include "game/devices/SafeDoorKey.h"
#include "game/devices/TwoStatesModuleBase.h"
#include "game/levels/LD_Module.h"
#include "game/levels/LevelData.h"
#include "game/devices/LevelSystem.h"

namespace game {
namespace {

using engine::Vec3;

// An axis-aligned world box that starts inside out, so the first Add simply replaces both corners
// and an untouched box reads as Empty.
struct Box {
    Vec3 min{1e30f}, max{-1e30f};
    bool Empty() const { return min.x > max.x; }
    void Add(const Box& b) {
        min = glm::min(min, b.min);
        max = glm::max(max, b.max);
    }
    // Overlap on the floor plane, with a little tolerance for devices that merely touch.
    bool Overlaps(const Box& b) const {
        // Along x, spans 0 to 1 and 0.98 to 2 merely touch, since 0.98 + 0.05 is not below 1; with
        // 0.9 in place of 0.98 they overlap, if z agrees.
        constexpr float kTouch = 0.05f;
        return min.x + kTouch < b.max.x && b.min.x + kTouch < max.x && min.z + kTouch < b.max.z &&
               b.min.z + kTouch < max.z;
    }
};

// Transforms all eight corners, since rotation can make any of them the extreme one. The result
// encloses the turned box and can be wider than it: a 2 by 2 footprint turned 45 degrees about y
// measures about 2.83 each way.
Box WorldBoxOf(const engine::BoxCollider& box) {
    const engine::Mat4& m = box.gameObject().transform().localToWorldMatrix();
    Box w;
    for (int k = 0; k < 8; ++k) {
        // The bits of k choose the signs: k = 5 gives +x, -y, +z.
        const Vec3 corner =
            box.center + 0.5f * box.size * Vec3{k & 1 ? 1.f : -1.f, k & 2 ? 1.f : -1.f, k & 4 ? 1.f : -1.f};
        const Vec3 p = Vec3(m * engine::Vec4(corner, 1.f));
        w.min = glm::min(w.min, p);
        w.max = glm::max(w.max, p);
    }
    return w;
}

// Looks like a wall: a solid box drawn with a wall material, or any solid box under a "Walls" group.
bool LooksLikeWall(const engine::GameObject& go, const engine::GameObject& root) {
    // Walks from the parent up to, but not including, root; go's own name is not tested. Triggers
    // are weeded out by the caller, not here.
    for (const engine::GameObject* p = go.parent(); p && p != &root; p = p->parent())
        if (p->name() == "Walls") return true;
    if (const auto* r = go.GetComponent<engine::MeshRenderer>())
        for (const engine::Material* m : r->materials)
            if (m && m->name() == "WallMat") return true;
    return false;
}

// Appends its findings to problems instead of stopping at the first, each prefixed with the level
// and template it belongs to.
void CheckRoom(const LevelData& level, const LevelSystem& system, std::vector<std::string>& problems) {
    const engine::GameObject& root = system.gameObject();
    const std::string where = "@" + level.name() + ": " + level.SelectedTemplateField() + " \"" +
                              level.SelectedTemplate().name + "\": ";
    if (root.GetComponentsInChildren<SafeDoor>(true).empty())
        problems.push_back(where + "the room has no safe door; it cannot be won");
    if (root.GetComponentsInChildren<SafeDoorKey>(true).empty())
        problems.push_back(where + "the room has no key; it cannot be won");

    const auto* surface = root.GetComponent<engine::NavMeshSurface>();
    // The layers that the room's own navigation surface treats as obstacles decide; the layer
    // named Walls is the fallback for a room without a surface.
    const engine::LayerMask wallLayers =
        surface ? surface->obstacleLayers : engine::Layers::GetMask({"Walls"});
    for (const engine::BoxCollider* box : root.GetComponentsInChildren<engine::BoxCollider>(true)) {
        const engine::GameObject& go = box->gameObject();
        if (box->isTrigger || wallLayers.Contains(go.layer()) || !LooksLikeWall(go, root)) continue;
        // A device inside a "Walls" group (a door leaf) is the device's business.
        if (go.GetComponentInParent<LD_Module>()) continue;
        problems.push_back(where + go.PathFrom(root) + ": a wall on layer \"" +
                           engine::Layers::LayerToName(go.layer()) +
                           "\"; walls must be on the walls layer, or robbers, guards' eyes and the "
                           "navigation mesh pass through them");
    }

    // Each device's colliders, as one box on the floor. The end room is laid over the safe door
    // by design.
    struct Device {
        const engine::GameObject* go;
        Box box;
    };
    std::vector<Device> devices;
    std::vector<const engine::GameObject*> roots;
    for (const LD_Module* m : root.GetComponentsInChildren<LD_Module>(true))
        roots.push_back(&m->gameObject());
    // An object carrying both kinds of component enters roots twice; the any_of test below keeps a
    // second entry out of devices.
    for (const TwoStatesModuleBase* m : root.GetComponentsInChildren<TwoStatesModuleBase>(true))
        roots.push_back(&m->gameObject());
    for (const engine::GameObject* device : roots) {
        const engine::GameObject& go = *device;
        if (go.GetComponent<EndLevelRoom>()) continue;
        if (std::any_of(devices.begin(), devices.end(), [&](const Device& d) { return d.go == &go; }))
            continue;
        // Only box and sphere colliders are measured; a device with neither leaves the box empty
        // and is not compared.
        Box b;
        for (const engine::BoxCollider* c : go.GetComponentsInChildren<engine::BoxCollider>(true))
            b.Add(WorldBoxOf(*c));
        for (const engine::SphereCollider* c : go.GetComponentsInChildren<engine::SphereCollider>(true)) {
            const engine::Transform& t = c->gameObject().transform();
            const Vec3 centre = t.TransformPoint(c->center);
            // A sphere is sized by its largest axis scale, with abs for mirrored objects: radius
            // 0.5 at scale (1, 2, -3) gives r = 1.5.
            const Vec3 scale = glm::abs(t.lossyScale());
            const float r = c->radius * std::max({scale.x, scale.y, scale.z});
            b.Add(Box{centre - Vec3{r}, centre + Vec3{r}});
        }
        if (!b.Empty()) devices.push_back({&go, b});
    }
    // j starts past i, so a pair is reported once and no device is compared with itself.
    for (size_t i = 0; i < devices.size(); ++i)
        for (size_t j = i + 1; j < devices.size(); ++j)
            if (devices[i].box.Overlaps(devices[j].box))
                problems.push_back(where + devices[i].go->PathFrom(root) + " and " +
                                   devices[j].go->PathFrom(root) + " overlap");
}

// Only the selected template of a level is checked, and only if its prototype carries a
// LevelSystem on its own object; others are passed over without a message.
void CheckRooms(engine::Assets& assets, std::vector<std::string>& problems) {
    for (const LevelData* level : assets.All<LevelData>()) {
        const engine::GameObject* proto = level->SelectedTemplate().prototype;
        const LevelSystem* system = proto ? proto->GetComponent<LevelSystem>() : nullptr;
        if (system) CheckRoom(*level, *system, problems);
    }
}

// Initialising this constant runs the lambda, which hooks CheckRooms into the asset validators
// during static initialisation, with no call from elsewhere. The bool only gives the initialiser
// something to set.
[[maybe_unused]] const bool kRegistered = [] {
    engine::Assets::AddValidator(CheckRooms);
    return true;
}();

}  // namespace
}  // namespace game
