/*
 * Checks at validation time that the authored robber pools are large enough for the levels. The
 * validator, registered during static initialisation, walks the object trees of the scene files to
 * collect pools, then works out each level's need from its robber count and the spawn points of
 * its selected template. A level that would spawn nobody is reported once and not held against the
 * pools. PoolTooSmallMessage sits outside the unnamed namespace so that other code can word the
 * same shortage alike.
 */
#include "game/crowd/CrowdChecks.h"

#include <algorithm>
#include <filesystem>
#include <vector>
#include "engine/assets/Assets.h"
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
};

constexpr int kDefaultStartingCount = FlockCore::kDefaultStartingCount;

// Anything but a JSON integer gives the fallback, and that includes 5.0 and "5".
int ReadCount(const json& j, int fallback) {
    return j.is_number_integer() ? j.get<int>() : fallback;
}

// Finds the FlockCore components of an authored object tree (scene roots or template children),
// following template references and their "set" overrides.
void FindPools(const json& obj, const std::string& file, const std::string& parentPath,
               engine::Assets& assets, std::vector<AuthoredPool>& out) {
    if (!obj.is_object()) return;
    const std::string name = obj.value("name", std::string{});
    const std::string path = parentPath.empty() ? name : parentPath + "/" + name;

    // The pools of a referenced template come from its loaded prototype: the count starts as the
    // prototype's own and is then replaced by an override of this object, if there is one.
    if (obj.contains("template") && obj["template"].is_string()) {
        if (const engine::GameObject* proto = assets.Template(obj["template"].get<std::string>())) {
            const json set = obj.value("set", json::object());
            for (const FlockCore* core : proto->GetComponentsInChildren<FlockCore>(true)) {
                const std::string inner = core->gameObject().PathFrom(*proto);
                int count = core->startingCount;
                // An override's key is the path inside the template plus ":FlockCore". For the
                // template's root, where the path is ".", the bare ":FlockCore" is accepted too
                // and, being tried last, wins over ".:FlockCore". With 5 in the prototype and 12
                // under ":FlockCore", the root pool counts 12.
                for (const std::string& key :
                     {inner + ":FlockCore", (inner == "." ? std::string(":FlockCore") : "")})
                    if (!key.empty() && set.contains(key) && set[key].is_object() &&
                        set[key].contains("startingCount"))
                        count = ReadCount(set[key]["startingCount"], count);
                out.push_back(
                    {file + ": " + (inner == "." ? path : path + "/" + inner) + ":FlockCore", count});
            }
        }
    }
    // Independent of the template branch: an object with both a template and its own components
    // adds pools from both. A component without a startingCount takes the default.
    if (obj.contains("components") && obj["components"].is_array())
        for (const json& c : obj["components"])
            if (c.is_object() && c.value("type", std::string{}) == "FlockCore")
                out.push_back({file + ": " + path + ":FlockCore",
                               ReadCount(c.value("startingCount", json(kDefaultStartingCount)),
                                         kDefaultStartingCount)});
    if (obj.contains("children") && obj["children"].is_array())
        for (const json& child : obj["children"]) FindPools(child, file, path, assets, out);
}

std::vector<AuthoredPool> AuthoredPools(engine::Assets& assets) {
    namespace fs = std::filesystem;
    std::vector<AuthoredPool> pools;
    const fs::path dir = fs::path(assets.root()) / "scenes";
    std::error_code ec;
    // Without a scenes folder there are no pools to compare, but the spawn point checks of the
    // levels still run.
    if (!fs::is_directory(dir, ec)) return pools;
    std::vector<fs::path> files;
    for (auto& e : fs::directory_iterator(dir, ec))
        if (e.is_regular_file() && e.path().extension() == ".json") files.push_back(e.path());
    // Directory iteration has no specified order; sorting keeps the problems in the same order
    // from run to run.
    std::sort(files.begin(), files.end());
    for (const fs::path& f : files) {
        std::vector<std::string> ignored;  // unreadable scenes are reported by the loader itself
        const json j = engine::ReadJsonFile(f.string(), ignored);
        if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array()) continue;
        for (const json& root : j["objects"]) FindPools(root, f.string(), "", assets, pools);
    }
    return pools;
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
        // Both cases that spawn nobody leave the loop early, so RobbersNeeded below is called with
        // at least one spawn point and at least one robber for each.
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
        // Ten robbers over 3 spawn points need 9, three at each point. Every pool must hold that
        // many by itself: two pools of 5 are both reported, as their sizes are not added up.
        const int needed = FlockCore::RobbersNeeded(level->robbersCount, points);
        for (const AuthoredPool& pool : pools)
            if (pool.startingCount < needed)
                problems.push_back(
                    pool.where + ": startingCount: " +
                    PoolTooSmallMessage(level->name(), level->robbersCount, points, pool.startingCount));
    }
}

// Initialising this constant is what registers the check; its value is not read, hence
// maybe_unused.
[[maybe_unused]] const bool kRegistered = [] {
    engine::Assets::AddValidator(CheckLevelsAgainstPools);
    return true;
}();

}  // namespace

// Works out the need again from the raw counts, so callers pass the level's robbersCount and not
// the rounded number.
std::string PoolTooSmallMessage(const std::string& level, int robbersCount, int spawnPoints, int pool) {
    return "level @" + level + " needs " +
           std::to_string(FlockCore::RobbersNeeded(robbersCount, spawnPoints)) + " robbers (robbersCount " +
           std::to_string(robbersCount) + " over " + std::to_string(spawnPoints) +
           " spawn points) but the robber pool holds " + std::to_string(pool);
}

}  // namespace game
