#include "game/crowd/CrowdChecks.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>
#include "engine/assets/Assets.h"
#include "engine/core/Layers.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/physics/BoxCollider.h"
#include "game/crowd/FlockCore.h"
#include "game/levels/LevelData.h"
#include "game/levels/LevelRoot.h"

namespace game {
namespace {

using engine::json;

// One robber pool as authored: where it is and how many robbers it holds.
struct AuthoredPool {
    std::string where;  // "assets/scenes/game.json: Crowd:FlockCore"
    int startingCount = 5;
    float spawnRadius = 5.f;
};

constexpr int kDefaultStartingCount = FlockCore::kDefaultStartingCount;

int ReadCount(const json& j, int fallback) {
    return j.is_number_integer() ? j.get<int>() : fallback;
}
float ReadRadius(const json& component, float fallback) {
    return component.contains("spawnRadius") && component["spawnRadius"].is_number()
               ? component["spawnRadius"].get<float>()
               : fallback;
}

// Finds the FlockCore components of an authored object tree (scene roots or template children),
// following template references and their "set" overrides.
void FindPools(const json& obj, const std::string& file, const std::string& parentPath,
               engine::Assets& assets, std::vector<AuthoredPool>& out) {
    if (!obj.is_object()) return;
    const std::string name = obj.value("name", std::string{});
    const std::string path = parentPath.empty() ? name : parentPath + "/" + name;

    if (obj.contains("template") && obj["template"].is_string()) {
        if (const engine::GameObject* proto = assets.Template(obj["template"].get<std::string>())) {
            const json set = obj.value("set", json::object());
            for (const FlockCore* core : proto->GetComponentsInChildren<FlockCore>(true)) {
                const std::string inner = core->gameObject().PathFrom(*proto);
                int count = core->startingCount;
                float radius = core->spawnRadius;
                for (const std::string& key :
                     {inner + ":FlockCore", (inner == "." ? std::string(":FlockCore") : "")})
                    if (!key.empty() && set.contains(key) && set[key].is_object()) {
                        if (set[key].contains("startingCount"))
                            count = ReadCount(set[key]["startingCount"], count);
                        radius = ReadRadius(set[key], radius);
                    }
                out.push_back(
                    {file + ": " + (inner == "." ? path : path + "/" + inner) + ":FlockCore", count, radius});
            }
        }
    }
    if (obj.contains("components") && obj["components"].is_array())
        for (const json& c : obj["components"])
            if (c.is_object() && c.value("type", std::string{}) == "FlockCore")
                out.push_back(
                    {file + ": " + path + ":FlockCore",
                     ReadCount(c.value("startingCount", json(kDefaultStartingCount)), kDefaultStartingCount),
                     ReadRadius(c, FlockCore::kDefaultSpawnRadius)});
    if (obj.contains("children") && obj["children"].is_array())
        for (const json& child : obj["children"]) FindPools(child, file, path, assets, out);
}

std::vector<AuthoredPool> AuthoredPools(engine::Assets& assets) {
    namespace fs = std::filesystem;
    std::vector<AuthoredPool> pools;
    const fs::path dir = fs::path(assets.root()) / "scenes";
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return pools;
    std::vector<fs::path> files;
    for (auto& e : fs::directory_iterator(dir, ec))
        if (e.is_regular_file() && e.path().extension() == ".json") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& f : files) {
        std::vector<std::string> ignored;  // unreadable scenes are reported by the loader itself
        const json j = engine::ReadJsonFile(f.string(), ignored);
        if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array()) continue;
        for (const json& root : j["objects"]) FindPools(root, f.string(), "", assets, pools);
    }
    return pools;
}

// A box collider of a level template in world space, as an axis-aligned box.
struct WorldBox {
    engine::Vec3 min{0.f}, max{0.f};
    std::string path;
};

std::vector<WorldBox> BoxesOn(const engine::GameObject& root, engine::LayerMask layers) {
    std::vector<WorldBox> out;
    for (const engine::BoxCollider* box : root.GetComponentsInChildren<engine::BoxCollider>(true)) {
        const engine::GameObject& go = box->gameObject();
        if (box->isTrigger || !layers.Contains(go.layer())) continue;
        const engine::Mat4& m = go.transform().localToWorldMatrix();
        WorldBox w{engine::Vec3{1e30f}, engine::Vec3{-1e30f}, go.PathFrom(root)};
        for (int k = 0; k < 8; ++k) {
            const engine::Vec3 corner =
                box->center +
                0.5f * box->size * engine::Vec3{k & 1 ? 1.f : -1.f, k & 2 ? 1.f : -1.f, k & 4 ? 1.f : -1.f};
            const engine::Vec3 p = engine::Vec3(m * engine::Vec4(corner, 1.f));
            w.min = glm::min(w.min, p);
            w.max = glm::max(w.max, p);
        }
        out.push_back(std::move(w));
    }
    return out;
}

// Spawn areas: robbers spawn on the floor (the walkable layers of the level's navigation mesh),
// clear of its walls (the obstacle layers); an area that reaches past either places robbers in
// walls or behind them.
void CheckSpawnAreas(const LevelData& level, const LevelRoot& system, float defaultRadius,
                     std::vector<std::string>& problems) {
    const engine::GameObject& root = system.gameObject();
    const auto* surface = root.GetComponent<engine::NavMeshSurface>();
    const engine::LayerMask floorLayers =
        surface ? surface->walkableLayers : engine::Layers::GetMask({"Ground"});
    const engine::LayerMask wallLayers =
        surface ? surface->obstacleLayers : engine::Layers::GetMask({"Walls"});
    const std::vector<WorldBox> floors = BoxesOn(root, floorLayers);
    const std::vector<WorldBox> walls = BoxesOn(root, wallLayers);
    constexpr float kClearance = FlockCore::kSpawnClearance;
    constexpr float kBodyHeight = 1.4f;
    for (size_t i = 0; i < system.spawnPoints.size(); ++i) {
        const LevelSpawnPoint& sp = system.spawnPoints[i];
        const engine::GameObject* point = sp.point.get();
        if (!point) continue;
        const engine::Vec3 c = point->transform().position();
        const float r = sp.radius > 0.f ? sp.radius : defaultRadius;
        const std::string where = "@" + level.name() + ": " + level.SelectedTemplateField() + " \"" +
                                  level.SelectedTemplate().name + "\": spawnPoints[" + std::to_string(i) +
                                  "] (" + point->PathFrom(root) + ", radius " +
                                  std::to_string(r).substr(0, 4) + "): ";
        for (const WorldBox& w : walls) {
            if (w.max.y < c.y || w.min.y > c.y + kBodyHeight) continue;
            const float dx = std::max({w.min.x - c.x, 0.f, c.x - w.max.x});
            const float dz = std::max({w.min.z - c.z, 0.f, c.z - w.max.z});
            if (dx * dx + dz * dz < (r + kClearance) * (r + kClearance))
                problems.push_back(where + "the spawn area crosses the wall " + w.path);
        }
        // The rim and a ring halfway must stand on the floor.
        bool off = false;
        for (int k = 0; k < 32 && !off; ++k) {
            const float a = 2.f * engine::math::kPi * static_cast<float>(k) / 32.f;
            for (const float f : {1.f, 0.5f}) {
                const float x = c.x + f * r * std::cos(a), z = c.z + f * r * std::sin(a);
                const bool onFloor = std::any_of(floors.begin(), floors.end(), [&](const WorldBox& w) {
                    return x >= w.min.x && x <= w.max.x && z >= w.min.z && z <= w.max.z &&
                           std::abs(w.max.y - c.y) < 0.5f;
                });
                off = off || !onFloor;
            }
        }
        if (off) problems.push_back(where + "the spawn area leaves the floor of the navigation mesh");
    }
}

// Each level's robbers against every authored pool; a level that would spawn nobody.
void CheckLevelsAgainstPools(engine::Assets& assets, std::vector<std::string>& problems) {
    const std::vector<AuthoredPool> pools = AuthoredPools(assets);
    for (const LevelData* level : assets.All<LevelData>()) {
        const engine::GameObject* proto = level->SelectedTemplate().prototype;
        const LevelRoot* system = proto ? proto->GetComponent<LevelRoot>() : nullptr;
        if (!system) continue;  // a missing template is reported by the loader
        const int points = static_cast<int>(system->spawnPoints.size());
        const std::string where = "@" + level->name() + ": ";
        if (points == 0) {
            problems.push_back(where + level->SelectedTemplateField() + ": template \"" +
                               level->SelectedTemplate().name +
                               "\" has no spawn points; nobody would be spawned");
            continue;
        }
        if (level->robbersCount < points) {
            problems.push_back(where + "robbersCount: " + std::to_string(level->robbersCount) +
                               " robbers over " + std::to_string(points) +
                               " spawn points gives none per point; nobody would be spawned");
            continue;
        }
        const int needed = FlockCore::RobbersNeeded(level->robbersCount, points);
        if (needed != level->robbersCount)
            problems.push_back(
                where + "robbersCount: " + std::to_string(level->robbersCount) + " robbers over " +
                std::to_string(points) + " spawn points places only " + std::to_string(needed) +
                " (the same number at every point); make it a multiple of " + std::to_string(points));
        CheckSpawnAreas(*level, *system,
                        pools.empty() ? FlockCore::kDefaultSpawnRadius : pools.front().spawnRadius, problems);
        for (const AuthoredPool& pool : pools)
            if (pool.startingCount < needed)
                problems.push_back(
                    pool.where + ": startingCount: " +
                    PoolTooSmallMessage(level->name(), level->robbersCount, points, pool.startingCount));
    }
}

[[maybe_unused]] const bool kRegistered = [] {
    engine::Assets::AddValidator(CheckLevelsAgainstPools);
    return true;
}();

}  // namespace

std::string PoolTooSmallMessage(const std::string& level, int robbersCount, int spawnPoints, int pool) {
    return "level @" + level + " needs " +
           std::to_string(FlockCore::RobbersNeeded(robbersCount, spawnPoints)) + " robbers (robbersCount " +
           std::to_string(robbersCount) + " over " + std::to_string(spawnPoints) +
           " spawn points) but the robber pool holds " + std::to_string(pool);
}

}  // namespace game
