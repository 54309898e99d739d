// The guards' vision in a walled room: the cone mesh built every frame (a fan of ray casts
// with edge refinement) and the robber search run at each refresh, for 1, 10 and 50 guards.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "game/crowd/CrowdRuntimeReference.h"
#include "game/crowd/FlockAgent.h"
#include "game/guards/FieldOfViewDistBase.h"

namespace {

using engine::Vec3;

// Times the two halves of a guard's sight on their own, apart from the rest of the game frame.
// Room builds a seeded scene of walls, robbers and guards and steps it once. Each benchmark then
// calls one method on every cone in turn, with no scene step in between, so the layout stays as
// the constructor left it. One iteration covers all the guards of the case, and the item count and
// the averages bring the result back to a single cone.
constexpr int kRobbers = 50;
constexpr float kRoom = 20.f;  // half size of the room

// A 40 x 40 room with a grid of wall pieces, robbers scattered over it and `guards` cones
// (radius 5, 70 degrees, one ray per degree, as the cop template has them).
struct Room {
    // The fixed seed and the order of the random draws decide the layout. Robbers are placed
    // before guards, so a changed kRobbers also moves every guard and makes results hard to
    // compare with earlier runs.
    explicit Room(int guards) {
        engine::Log::SetQuiet(true);
        engine::Time::Reset();
        engine::Random::InitState(11);
        scene = std::make_unique<engine::Scene>();
        const int walls = engine::Layers::NameToLayer("Walls");
        auto box = [&](const Vec3& c, const Vec3& size) {
            engine::GameObject& g = scene->CreateGameObject("Wall");
            g.SetLayer(walls);
            g.transform().SetPosition(c);
            g.AddComponent<engine::BoxCollider>()->size = size;
        };
        for (float s : {-1.f, 1.f}) {
            box(Vec3{0.f, 0.75f, s * kRoom}, Vec3{2.f * kRoom, 1.5f, 0.5f});
            box(Vec3{s * kRoom, 0.75f, 0.f}, Vec3{0.5f, 1.5f, 2.f * kRoom});
        }
        // 49 pieces, 5.5 apart, from -16.5 to 16.5 on both axes. Neighbours alternate between
        // lying along x and along z. An odd negative sum gives -1, which still counts as true, so
        // the pattern holds across zero.
        for (int x = -3; x <= 3; ++x)
            for (int z = -3; z <= 3; ++z)
                box(Vec3{x * 5.5f, 0.75f, z * 5.5f},
                    (x + z) % 2 ? Vec3{3.f, 1.5f, 0.5f} : Vec3{0.5f, 1.5f, 3.f});
        // Stays within -19 to 19, clear of the outer walls, whose inner faces are at 19.75.
        auto anywhere = [] {
            return Vec3{engine::Random::Range(-kRoom + 1.f, kRoom - 1.f), 0.f,
                        engine::Random::Range(-kRoom + 1.f, kRoom - 1.f)};
        };
        for (int i = 0; i < kRobbers; ++i) {
            engine::GameObject& g = scene->CreateGameObject("Robber");
            g.transform().SetPosition(anywhere());
            auto* agent = g.AddComponent<game::FlockAgent>();
            crowd.agents.emplace_back(agent);
            crowd.aliveAgents.emplace_back(agent);
        }
        for (int i = 0; i < guards; ++i) {
            engine::GameObject& g = scene->CreateGameObject("Vision");
            g.transform().SetPosition(anywhere() + Vec3{0.f, 0.05f, 0.f});
            g.transform().SetEulerAngles(Vec3{0.f, engine::Random::Range(0.f, 360.f), 0.f});
            auto* fov = g.AddComponent<game::FieldOfViewDistBase>();
            fov->viewMeshFilter = g.AddComponent<engine::MeshFilter>();
            fov->meshRenderer = g.AddComponent<engine::MeshRenderer>();
            // The cone keeps the address of this Room's own crowd, so a Room has to stay where it
            // was built.
            fov->crowdRuntimeReference = &crowd;
            fov->viewRadius = 5.f;
            fov->viewAngle = 70.f;
            fov->obstacleMask = engine::LayerMask::Of(walls);
            fov->meshResolution = 1.f;
            fov->edgeResolveIterations = 6;
            fov->edgeDstThreshold = 0.5f;
            fov->refreshRate = 1e9f;  // searched by the benchmark only
            cones.push_back(fov);
        }
        scene->Step(1.f / 60.f);  // first frame: the cone meshes are made
    }

    // Declared before the scene so that it is destroyed after it: the guards in the scene point at
    // this crowd.
    game::CrowdRuntimeReference crowd;
    std::unique_ptr<engine::Scene> scene;
    // Not owned; the scene owns the components.
    std::vector<game::FieldOfViewDistBase*> cones;
};

void BM_ConeBuild(benchmark::State& state) {
    Room room(static_cast<int>(state.range(0)));
    int64_t vertices = 0;
    for (auto _ : state)
        for (game::FieldOfViewDistBase* fov : room.cones) {
            fov->DrawFieldOfView();
            vertices += fov->viewMesh->vertexCount();
        }
    state.counters["guards"] = static_cast<double>(room.cones.size());
    // Iterations times guards is the number of cones built: 100 iterations with 10 guards divide
    // the vertex sum by 1000.
    state.counters["vertices/cone"] =
        static_cast<double>(vertices) / static_cast<double>(state.iterations() * room.cones.size());
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(room.cones.size()));
}
BENCHMARK(BM_ConeBuild)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMicrosecond);

// Calls the search directly, since the huge refreshRate keeps it from being driven by the frame.
// The sum of visibleAgents gives the average found per search, which shows whether a case had
// robbers in sight at all.
void BM_VisionSearch(benchmark::State& state) {
    Room room(static_cast<int>(state.range(0)));
    int64_t seen = 0;
    for (auto _ : state)
        for (game::FieldOfViewDistBase* fov : room.cones) {
            fov->FindVisibleTargets();
            seen += static_cast<int64_t>(fov->visibleAgents.size());
        }
    state.counters["guards"] = static_cast<double>(room.cones.size());
    state.counters["seen/search"] =
        static_cast<double>(seen) / static_cast<double>(state.iterations() * room.cones.size());
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(room.cones.size()));
}
BENCHMARK(BM_VisionSearch)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
