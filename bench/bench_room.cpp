// The whole headless game frame in a room built for 1,000, 5,000 and 10,000 robbers:
//   Room/N  the real main scene (input, crowd, physics, triggers, guards, devices, animation,
//           camera, UI) playing a bench room: a hall with a cross wall, its gaps, a sliding door
//           on a pressure slab, a laser, two guards, the key and the safe door with its end room;
//           every spawn point's robbers sent along a
//           way through the cross wall, so the crowd walks, presses and squeezes through gaps
//   Draw/N  what the main camera submits for that frame (culling, sorting, batching; no GL):
//           draw calls, triangles, and triangles per robber on screen
// The room is generated here (not a copy of a shipped level), scaled so that every size has
// the same floor area per robber.
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>
#include <unistd.h>
#include "bench/BenchShared.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "game/crowd/CrowdRuntimeReference.h"
#include "game/crowd/FlockAgent.h"
#include "game/crowd/FlockCore.h"
#include "game/crowd/WayToGroupBehaviour.h"
#include "game/levels/LevelData.h"
#include "game/levels/LevelsBank.h"

namespace bench {
namespace {

using engine::Vec3;
using nlohmann::json;

// Plays a generated level inside the main scene and measures either whole frames or draw list
// builds. MakeRoom writes the level as a JSON tree and keeps the spawn positions. RoomRun
// registers that tree as a template, puts it in the first slot of the shared levels bank,
// instantiates the main scene, steps it until the crowd is there and gives each spawn point's
// share a way to walk. The benchmarks start from that prepared state, and the RoomRun destructor
// puts the bank's own level back for whoever uses it next.
constexpr int kRobbersPerPoint = 500;
constexpr float kAreaPerRobber = 3.6f;  // square metres of floor per robber
constexpr int kRoomWarmup = 90;         // frames after the spawn before the timed ones
constexpr int kRoomSteps = 60;
constexpr int kDrawSteps = 30;

// A null layer leaves the "layer" key out, and solid decides whether the box gets a collider
// besides its mesh.
json Box(const std::string& name, const char* layer, Vec3 pos, Vec3 scale, const char* material, bool solid) {
    json comps = json::array();
    if (solid) comps.push_back({{"type", "BoxCollider"}});
    comps.push_back({{"type", "MeshFilter"}, {"mesh", "Box"}});
    comps.push_back({{"type", "MeshRenderer"}, {"materials", {material}}});
    json o = {{"name", name},
              {"position", {pos.x, pos.y, pos.z}},
              {"scale", {scale.x, scale.y, scale.z}},
              {"components", comps}};
    if (layer) o["layer"] = layer;
    return o;
}

// Turns a floor rectangle into centre and size: x from -3 to 1 becomes centre -1 and width 4. A
// centre height of 0.75 with a height of 1.5 stands the wall on y = 0.
json Wall(const std::string& name, float x0, float x1, float z0, float z1) {
    const Vec3 pos{0.5f * (x0 + x1), 0.75f, 0.5f * (z0 + z1)};
    return Box(name, "Walls", pos, {x1 - x0, 1.5f, z1 - z0}, "@WallMat", true);
}

// The room for n robbers, and where its spawn points and gaps are.
struct Room {
    float side = 0.f;
    std::vector<Vec3> spawns;
    json tree;
};

// For n = 1000 the side is sqrt(7200), about 84.9, so h is about 42.4, with 2 spawn points in 2
// columns and 1 row. For n = 10000 the side is about 268.3, with 20 points in 5 columns and 4
// rows.
Room MakeRoom(int n) {
    Room r;
    r.side = std::sqrt(static_cast<float>(n) * kAreaPerRobber * 2.f);  // the back half holds the crowd
    const float h = 0.5f * r.side;
    const int points = std::max(1, n / kRobbersPerPoint);
    const int cols = std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<float>(points)))));
    const int rows = (points + cols - 1) / cols;
    // Points fill row by row, each in the middle of its cell, and z stays between -h and 0, behind
    // the cross wall. With n = 1000 they land at x = -21.2 and 21.2, both at z = -21.2.
    for (int i = 0; i < points; ++i) {
        const float x = -h + r.side * (static_cast<float>(i % cols) + 0.5f) / static_cast<float>(cols);
        const float z = -h + h * (static_cast<float>(i / cols) + 0.5f) / static_cast<float>(rows);
        r.spawns.push_back({x, 0.f, z});
    }

    json walls = json::array();
    walls.push_back(Wall("Left", -h - 0.5f, -h, -h, h));
    walls.push_back(Wall("Right", h, h + 0.5f, -h, h));
    walls.push_back(Wall("Back", -h - 0.5f, h + 0.5f, -h - 0.5f, -h));
    walls.push_back(Wall("Front", -h - 0.5f, h + 0.5f, h, h + 0.5f));
    // The cross wall at z = 0: a 6 m gap in front of every column of spawn points, the sliding
    // door's 3 m doorway near the left wall.
    std::vector<std::pair<float, float>> gaps;
    // The first cols spawn points are the first row, and there are never fewer points than
    // columns, so this index is valid. Later rows share the same x values and need no gaps of
    // their own.
    for (int c = 0; c < cols; ++c) {
        const float x = r.spawns[static_cast<size_t>(c)].x;
        gaps.push_back({x - 3.f, x + 3.f});
    }
    const float doorX = -h + 4.f;
    // Goes in front because the sweep below needs the gaps in rising x, and the door lies left of
    // the first column at the sizes used here.
    gaps.insert(gaps.begin(), {doorX - 1.5f, doorX + 1.5f});
    float from = -h;
    int k = 0;
    // Sweeps from left to right and builds wall up to each gap, then jumps past it; the max lets
    // overlapping gaps merge. For n = 1000 the pieces run from -42.4 to -39.9, -36.9 to -24.2,
    // -18.2 to 18.2 and, after the loop, 24.2 to 42.4.
    for (const auto& [g0, g1] : gaps) {
        if (g0 > from) walls.push_back(Wall("Cross" + std::to_string(k++), from, g0, -0.25f, 0.25f));
        from = std::max(from, g1);
    }
    if (from < h) walls.push_back(Wall("Cross" + std::to_string(k++), from, h, -0.25f, 0.25f));

    json spawnPoints = json::array();
    json spawnList = json::array();
    // The list refers to the points by path, so the names here and the "SpawnPoints" node in the
    // tree must agree. The order is that of r.spawns, which SendThroughTheWall also follows.
    for (size_t i = 0; i < r.spawns.size(); ++i) {
        const std::string name = "Spawn" + std::to_string(i);
        spawnPoints.push_back({{"name", name}, {"position", {r.spawns[i].x, 0.f, r.spawns[i].z}}});
        spawnList.push_back({{"point", "SpawnPoints/" + name}});
    }
    json devices = json::array();
    devices.push_back({{"template", "sliding_door"}, {"name", "Door"}, {"position", {doorX, 0.f, 0.f}}});
    // The slab lies 4 m in front of the door, on the crowd's side. Its target path depends on the
    // "Devices" node and the name "Door". The extra braces make each handler an array holding one
    // call object.
    devices.push_back(
        {{"template", "slab"},
         {"name", "Slab"},
         {"position", {doorX, 0.f, -4.f}},
         {"set",
          {{"SlabModule",
            {{"onActivated", {{{"target", "Devices/Door:SlidingDoor"}, {"call", "ADD_POWER"}}}},
             {"onDeactivated", {{{"target", "Devices/Door:SlidingDoor"}, {"call", "REMOVE_POWER"}}}}}}}}});
    devices.push_back({{"template", "laser"}, {"name", "Laser"}, {"position", {h - 4.f, 0.f, 0.5f * h}}});
    json cops = json::array();
    cops.push_back({{"template", "cop"},
                    {"name", "Cop1"},
                    {"position", {-0.5f * h, 0.f, 0.8f * h}},
                    {"rotation", {0, 180, 0}}});
    cops.push_back({{"template", "cop"},
                    {"name", "Cop2"},
                    {"position", {0.5f * h, 0.f, 0.8f * h}},
                    {"rotation", {0, 180, 0}}});

    // The way out: the key on the far side, the safe door and its end room in the front wall.
    json exit = json::array();
    exit.push_back({{"template", "key"}, {"name", "Key"}, {"position", {0.f, 0.f, 0.6f * h}}});
    // Both handlers target the LevelSystem, which sits on the root of the tree. The end room below
    // takes the same position as this door, so the two have to move together.
    exit.push_back(
        {{"template", "safe_door"},
         {"name", "SafeDoor"},
         {"position", {0.f, 0.f, h - 1.f}},
         {"set",
          {{"SafeDoor",
            {{"onUnlockStarted", {{{"target", ".:LevelSystem"}, {"call", "StartSafeDoorUnlocking"}}}},
             {"onOpened", {{{"target", ".:LevelSystem"}, {"call", "SafeDoorOpened"}}}}}}}}});
    exit.push_back({{"template", "end_room"}, {"name", "EndLevelRoom"}, {"position", {0.f, 0.f, h - 1.f}}});

    // The child names are part of the paths used above, so renaming "Devices" or "SpawnPoints"
    // breaks those references. The hall is 0.5 thick and centred at -0.25, which puts its top at y
    // = 0, where the spawn points are.
    r.tree = {{"name", "BenchRoom"},
              {"components",
               {{{"type", "LevelSystem"},
                 {"spawnPoints", spawnList},
                 {"onLevelInitialized", {{{"target", "@LevelInitialized:Event"}, {"call", "Invoke"}}}},
                 {"crowdRuntimeReference", "@CrowdRuntime"},
                 {"wayToGroupBehaviour", "@CrowdGroups"}},
                {{"type", "NavMeshSurface"},
                 {"walkableLayers", {"Ground"}},
                 {"obstacleLayers", {"Walls"}},
                 {"collectObjects", "Children"},
                 {"agentRadius", 0.4}}}},
              {"children",
               {{{"name", "Floor"},
                 {"children",
                  {Box("Hall", "Ground", {0.f, -0.25f, 0.f}, {r.side, 0.5f, r.side}, "@GroundMat", true)}}},
                {{"name", "Walls"}, {"children", walls}},
                {{"name", "Devices"}, {"children", devices}},
                {{"name", "Cops"}, {"children", cops}},
                {{"name", "Exit"}, {"children", exit}},
                {{"name", "SpawnPoints"}, {"children", spawnPoints}}}}};
    return r;
}

// The main scene playing the bench room with n robbers, its crowd sent through the cross wall.
class RoomRun {
public:
    explicit RoomRun(int n) : n_(n) {
        engine::Assets& assets = engine::Assets::Get();
        // The process id keeps benchmarks running side by side out of each other's saved data.
        // Within one process the path is the same for every run, so two RoomRuns must not be alive
        // at once.
        dataDir_ = std::filesystem::temp_directory_path() / ("lootloop-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dataDir_);
        engine::Platform::SetDataDir(dataDir_.string());
        engine::Prefs::Load();
        engine::Prefs::SetInt("CurrentLevelID", 0);
        engine::Random::InitState(1);
        engine::Time::Reset();
        engine::Platform::ResetRequests();

        room_ = MakeRoom(n);
        const std::string name = "bench_room_" + std::to_string(n);
        // Templates outlive a run, so a second run of the same size reuses the first one's. That
        // works because MakeRoom depends on n alone; room_ is still rebuilt for its spawn
        // positions.
        if (!assets.Template(name)) assets.AddTemplateJson(name, room_.tree, "bench/bench_room.cpp");
        const std::string levelName = "BenchRoom" + std::to_string(n);
        auto* level = assets.Get<game::LevelData>(levelName);
        if (!level)
            level = dynamic_cast<game::LevelData*>(assets.AddAssetJson(
                {{"type", "LevelData"}, {"name", levelName}, {"levelPrefab", name}, {"robbersCount", n}},
                "bench/bench_room.cpp"));
        bank_ = assets.Get<game::LevelsBank>("LevelsBank");
        if (!level || !bank_ || bank_->chapters.empty() || bank_->chapters[0].subLevels.empty())
            Fail("level");
        // The bank is shared by the whole process, so the original level is kept before the slot
        // is overwritten. The emptiness checks above make the indexing valid.
        savedLevel_ = bank_->chapters[0].subLevels[0];
        bank_->chapters[0].subLevels[0] = level;

        // The main scene as shipped, with a pool as large as the room needs.
        std::vector<std::string> problems;
        json scene = engine::ReadJsonFile(assets.root() + "/scenes/game.json", problems);
        if (!scene.is_object()) Fail("scenes/game.json");
        for (json& o : scene["objects"])
            if (o.contains("components"))
                for (json& c : o["components"])
                    if (c.value("type", "") == "FlockCore") {
                        c["startingCount"] = n;
                        // 500 * 3.6 * 0.25 is 450, its root about 21.2, and times 1.1 about 23.3,
                        // below the cap of 30. It does not grow with n, because larger rooms get
                        // more points rather than fuller ones.
                        c["spawnRadius"] =
                            std::min(30.f, 1.1f * std::sqrt(kRobbersPerPoint * kAreaPerRobber * 0.25f));
                    }
        const std::string sceneName = "bench_game_" + std::to_string(n);
        const engine::GameObject* proto = assets.Template(sceneName);
        // If the template is already registered, the edited JSON above goes unused, so those edits
        // may depend on nothing but n.
        if (!proto)
            proto = assets.AddTemplateJson(sceneName, {{"name", "__scene__"}, {"children", scene["objects"]}},
                                           "bench/bench_room.cpp");
        if (!proto) Fail("the main scene");
        scene_ = std::make_unique<engine::Scene>();
        scene_->GetSystem<engine::InputSystem>();
        scene_->GetSystem<engine::AnimationSystem>();
        scene_->InstantiateRoots(*proto);

        core_ = scene_->FindObjectOfType<game::FlockCore>();
        if (!core_) Fail("FlockCore");
        // Spawning takes several frames, so this steps until the expected count is alive, for at
        // most 600 frames. A partial crowd is accepted after that and only an empty one aborts.
        // The ways come afterwards because they are dealt out over the alive list.
        for (int i = 0; i < 600 && static_cast<int>(alive().size()) < SpawnedCount(); ++i) Frame();
        if (alive().empty()) Fail("the spawn");
        SendThroughTheWall();
        for (int i = 0; i < kRoomWarmup; ++i) Frame();
    }
    ~RoomRun() {
        // The scene goes first, while the level and the data directory it was running on still
        // exist. The error code overload keeps a failed removal from throwing out of the
        // destructor.
        scene_.reset();
        if (bank_) bank_->chapters[0].subLevels[0] = savedLevel_;
        std::error_code ec;
        std::filesystem::remove_all(dataDir_, ec);
    }

    void Frame() { scene_->Step(kFrame); }
    engine::Scene& scene() { return *scene_; }
    // A live list, not a snapshot: its size can change with every Frame().
    std::vector<engine::Ref<game::FlockAgent>>& alive() { return core_->crowdReference->aliveAgents; }
    // Integer division drops the remainder that cannot be shared evenly: 1001 robbers over 2
    // points give 1000. Without this the wait for the spawn could run to its limit.
    int SpawnedCount() const {
        return n_ / static_cast<int>(room_.spawns.size()) * static_cast<int>(room_.spawns.size());
    }

private:
    // Aborts instead of skipping the case, after printing the problems the assets have collected.
    // No destructor runs, so the data directory stays behind.
    [[noreturn]] static void Fail(const char* what) {
        std::fprintf(stderr, "bench_room: %s does not load\n", what);
        for (const std::string& p : engine::Assets::Get().problems())
            std::fprintf(stderr, "  %s\n", p.c_str());
        std::abort();
    }

    // Each spawn point's robbers follow a drawn way straight ahead, through the cross wall.
    void SendThroughTheWall() {
        game::WayToGroupBehaviour* groups = core_->groupBehaviour;
        // An equal share per point, cut from the alive list in order. The shares match the points
        // only while that list holds the robbers point by point; a remainder keeps the group it
        // had.
        const size_t per = alive().size() / room_.spawns.size();
        for (size_t s = 0; s < room_.spawns.size(); ++s) {
            const Vec3 c = room_.spawns[s];
            std::vector<Vec3> way;
            // Starts on the spawn point, whose z is negative, so the way is never empty and
            // way.back() is valid. Keeping x fixed leads it through the middle of that column's
            // gap. For n = 1000 it runs from z = -21.2 to about 33.8 in 111 points.
            for (float z = c.z; z <= 0.4f * room_.side; z += 0.5f) way.push_back({c.x, 0.f, z});
            const int g = groups->CreateNewGroup(way.back(), 1.f, {}, way);
            for (size_t i = s * per; i < (s + 1) * per && i < alive().size(); ++i)
                if (auto* a = alive()[i].get()) a->groupIndex = g;
        }
    }

    int n_;
    Room room_;
    std::filesystem::path dataDir_;
    game::LevelsBank* bank_ = nullptr;
    game::LevelData* savedLevel_ = nullptr;
    std::unique_ptr<engine::Scene> scene_;
    game::FlockCore* core_ = nullptr;
};

// Building the run, with its spawn and warm-up, happens before the timed loop and is not measured.
void RoomFrame(benchmark::State& state, int n) {
    RoomRun run(n);
    auto& physics = run.scene().GetSystem<engine::PhysicsWorld>();
    // Clears what the spawn and warm-up frames added, so the totals divided below cover the timed
    // frames only.
    physics.ResetStepTimes();
    const size_t before = run.alive().size();
    for (auto _ : state) run.Frame();
    const engine::PhysicsStepTimes& p = physics.stepTimes();
    const double frames = static_cast<double>(state.iterations());
    state.counters["robbers"] = static_cast<double>(before);
    // Robbers that left the alive list during the timed frames. A high number means the later
    // frames had less work than the first.
    state.counters["lost"] = static_cast<double>(before - run.alive().size());
    // Totals in seconds become milliseconds per frame: 0.3 s over 60 frames is 5 ms.
    state.counters["bullet_ms"] = p.bullet * 1e3 / frames;
    state.counters["wrapper_ms"] = p.wrapper * 1e3 / frames;
}

// Counts per item rather than per batch, three indices to a triangle, so merging items into
// batches does not change the result.
int Triangles(const engine::DrawList& list) {
    size_t t = 0;
    for (const engine::DrawItem& item : list.items())
        if (item.mesh) t += item.mesh->triangles(item.subMesh).size() / 3;
    return static_cast<int>(t);
}

// The scene is not stepped inside the loop, so each iteration builds the list for the same frozen
// frame, into the same DrawList object.
void DrawSubmission(benchmark::State& state, int n) {
    RoomRun run(n);
    engine::Camera* cam = engine::Camera::main();
    if (!cam) {
        state.SkipWithError("no main camera");
        return;
    }
    auto& renderer = run.scene().GetSystem<engine::Renderer>();
    engine::DrawList list;
    for (auto _ : state) {
        renderer.BuildDrawList(*cam, list);
        benchmark::DoNotOptimize(list.batches().size());
    }
    // Both values have to be read now, because the second build below reuses the list.
    const int all = Triangles(list);
    const int batches = static_cast<int>(list.batches().size());
    // Robbers on screen, and the triangles the frame holds without them.
    const engine::CameraView view = cam->MakeView();
    int onScreen = 0;
    for (auto& r : run.alive())
        if (game::FlockAgent* a = r.get();
            a && view.SphereVisible(a->transform().position() + Vec3{0.f, 0.8f, 0.f}, 1.f))
            ++onScreen;
    // Hides the robbers so that a second build holds just the rest of the frame. They are not
    // switched back on, since the scene ends with this function.
    for (auto& r : run.alive())
        if (game::FlockAgent* a = r.get())
            for (auto& rend : a->aliveRenderers)
                if (rend) rend->SetEnabled(false);
    renderer.BuildDrawList(*cam, list);
    const int without = Triangles(list);
    state.counters["draw_calls"] = batches;
    state.counters["draw_calls_no_robbers"] = static_cast<double>(list.batches().size());
    state.counters["triangles"] = all;
    state.counters["on_screen"] = onScreen;
    // The difference between the two builds, spread over the robbers in view: 500000 against 20000
    // triangles with 400 on screen gives 1200 each. With nobody in view it reports 0 instead of
    // dividing by zero.
    state.counters["tri_per_robber"] = onScreen > 0 ? static_cast<double>(all - without) / onScreen : 0.0;
}

}  // namespace

// Both benchmarks of a size build their own RoomRun but share the templates and the level
// registered under that size.
void RegisterRoomBenchmarks() {
    for (int n : {1000, 5000, 10000}) {
        Register("Room", RoomFrame, n, kRoomSteps);
        Register("Draw", DrawSubmission, n, kDrawSteps);
    }
}

}  // namespace bench
