// The crowd's hot paths at 100, 1,000 and 10,000 robbers, side by side in one run:
//   Neighbours+Behaviour/Scan      the plain algorithm: per robber a full scan of the pool's
//                                  transforms, then the crowd's composite behaviour
//   Neighbours+Behaviour/Grid      the same lists from the neighbour grid (one snapshot and
//                                  grid build per step included), then the same behaviour
//   CrowdStep                      a whole crowd step: neighbours, behaviours, moves and one
//                                  physics step of the engine's world
//   PhysicsStep                    the engine's physics step alone, on the same crowd
//   DetourCrowd                    the peer: dtCrowd::update with as many agents on an open
//                                  navigation mesh, all walking
//   BulletPlanar                   Bullet alone: planar capsule bodies pushed every step
// The robbers are the authored robber template, in a packed crowd walking a long straight way.
// Each benchmark reports the time per robber ("per_robber"); the neighbour benchmarks also
// check that the grid's lists equal the plain scan's ("mismatches").
#include <benchmark/benchmark.h>

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>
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

namespace {

using engine::Vec3;

constexpr float kSpacing = 0.8f;       // robbers a step apart, inside the avoidance radius
constexpr float kFrame = 1.f / 60.f;   // the game's frame
constexpr float kPhysicsStep = 0.02f;  // the engine's fixed step
constexpr float kWalkSpeed = 2.5f;     // what a walking robber reaches (units per second)

// Where robber i of n stands: a square block centred on the origin, rows along x.
Vec3 PackedPosition(int i, int n) {
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n))));
    const float half = 0.5f * kSpacing * static_cast<float>(side - 1);
    const float jitter = 0.05f * std::sin(static_cast<float>(i) * 12.9898f);  // not a perfect lattice
    return {static_cast<float>(i % side) * kSpacing - half + jitter, 0.f,
            static_cast<float>(i / side) * kSpacing - half - jitter};
}

void PerRobber(benchmark::State& state, int n) {
    state.counters["per_robber"] = benchmark::Counter(
        static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// ---- Our crowd ----

// One crowd of n robbers of the authored template, walking a long way along +z. Built for one
// size at a time (the crowd lists are one shared asset).
class Crowd {
public:
    static Crowd& Get(int n) {
        if (!current_ || current_->n_ != n) {
            current_.reset();
            current_.reset(new Crowd(n));
        }
        return *current_;
    }
    // Before the asset database goes (the end of main).
    static void Release() { current_.reset(); }

    game::FlockCore& core() { return *core_; }
    engine::PhysicsWorld& physics() { return scene_.GetSystem<engine::PhysicsWorld>(); }
    game::CrowdRuntimeReference& lists() { return *core_->crowdReference; }
    void MakeActive() { scene_.MakeActive(); }
    // A crowd step as the game runs it, then one physics step.
    void Frame() {
        core_->CrowdStep();
        physics().Step(kPhysicsStep);
    }

private:
    explicit Crowd(int n) : n_(n) {
        engine::Time::Reset();
        engine::Time::deltaTime = kFrame;
        engine::Random::InitState(1);
        engine::Assets& assets = engine::Assets::Get();
        assets.SetRoot(std::string(LL_SOURCE_DIR) + "/assets");
        assets.LoadDataAssets();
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

        // Everyone in play, packed, in one group sent far along +z.
        auto& lists = *core_->crowdReference;
        for (int i = 0; i < n; ++i) {
            game::FlockAgent* a = lists.agents[static_cast<size_t>(i)].get();
            a->Spawn(PackedPosition(i, n), engine::Quat{1.f, 0.f, 0.f, 0.f});
            lists.aliveAgents.emplace_back(a);
        }
        std::vector<Vec3> way;
        for (float z = 0.f; z <= 100.f; z += 0.5f) way.push_back({0.f, 0.f, z});  // a long drawn path
        const int g = core_->groupBehaviour->CreateNewGroup(way.back(), 0.5f, lists.aliveAgents, way);
        // Members join one every hundredth of a second; a bench cannot wait 100 s for 10,000.
        for (auto& a : lists.aliveAgents) a->groupIndex = g;
        core_->insideLevel = true;
        for (int i = 0; i < 40; ++i) Frame();  // the crowd gets going
    }

    static inline std::unique_ptr<Crowd> current_;
    int n_;
    engine::Scene scene_;
    game::FlockCore* core_ = nullptr;
};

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

void NeighboursScan(benchmark::State& state, int n) {
    Crowd& crowd = Crowd::Get(n);
    crowd.MakeActive();
    game::FlockCore& core = crowd.core();
    game::FlockContext context;
    double neighbours = 0.0;
    for (auto _ : state) {
        for (auto& a : crowd.lists().aliveAgents) {
            core.GetNearbyAgentsPlain(*a, context);
            benchmark::DoNotOptimize(core.behaviour->CalculateMove(*a, context, core));
            neighbours += context.size();
        }
    }
    state.counters["neighbours"] = neighbours / (static_cast<double>(state.iterations()) * n);
    PerRobber(state, n);
}

void NeighboursGrid(benchmark::State& state, int n) {
    Crowd& crowd = Crowd::Get(n);
    crowd.MakeActive();
    game::FlockCore& core = crowd.core();
    game::FlockContext context;
    double neighbours = 0.0;
    for (auto _ : state) {
        core.BeginStep();
        for (auto& a : crowd.lists().aliveAgents) {
            core.GetNearbyAgents(*a, context);
            benchmark::DoNotOptimize(core.behaviour->CalculateMove(*a, context, core));
            neighbours += context.size();
        }
        core.EndStep();
    }
    state.counters["neighbours"] = neighbours / (static_cast<double>(state.iterations()) * n);
    state.counters["mismatches"] = CountMismatches(crowd);
    PerRobber(state, n);
}

void CrowdStep(benchmark::State& state, int n) {
    Crowd& crowd = Crowd::Get(n);
    crowd.MakeActive();
    for (auto _ : state) crowd.Frame();
    PerRobber(state, n);
}

void PhysicsStep(benchmark::State& state, int n) {
    Crowd& crowd = Crowd::Get(n);
    crowd.MakeActive();
    for (auto _ : state) {
        state.PauseTiming();
        crowd.core().CrowdStep();
        state.ResumeTiming();
        crowd.physics().Step(kPhysicsStep);
    }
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
        for (int i = 0; i < 20; ++i) crowd_->update(kFrame, nullptr);  // paths found, moving
    }
    ~DetourCrowd() {
        dtFreeCrowd(crowd_);
        dtFreeNavMeshQuery(query_);
        dtFreeNavMesh(nav_);
    }
    void Update() { crowd_->update(kFrame, nullptr); }
    int activeAgents() const { return crowd_->getAgentCount(); }
    int failed = 0;

private:
    // A flat open floor around the crowd and the way ahead, built the standard Recast way.
    void BuildNavMesh(int n) {
        const float half = 0.5f * kSpacing * std::ceil(std::sqrt(static_cast<float>(n))) + 10.f;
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

public:
    int polys = 0;
};

void DetourCrowdUpdate(benchmark::State& state, int n) {
    DetourCrowd crowd(n);
    for (auto _ : state) crowd.Update();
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

// "Kind/n" (snprintf: GCC 12 warns falsely on string concatenation at -O3).
std::string Name(const char* kind, int n) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s/%d", kind, n);
    return buf;
}

int main(int argc, char** argv) {
    engine::Log::SetQuiet(true);
    for (int n : {100, 1000, 10000}) {
        using Fn = void (*)(benchmark::State&, int);
        const std::pair<const char*, Fn> kinds[] = {
            {"Neighbours+Behaviour/Scan", NeighboursScan},
            {"Neighbours+Behaviour/Grid", NeighboursGrid},
            {"CrowdStep", CrowdStep},
            {"PhysicsStep", PhysicsStep},
            {"DetourCrowd", DetourCrowdUpdate},
            {"BulletPlanar", BulletPlanar},
        };
        for (const auto& [kind, fn] : kinds)
            benchmark::RegisterBenchmark(Name(kind, n).c_str(), fn, n)->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Crowd::Release();
    return 0;
}
