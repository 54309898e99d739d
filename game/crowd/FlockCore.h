#pragma once
// The crowd manager, one in the scene. On creation it builds a fixed pool of robbers from the
// robber template and hides them. SpawnRobbers places the current level's robbers around the
// level's spawn points, one crowd group per point, and starts the crowd loop: every frame each
// living robber gets a steering move from its neighbours and its group, scaled and limited,
// which the robber turns into a push of its body. When nobody is left alive the level fails
// behind a screen transition.
//
// The crowd step keeps the pool's positions and forwards in compact arrays and indexes them in
// a neighbour grid once per step; the neighbour lists are exactly those of a plain scan of the
// pool (see NeighbourGrid.h), so the crowd moves exactly as the plain algorithm would.
#include <string>
#include <vector>
#include "engine/core/Component.h"
#include "engine/core/Layers.h"
#include "engine/core/SceneEvent.h"
#include "engine/core/Template.h"
#include "game/crowd/CrowdContacts.h"
#include "game/crowd/FlockBehaviour.h"
#include "game/crowd/LossCause.h"
#include "game/crowd/NeighbourGrid.h"

namespace game {

class CrowdRuntimeReference;
class FlockAgent;
class LevelsBank;
class WayToGroupBehaviour;

// Where a crowd step's time went, in seconds, summed over the steps since it was cleared. Only
// measured while FlockCore::profile points at one (benchmarks). The phases are read per robber
// from the steady clock, whose own read cost (measured once, `clockRead`) is taken off every
// interval, so they add up to the step. (The robbers' contacts are the physics step's: see
// PhysicsStepTimes::groups.)
struct CrowdStepTimes {
    double neighbours = 0.0;  // snapshot, grid and the queries
    double behaviours = 0.0;  // CalculateMove and the limit
    double moves = 0.0;       // Move and the write-through
    double step = 0.0;        // the whole crowd step (one pair of reads, its cost taken off)
    double clockRead = 0.0;   // what one read of the steady clock costs, seconds
    int steps = 0;
};

class FlockCore : public engine::Component {
public:
    // Authored.
    CrowdRuntimeReference* crowdReference = nullptr;  // the shared robber lists
    LevelsBank* levelsBank = nullptr;                 // current level data and index
    WayToGroupBehaviour* groupBehaviour = nullptr;    // receives the spawn groups
    engine::TemplateRef agentPrefab;                  // template of one FlockAgent
    // The crowd's steering; groups steer robbers only if groupBehaviour is this behaviour or
    // one of its members.
    FlockBehaviour* behaviour = nullptr;
    engine::Ref<engine::GameObject> targetTransform;  // centre for AddAgent
    static constexpr int kDefaultStartingCount = 5;
    int startingCount = kDefaultStartingCount;  // robbers in the pool, >= 0
    static constexpr float kDefaultSpawnRadius = 5.f;
    float spawnRadius = kDefaultSpawnRadius;  // world units, 0..30 (a spawn point may set its own)
    // A robber spawns only where a ray from above meets one of spawnFloorLayers first, with no
    // collider of spawnWallLayers within kSpawnClearance; Nothing: anywhere in the area.
    engine::LayerMask spawnFloorLayers = engine::LayerMask::Nothing();
    engine::LayerMask spawnWallLayers = engine::LayerMask::Nothing();
    static constexpr float kSpawnClearance = 0.35f;  // a robber's radius and a little
    static constexpr int kSpawnTries = 16;           // draws before a robber spawns on the point
    float driveFactor = 10.f;                        // multiplier of every desired move, 1..100
    float maxSpeed = 5.f;                            // longest scaled move, 1..100
    float neighbourRadius = 1.5f;                    // world units, 0..10
    float avoidanceRadiusMuliplier = 0.5f;           // avoidance distance / neighbourRadius, 0..10
    engine::SceneEvent onAllRobbersDead;             // raised when the level is failed
    // The banner of the failing transition, by how the last robber was lost.
    std::string caughtBanner = "Caught!";
    std::string laserBanner = "Zapped!";
    std::string carBanner = "Run over!";
    std::string lostBanner = "Busted!";  // any other loss
    engine::SceneEvent onRobberLost;     // a robber died or was caught (the camera shakes)
    engine::SceneEvent onCrowdLost;      // the last robber is gone, before the transition
    // From this many robbers in play every robber draws its low-detail meshes (a crowd that
    // large is seen small); 0 = never.
    int lowDetailCrowd = 200;

    // Derived on creation (and by RecomputeSquares after a change of the settings).
    float squareMaxSpeed = 0.f;
    float squareNeighbourRadius = 0.f;
    float squareAvoidanceRadius = 0.f;
    // The neighbour list, reused for every robber and every frame.
    FlockContext currentAgentContext;
    bool insideLevel = false;  // the crowd loop runs only while true
    // Off: the crowd step scans the whole pool per robber (the reference the grid must match).
    bool useNeighbourGrid = true;
    const CrowdContacts& contacts() const { return contacts_; }
    CrowdStepTimes* profile = nullptr;  // when set, each crowd step adds its phases' times here

    float SquareAvoidanceRadius() const { return squareAvoidanceRadius; }
    void RecomputeSquares();

    // Spawns the current level's robbers and starts the crowd loop (scene wiring, after the
    // level's Init).
    void SpawnRobbers();
    // Resets the pool and the groups and stops the crowd loop, before a level is spawned.
    void InitAll();
    void UnselectingAll();
    // A robber of this crowd died or was caught (FlockAgent calls this).
    void RobberLost();
    // Adds one robber to the pool at targetTransform, outside the level flow (authoring aid).
    void AddAgent();

    // One crowd step (what Update runs while insideLevel).
    void CrowdStep();
    // A scaled move limited to maxSpeed (a move of exactly maxSpeed passes unchanged); a
    // non-finite move becomes zero.
    engine::Vec3 LimitMove(const engine::Vec3& move) const;
    // The robbers of the pool, other than agent, strictly within the neighbour radius, in pool
    // order. Fast path: the grid of the current step.
    void GetNearbyAgents(const FlockAgent& agent, FlockContext& neighbours);
    // The same list from a full scan of the pool (reference for tests and benchmarks).
    void GetNearbyAgentsPlain(const FlockAgent& agent, FlockContext& neighbours);
    // Snapshots the pool's positions and forwards and indexes them, so that GetNearbyAgents
    // answers from the grid until EndStep (the crowd step does this itself; outside a step
    // each GetNearbyAgents takes its own snapshot).
    void BeginStep();
    void EndStep() { inStep_ = false; }
    // t.position() and t.forward(), bit for bit, without rebuilding the world matrix of a root
    // transform that has moved (the crowd step reads every robber right after physics moved it,
    // and again after it turned): its world rotation is its local one, and the matrix product
    // only adds zeros to its position.
    static void ReadPose(const engine::Transform& t, engine::Vec3& position, engine::Vec3& forward);

    // The robbers a level needs from the pool: n per spawn point, n = robbersCount / points.
    static int RobbersNeeded(int robbersCount, int spawnPoints);
    // The fail banner for the way the last robber was lost.
    const std::string& BannerFor(LossCause cause) const;

    void Awake() override;
    // Makes the crowd's contacts the physics world's solver of the robbers' contact group (see
    // CrowdContacts.h), once robbers exist.
    void FixedUpdate() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    int ProfiledStep();  // the same step, its phases timed; returns the robbers walking
    void ChooseDetail();
    void BuildPool();
    FlockAgent* CreateAgent(const engine::Vec3* position, const engine::Quat* rotation);
    void LevelFailed();
    // Keeps the compact arrays in step with a robber that just moved.
    void WriteThrough(const FlockAgent& agent);
    int PoolIndexOf(const FlockAgent& agent) const;
    static engine::Vec3 SpawnOffset(float radius);
    // A spot of the spawn area round `centre` a robber can stand on (the centre itself when
    // kSpawnTries draws find none).
    engine::Vec3 SpawnSpot(const engine::Vec3& centre, float radius) const;
    bool StandsOnFloor(const engine::Vec3& spot) const;

    std::vector<FlockAgent*> poolAgents_;  // raw view of crowdReference->agents for this step
    std::vector<engine::Vec3> poolPositions_;
    std::vector<engine::Vec3> poolForwards_;
    NeighbourGrid grid_;
    bool inStep_ = false;
    CrowdContacts contacts_;
    int contactsGroup_ = 0;  // the contact group contacts_ solves in the physics world, 0: none
    void ReleaseContacts();
    bool lowDetail_ = false;  // what the pool's robbers were last told
    // The plain query's own arrays (only the neighbours' entries are filled).
    std::vector<FlockAgent*> plainAgents_;
    std::vector<engine::Vec3> plainPositions_;
    std::vector<engine::Vec3> plainForwards_;
};

}  // namespace game
