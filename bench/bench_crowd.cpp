// The crowd's hot paths at 100, 1,000 and 10,000 robbers, each case on a crowd of its own:
//   Neighbours+Behaviour/Scan|Grid  the neighbour lists (plain scan of the pool, or the grid with
//                                   its snapshot and build) and the composite behaviour, on a
//                                   packed crowd; the grid case counts lists that differ
//   CrowdStep/Packed                a whole crowd step (robber contacts, one physics step,
//                                   neighbours, behaviours, moves) on a crowd pushing into its goal
//   CrowdStep/Settled               the same crowd once it has come to rest in its goal
//   CrowdStep/Walking               lanes of robbers walking a long way (the walked speed shows)
//   CrowdPhases/Packed|Walking      the same steps with their phases timed, as counters in ns per
//                                   robber: contacts, neighbours, behaviours, moves, bullet, wrapper.
//                                   The crowd step's phases are read per robber from the steady
//                                   clock (a vDSO read of tens of ns; the thread's processor clock
//                                   is a system call costing as much as a robber's whole query),
//                                   and the clock's own read cost, measured once (clock_read_ns),
//                                   is taken off every interval; the physics step (its robber
//                                   contacts, Bullet, our wrapper) reads the processor clock a
//                                   few times per step. phases_sum_ns adds them up: it should
//                                   come within a few per cent of per_robber,
//                                   the benchmark's own time for the whole frame (the rest is the
//                                   loop around the phases: detail choice, footsteps, the bench).
//   DetourCrowd                     the reference: dtCrowd::update, as many agents, open mesh
//   BulletPlanar                    the reference: Bullet alone, planar capsule bodies pushed
// `make bench` turns the figures into ratios against the references of the same run.
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>
#include <btBulletDynamicsCommon.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>
#include "bench/BenchShared.h"
#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "game/crowd/CrowdRuntimeReference.h"
#include "game/crowd/FlockAgent.h"
#include "game/crowd/FlockCore.h"
#include "game/crowd/WayToGroupBehaviour.h"

namespace bench {
namespace {

using engine::Vec3;

int StepsFor(int n) {
    return n <= 100 ? 200 : n <= 1000 ? 100 : 30;
}

enum class Layout {
    Packed,   // one block, its goal at the block's centre: everyone pushes inwards
    Walking,  // one lane per column of the block, each a 100 m way along +z
};

// A crowd of n robbers of the authored template, in a scene of its own.
class Crowd {
public:
    Crowd(int n, Layout layout) : n_(n) {
        engine::Time::Reset();
        engine::Time::deltaTime = kFrame;
        engine::Random::InitState(1);
        engine::Assets& assets = engine::Assets::Get();
        const engine::GameObject* robber = assets.Template("robber");
        if (!robber) {
            engine::Log::Error("bench_crowd: the robber template does not load");
            std::abort();
        }
        scene_.MakeActive();
        engine::GameObject& go = scene_.CreateGameObject("Crowd");
        go.SetActive(false);
        core_ = go.AddComponent<game::FlockCore>();
        core_->crowdReference = assets.Get<game::CrowdRuntimeReference>("CrowdRuntime");
        core_->groupBehaviour = assets.Get<game::WayToGroupBehaviour>("CrowdGroups");
        core_->behaviour = assets.Get<game::FlockBehaviour>("CrowdBehaviour");
        core_->agentPrefab = engine::TemplateRef{"robber", robber};
        core_->startingCount = n;
        go.SetActive(true);
        core_->groupBehaviour->Init();

        auto& lists = *core_->crowdReference;
        for (int i = 0; i < n; ++i) {
            game::FlockAgent* a = lists.agents[static_cast<size_t>(i)].get();
            a->Spawn(PackedPosition(i, n), engine::Quat{1.f, 0.f, 0.f, 0.f});
            lists.aliveAgents.emplace_back(a);
        }
        if (layout == Layout::Packed) {
            // Nobody starts counted inside, so the goal's disc grows as the crowd presses in.
            const int g = core_->groupBehaviour->CreateNewGroup(Vec3{0.f}, 0.5f, {}, {Vec3{0.f}});
            for (auto& a : lists.aliveAgents) a->groupIndex = g;
        } else {
            const int side = BlockSide(n);
            const float start = PackedPosition(0, n).z;
            for (int c = 0; c < side; ++c) {
                const float x = PackedPosition(c, n).x;
                std::vector<Vec3> way;
                for (float z = start; z <= start + 100.f; z += 0.5f) way.push_back({x, 0.f, z});
                const int g = core_->groupBehaviour->CreateNewGroup(way.back(), 0.5f, {}, way);
                // Members join one every hundredth of a second in the game; here all at once.
                for (int i = c; i < n; i += side) lists.aliveAgents[static_cast<size_t>(i)]->groupIndex = g;
            }
        }
        core_->insideLevel = true;
    }

    game::FlockCore& core() { return *core_; }
    engine::PhysicsWorld& physics() { return scene_.GetSystem<engine::PhysicsWorld>(); }
    game::CrowdRuntimeReference& lists() { return *core_->crowdReference; }
    // A fixed step as the game runs it (robber contacts, the physics step), then a crowd step.
    void Frame() {
        core_->FixedUpdate();
        physics().Step(kPhysicsStep);
        core_->CrowdStep();
    }
    void Frames(int k) {
        for (int i = 0; i < k; ++i) Frame();
    }
    // Mean position along the way (z) of the living robbers.
    double MeanZ() {
        double z = 0.0;
        for (auto& a : lists().aliveAgents) z += a->transform().position().z;
        return lists().aliveAgents.empty() ? 0.0 : z / static_cast<double>(lists().aliveAgents.size());
    }
    // Share of the robbers moving faster than 0.1 units per second.
    double MovingShare() {
        int moving = 0;
        for (auto& a : lists().aliveAgents)
            if (engine::math::Magnitude(a->body()->velocity()) > 0.1f) ++moving;
        return n_ > 0 ? static_cast<double>(moving) / n_ : 0.0;
    }

private:
    int n_;
    engine::Scene scene_;
    game::FlockCore* core_ = nullptr;
};

// Frames before the timed steps of each phase.
constexpr int kPackedWarmup = 5;
constexpr int kSettledWarmup = 600;
constexpr int kWalkingWarmup = 60;

int Warmup(const char* phase) {
    const std::string p = phase;
    return p == "Settled" ? kSettledWarmup : p == "Walking" ? kWalkingWarmup : kPackedWarmup;
}

// Grid lists against the plain scan's, for every living robber of the crowd as it stands.
int CountMismatches(Crowd& crowd) {
    game::FlockCore& core = crowd.core();
    game::FlockContext grid, plain;
    int mismatches = 0;
    core.BeginStep();
    for (auto& a : crowd.lists().aliveAgents) {
        core.GetNearbyAgents(*a, grid);
        core.GetNearbyAgentsPlain(*a, plain);
        if (grid.neighbours != plain.neighbours) ++mismatches;
    }
    core.EndStep();
    return mismatches;
}

void Neighbours(benchmark::State& state, int n, bool useGrid) {
    Crowd crowd(n, Layout::Packed);
    crowd.Frames(kPackedWarmup);
    game::FlockCore& core = crowd.core();
    game::FlockContext context;
    double neighbours = 0.0;
    for (auto _ : state) {
        if (useGrid) core.BeginStep();
        for (auto& a : crowd.lists().aliveAgents) {
            if (useGrid)
                core.GetNearbyAgents(*a, context);
            else
                core.GetNearbyAgentsPlain(*a, context);
            benchmark::DoNotOptimize(core.behaviour->CalculateMove(*a, context, core));
            neighbours += static_cast<double>(context.size());
        }
        if (useGrid) core.EndStep();
    }
    state.counters["neighbours"] = neighbours / (static_cast<double>(state.iterations()) * n);
    if (useGrid) state.counters["mismatches"] = CountMismatches(crowd);
    PerRobber(state, n);
}

void CrowdStep(benchmark::State& state, int n, const char* phase) {
    Crowd crowd(n, std::string(phase) == "Walking" ? Layout::Walking : Layout::Packed);
    crowd.Frames(Warmup(phase));
    const double z0 = crowd.MeanZ();
    for (auto _ : state) crowd.Frame();
    const double seconds = static_cast<double>(state.iterations()) * kFrame;
    state.counters["walk_speed"] = (crowd.MeanZ() - z0) / seconds;
    state.counters["moving"] = crowd.MovingShare();
    PerRobber(state, n);
}

void CrowdPhases(benchmark::State& state, int n, const char* phase) {
    Crowd crowd(n, std::string(phase) == "Walking" ? Layout::Walking : Layout::Packed);
    crowd.Frames(Warmup(phase));
    game::CrowdStepTimes times;
    crowd.core().profile = &times;
    crowd.physics().ResetStepTimes();
    for (auto _ : state) crowd.Frame();
    crowd.core().profile = nullptr;
    const engine::PhysicsStepTimes& p = crowd.physics().stepTimes();
    PhaseCounter(state, "contacts_ns", p.groups, p.steps, n);
    PhaseCounter(state, "neighbours_ns", times.neighbours, times.steps, n);
    PhaseCounter(state, "behaviours_ns", times.behaviours, times.steps, n);
    PhaseCounter(state, "moves_ns", times.moves, times.steps, n);
    PhaseCounter(state, "bullet_ns", p.bullet, p.steps, n);
    PhaseCounter(state, "wrapper_ns", p.wrapper, p.steps, n);
    PhaseCounter(state, "crowd_step_ns", times.step, times.steps, n);
    PhaseCounter(state, "phases_sum_ns",
                 p.groups + times.neighbours + times.behaviours + times.moves + p.bullet + p.wrapper,
                 times.steps, n);
    state.counters["clock_read_ns"] = times.clockRead * 1e9;
    PerRobber(state, n);
}

// ---- Detour's crowd on an open navigation mesh ----

class DetourCrowd {
public:
    explicit DetourCrowd(int n) {
        BuildNavMesh(n);
        query_ = dtAllocNavMeshQuery();
        query_->init(nav_, 2048);
        crowd_ = dtAllocCrowd();
        crowd_->init(n, 0.6f, nav_);
        dtCrowdAgentParams params{};  // zero-initialised, as Detour expects
        params.radius = 0.3f;
        params.height = 1.4f;
        params.maxAcceleration = 8.f;
        params.maxSpeed = kWalkSpeed;
        params.collisionQueryRange = 1.5f;  // the crowd's neighbour radius
        params.pathOptimizationRange = 0.3f * 30.f;
        params.separationWeight = 2.f;
        params.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                             DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
        params.obstacleAvoidanceType = 3;
        dtQueryFilter filter;
        const float extents[3] = {2.f, 4.f, 2.f};
        for (int i = 0; i < n; ++i) {
            const Vec3 p = PackedPosition(i, n);
            const float pos[3] = {p.x, 0.f, p.z};
            const int idx = crowd_->addAgent(pos, &params);
            const float target[3] = {p.x, 0.f, p.z + 60.f};
            dtPolyRef ref = 0;
            float nearest[3];
            query_->findNearestPoly(target, extents, &filter, &ref, nearest);
            if (idx >= 0 && ref)
                crowd_->requestMoveTarget(idx, ref, nearest);
            else
                ++failed;
        }
    }
    ~DetourCrowd() {
        dtFreeCrowd(crowd_);
        dtFreeNavMeshQuery(query_);
        dtFreeNavMesh(nav_);
    }
    void Update() { crowd_->update(kFrame, nullptr); }
    int activeAgents() const { return crowd_->getAgentCount(); }
    double MeanZ() const {
        double z = 0.0;
        for (int i = 0; i < crowd_->getAgentCount(); ++i) z += crowd_->getAgent(i)->npos[2];
        return crowd_->getAgentCount() > 0 ? z / crowd_->getAgentCount() : 0.0;
    }
    int failed = 0;
    int polys = 0;

private:
    // A flat open floor around the crowd and the way ahead, built the standard Recast way.
    void BuildNavMesh(int n) {
        const float half = 0.5f * kSpacing * static_cast<float>(BlockSide(n)) + 10.f;
        const float verts[] = {-half, 0.f, -half,        half,  0.f, -half,
                               half,  0.f, half + 100.f, -half, 0.f, half + 100.f};
        const int tris[] = {0, 2, 1, 0, 3, 2};  // facing +y
        rcConfig cfg{};
        cfg.cs = 0.3f;
        cfg.ch = 0.2f;
        cfg.walkableSlopeAngle = 45.f;
        cfg.walkableHeight = static_cast<int>(std::ceil(2.f / cfg.ch));
        cfg.walkableClimb = static_cast<int>(std::floor(0.9f / cfg.ch));
        cfg.walkableRadius = static_cast<int>(std::ceil(0.3f / cfg.cs));
        cfg.maxEdgeLen = static_cast<int>(12.f / cfg.cs);
        cfg.maxSimplificationError = 1.3f;
        cfg.minRegionArea = 8 * 8;
        cfg.mergeRegionArea = 20 * 20;
        cfg.maxVertsPerPoly = 6;
        cfg.detailSampleDist = 6.f * cfg.cs;
        cfg.detailSampleMaxError = 1.f * cfg.ch;
        rcCalcBounds(verts, 4, cfg.bmin, cfg.bmax);
        cfg.bmin[1] -= 1.f;
        cfg.bmax[1] += 1.f;
        rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

        rcContext ctx(false);
        rcHeightfield* hf = rcAllocHeightfield();
        rcCreateHeightfield(&ctx, *hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch);
        unsigned char areas[2] = {0, 0};
        rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts, 4, tris, 2, areas);
        rcRasterizeTriangles(&ctx, verts, 4, tris, areas, 2, *hf, cfg.walkableClimb);
        rcCompactHeightfield* chf = rcAllocCompactHeightfield();
        rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf, *chf);
        rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf);
        rcBuildDistanceField(&ctx, *chf);
        rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea);
        rcContourSet* cset = rcAllocContourSet();
        rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset);
        rcPolyMesh* pm = rcAllocPolyMesh();
        rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pm);
        rcPolyMeshDetail* dm = rcAllocPolyMeshDetail();
        rcBuildPolyMeshDetail(&ctx, *pm, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dm);
        for (int i = 0; i < pm->npolys; ++i) pm->flags[i] = 1;  // the default filter rejects flag 0

        dtNavMeshCreateParams p{};
        p.verts = pm->verts;
        p.vertCount = pm->nverts;
        p.polys = pm->polys;
        p.polyAreas = pm->areas;
        p.polyFlags = pm->flags;
        p.polyCount = pm->npolys;
        p.nvp = pm->nvp;
        p.detailMeshes = dm->meshes;
        p.detailVerts = dm->verts;
        p.detailVertsCount = dm->nverts;
        p.detailTris = dm->tris;
        p.detailTriCount = dm->ntris;
        p.walkableHeight = 2.f;
        p.walkableRadius = 0.3f;
        p.walkableClimb = 0.9f;
        rcVcopy(p.bmin, pm->bmin);
        rcVcopy(p.bmax, pm->bmax);
        p.cs = cfg.cs;
        p.ch = cfg.ch;
        p.buildBvTree = true;
        unsigned char* data = nullptr;
        int size = 0;
        dtCreateNavMeshData(&p, &data, &size);
        nav_ = dtAllocNavMesh();
        nav_->init(data, size, DT_TILE_FREE_DATA);
        polys = pm->npolys;

        rcFreePolyMeshDetail(dm);
        rcFreePolyMesh(pm);
        rcFreeContourSet(cset);
        rcFreeCompactHeightfield(chf);
        rcFreeHeightField(hf);
    }

    dtNavMesh* nav_ = nullptr;
    dtNavMeshQuery* query_ = nullptr;
    dtCrowd* crowd_ = nullptr;
};

void DetourCrowdUpdate(benchmark::State& state, int n) {
    DetourCrowd crowd(n);
    for (int i = 0; i < 20; ++i) crowd.Update();  // paths found, moving
    const double z0 = crowd.MeanZ();
    for (auto _ : state) crowd.Update();
    state.counters["walk_speed"] = (crowd.MeanZ() - z0) / (static_cast<double>(state.iterations()) * kFrame);
    state.counters["agents"] = crowd.activeAgents();
    state.counters["no_target"] = crowd.failed;
    state.counters["polys"] = crowd.polys;
    PerRobber(state, n);
}

// ---- Bullet alone ----

void BulletPlanar(benchmark::State& state, int n) {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    world.setGravity(btVector3(0, 0, 0));
    btCapsuleShape shape(0.3f, 0.8f);  // 1.4 tall, as the robber's collider
    btVector3 inertia(0, 0, 0);
    shape.calculateLocalInertia(1.f, inertia);
    std::vector<std::unique_ptr<btDefaultMotionState>> states;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    for (int i = 0; i < n; ++i) {
        const Vec3 p = PackedPosition(i, n);
        btTransform t;
        t.setIdentity();
        t.setOrigin(btVector3(p.x, 0.7f, p.z));
        states.push_back(std::make_unique<btDefaultMotionState>(t));
        btRigidBody::btRigidBodyConstructionInfo info(1.f, states.back().get(), &shape, inertia);
        info.m_linearDamping = 0.f;
        auto body = std::make_unique<btRigidBody>(info);
        body->setLinearFactor(btVector3(1, 0, 1));   // planar: no vertical motion...
        body->setAngularFactor(btVector3(0, 1, 0));  // ...and turns only about y
        body->setActivationState(DISABLE_DEACTIVATION);
        world.addRigidBody(body.get());
        bodies.push_back(std::move(body));
    }
    // Pushed forwards every step, with drag, like a walking crowd.
    auto push = [&] {
        for (size_t i = 0; i < bodies.size(); ++i) {
            btRigidBody& b = *bodies[i];
            const btVector3 v = b.getLinearVelocity();
            const float side = 0.3f * std::sin(static_cast<float>(i) * 0.37f);
            b.applyCentralForce(btVector3(side, 0.f, 5.f) - 2.f * v);
        }
        world.stepSimulation(kPhysicsStep, 0);
    };
    for (int i = 0; i < 40; ++i) push();
    for (auto _ : state) push();
    state.counters["pairs"] = broadphase.getOverlappingPairCache()->getNumOverlappingPairs();
    for (auto& b : bodies) world.removeRigidBody(b.get());
    PerRobber(state, n);
}

}  // namespace

void RegisterCrowdBenchmarks() {
    for (int n : {100, 1000, 10000}) {
        const int steps = StepsFor(n);
        Register("DetourCrowd", DetourCrowdUpdate, n, steps);
        Register("BulletPlanar", BulletPlanar, n, steps);
        Register(
            "Neighbours+Behaviour/Scan", [](benchmark::State& s, int k) { Neighbours(s, k, false); }, n,
            n >= 10000 ? 2 : steps);
        Register(
            "Neighbours+Behaviour/Grid", [](benchmark::State& s, int k) { Neighbours(s, k, true); }, n,
            steps);
        for (const char* phase : {"Packed", "Settled", "Walking"}) {
            const std::string name = std::string("CrowdStep/") + phase;
            Register(
                name.c_str(), [phase](benchmark::State& s, int k) { CrowdStep(s, k, phase); }, n, steps);
        }
        for (const char* phase : {"Packed", "Walking"}) {
            const std::string name = std::string("CrowdPhases/") + phase;
            Register(
                name.c_str(), [phase](benchmark::State& s, int k) { CrowdPhases(s, k, phase); }, n, steps);
        }
    }
    Register("BulletPlanar", BulletPlanar, 5000, StepsFor(5000));  // the room's reference at 5,000
}

}  // namespace bench

int main(int argc, char** argv) {
    engine::Log::SetQuiet(true);
    engine::Assets& assets = engine::Assets::Get();
    assets.SetRoot(std::string(LL_SOURCE_DIR) + "/assets");
    if (!assets.LoadDataAssets()) {
        std::fprintf(stderr, "bench_crowd: the data assets do not load\n");
        return 1;
    }
    bench::RegisterCrowdBenchmarks();
    bench::RegisterRoomBenchmarks();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
