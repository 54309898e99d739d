/*
 * Owns the robber pool and runs the crowd: Awake builds the pool, SpawnRobbers brings robbers into
 * the level, InitAll puts them back. While `insideLevel` holds, Update takes one step per frame:
 * it snapshots the pool's poses, then for each living robber gathers neighbours, asks the
 * behaviour for a move, limits it, hands it over and writes the new pose back into the snapshot.
 * Robbers report their losses here, and a step that ends with the living list empty starts the
 * level's failure. The lists live in a shared asset that outlasts this object, so OnDestroy has to
 * purge them.
 */
#include "game/crowd/FlockCore.h"

#include "engine/audio/Audio.h"
#include "game/databank/Sfx.h"
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Analytics.h"
#include "game/crowd/CrowdChecks.h"
#include "game/crowd/CrowdRuntimeReference.h"
#include "game/crowd/FlockAgent.h"
#include "game/crowd/WayToGroupBehaviour.h"
#include "game/levels/LevelData.h"
#include "game/levels/LevelRoot.h"
#include "game/levels/LevelsBank.h"
#include "game/ui/UITransition.h"

namespace game {
namespace {

using engine::Vec3;
namespace math = engine::math;

constexpr float kSpawnGroupRadius = 0.5f;

// Compares the raw bits: a NaN position equals itself, which == would deny, and +0 differs from
// -0, which == would miss.
bool SameBits(const Vec3& a, const Vec3& b) {
    return std::memcmp(&a, &b, sizeof(Vec3)) == 0;
}

}  // namespace

// ---- Creation ----

void FlockCore::Awake() {
    const std::string where = "FlockCore on " + gameObject().path();
    // A missing behaviour is reported but the pool is still built, and the crowd step then hands
    // out zero moves. Missing robber lists end the set-up below, before a pool exists.
    if (behaviour)
        behaviour->Init();
    else
        engine::Log::Error(where + ": behaviour: no steering behaviour; robbers will stand still");
    RecomputeSquares();
    if (!crowdReference) {
        engine::Log::Error(where + ": crowdReference: no robber lists; the crowd is off");
        return;
    }
    crowdReference->agents.clear();
    crowdReference->aliveAgents.clear();
    BuildPool();
}

void FlockCore::RecomputeSquares() {
    // Range tests compare squared lengths to save square roots. A neighbour radius of 1.5 with a
    // multiplier of 0.5 gives 2.25 and 0.5625, the square of 0.75. Call this again after changing
    // maxSpeed or a radius, because the step reads the squares.
    squareMaxSpeed = maxSpeed * maxSpeed;
    squareNeighbourRadius = neighbourRadius * neighbourRadius;
    squareAvoidanceRadius = squareNeighbourRadius * avoidanceRadiusMuliplier * avoidanceRadiusMuliplier;
}

void FlockCore::BuildPool() {
    if (!agentPrefab.prototype) {
        if (startingCount > 0)
            engine::Log::Error("FlockCore on " + gameObject().path() +
                               ": agentPrefab: no robber template; the pool is empty");
        return;
    }
    auto& agents = crowdReference->agents;
    agents.reserve(static_cast<size_t>(std::max(startingCount, 0)));
    for (int i = 0; i < startingCount; ++i) {
        FlockAgent* agent = CreateAgent(nullptr, nullptr);
        // The same template would fail for the rest too, so one failure ends the loop.
        if (!agent) return;
        agent->Init(*this);
        agent->gameObject().SetName("Agent_" + std::to_string(i));
        agent->poolIndex = static_cast<int>(agents.size());
        agents.emplace_back(agent);
    }
}

// `rotation` is read only together with `position`: pass both or neither. The copy becomes a child
// of this object, which OnDestroy uses to recognise its robbers. Null means no scene or no
// FlockAgent at the template's root.
FlockAgent* FlockCore::CreateAgent(const Vec3* position, const engine::Quat* rotation) {
    engine::Scene* s = scene();
    if (!s) return nullptr;
    engine::GameObject* go = position
                                 ? s->Instantiate(*agentPrefab.prototype, *position, *rotation, &gameObject())
                                 : s->Instantiate(*agentPrefab.prototype, &gameObject());
    auto* agent = go->GetComponent<FlockAgent>();
    if (!agent) {
        engine::Log::Error("FlockCore on " + gameObject().path() + ": agentPrefab: template \"" +
                           agentPrefab.name + "\" has no FlockAgent at its root");
        s->Destroy(go);
    }
    return agent;
}

void FlockCore::OnDisable() {
    ReleaseContacts();
}

void FlockCore::OnDestroy() {
    ReleaseContacts();
    if (!crowdReference) return;
    // The robbers go with this object: take them out of the shared lists, which outlive the scene.
    auto mine = [this](const engine::Ref<FlockAgent>& r) {
        const FlockAgent* a = r.get();
        // Empty handles go too. The parent test finds robbers made by AddAgent, whose flockCore
        // stays null until an InitAll reaches them.
        return !a || a->flockCore == this || a->gameObject().parent() == &gameObject();
    };
    std::erase_if(crowdReference->agents, mine);
    std::erase_if(crowdReference->aliveAgents, mine);
    std::erase_if(crowdReference->selectedAgents, mine);
}

// ---- Level flow ----

int FlockCore::RobbersNeeded(int robbersCount, int spawnPoints) {
    if (spawnPoints <= 0 || robbersCount <= 0) return 0;
    // The integer division comes first: 10 robbers over 3 points give 3 each, 9 in total, and one
    // is left over. SpawnRobbers rounds in the same way.
    return robbersCount / spawnPoints * spawnPoints;
}

Vec3 FlockCore::SpawnOffset(float radius) {
    // A point of the unit ball pressed flat stays within the radius, and falls near the centre
    // more often than an even spread over the disc would.
    Vec3 offset = engine::Random::InsideUnitSphere();
    offset.y = 0.f;
    return offset * radius;
}

bool FlockCore::StandsOnFloor(const Vec3& spot) const {
    // Without floor layers the whole test is off, the wall clearance included.
    if (spawnFloorLayers == engine::LayerMask::Nothing()) return true;
    constexpr float kProbe = 5.f;  // above the tallest wall
    engine::RaycastHit hit;
    // Walls are in the mask so that the ray stops at a wall's top instead of reaching the floor
    // below it. The ray starts 5 above the spot and ends 5 below.
    const engine::LayerMask seen = spawnFloorLayers | spawnWallLayers;
    if (!engine::Physics::Raycast(spot + Vec3{0.f, kProbe, 0.f}, Vec3{0.f, -1.f, 0.f}, hit, 2.f * kProbe,
                                  seen, engine::QueryTriggerInteraction::Ignore))
        return false;  // off the floor: behind the room's walls, or in the void
    const engine::GameObject* ground = hit.gameObject();
    if (!ground || !spawnFloorLayers.Contains(ground->layer())) return false;  // on a wall top
    if (spawnWallLayers == engine::LayerMask::Nothing()) return true;
    // The sphere hangs one clearance above the floor: with a clearance of 0.3 its centre is at 0.6
    // and it spans 0.3 to 0.9. Wall geometry lower than that does not count.
    const Vec3 body = Vec3{spot.x, hit.point.y + 2.f * kSpawnClearance, spot.z};
    return engine::Physics::OverlapSphere(body, kSpawnClearance, spawnWallLayers,
                                          engine::QueryTriggerInteraction::Ignore)
        .empty();
}

Vec3 FlockCore::SpawnSpot(const Vec3& centre, float radius) const {
    // Tries random spots until one passes. After kSpawnTries misses the centre is used without a
    // test, so a cramped area cannot stop a robber from spawning.
    for (int i = 0; i < kSpawnTries; ++i) {
        const Vec3 spot = centre + SpawnOffset(radius);
        if (StandsOnFloor(spot)) return spot;
    }
    return centre;
}

void FlockCore::SpawnRobbers() {
    const std::string where = "FlockCore on " + gameObject().path() + ": SpawnRobbers";
    if (!crowdReference) return;
    LevelData* level = levelsBank ? levelsBank->GetCurrentLevelData() : nullptr;
    LevelRoot* instance = level ? level->levelInstance.get() : nullptr;
    if (!instance) {
        engine::Log::Error(where + ": no level is loaded (levelsBank's current level has no instance)");
        return;
    }
    auto& alive = crowdReference->aliveAgents;
    if (!alive.empty()) {
        // Spawning over a crowd in play would list robbers twice; start from a clean pool.
        engine::Log::Warning(where + ": the crowd was still in play; resetting it first");
        InitAll();
    }

    const auto& points = instance->spawnPoints;
    const int pointCount = static_cast<int>(points.size());
    // Leftover robbers of an uneven division stay in the pool. A level without spawn points gives
    // 0 here instead of dividing by zero.
    const int perPoint = pointCount > 0 ? std::max(level->robbersCount, 0) / pointCount : 0;
    const auto& pool = crowdReference->agents;
    const int needed = perPoint * pointCount;
    if (needed > static_cast<int>(pool.size()))
        engine::Log::Error(where + ": " +
                           PoolTooSmallMessage(level->name(), level->robbersCount, pointCount,
                                               static_cast<int>(pool.size())) +
                           "; spawning the robbers the pool holds");

    std::vector<engine::Ref<FlockAgent>> members;
    size_t base = 0;
    for (int s = 0; s < pointCount; ++s) {
        const engine::GameObject* point = points[static_cast<size_t>(s)].point.get();
        if (!point) {
            engine::Log::Error(where + ": level @" + level->name() + ": spawnPoints[" + std::to_string(s) +
                               "]: no point; nobody spawns there");
            continue;
        }
        const Vec3 c = point->transform().position();
        // A point may set its own spawn radius; zero or less means the crowd's default.
        const float radius =
            points[static_cast<size_t>(s)].radius > 0.f ? points[static_cast<size_t>(s)].radius : spawnRadius;
        for (int j = 0; j < perPoint && base + static_cast<size_t>(j) < pool.size(); ++j) {
            FlockAgent* robber = pool[base + static_cast<size_t>(j)].get();
            if (!robber) continue;
            const Vec3 spot = SpawnSpot(c, radius);
            const float yaw = engine::Random::Range(0.f, 360.f);
            robber->Spawn(spot, math::Euler(0.f, yaw, 0.f));
            alive.emplace_back(robber);
            members.emplace_back(robber);
        }
        // The spawn centre doubles as the group's one waypoint, because a group's way must not be
        // empty.
        if (groupBehaviour) groupBehaviour->CreateNewGroup(c, kSpawnGroupRadius, members, {c});
        members.clear();
        base = alive.size();
    }
    // Starts the loop in Update. If nobody was spawned, the next step finds the living list empty
    // and fails the level.
    insideLevel = true;
}

const std::string& FlockCore::BannerFor(LossCause cause) const {
    switch (cause) {
        case LossCause::Caught:
            return caughtBanner;
        case LossCause::Laser:
            return laserBanner;
        case LossCause::Car:
            return carBanner;
        default:
            return lostBanner;
    }
}

void FlockCore::InitAll() {
    // Sends the robbers back into hiding and stops the loop, ready for another SpawnRobbers.
    // lastLoss is cleared so that an old cause cannot choose the next fail banner.
    if (!crowdReference) return;
    crowdReference->aliveAgents.clear();
    crowdReference->lastLoss = LossCause::None;
    if (groupBehaviour) groupBehaviour->Init();
    for (auto& a : crowdReference->agents)
        if (a) a->Init(*this);
    insideLevel = false;
}

void FlockCore::UnselectingAll() {
    if (!crowdReference) return;
    for (auto& a : crowdReference->agents)
        if (a) a->Unselected();
}

void FlockCore::AddAgent() {
    if (!crowdReference || !agentPrefab.prototype) {
        engine::Log::Error("FlockCore on " + gameObject().path() +
                           ": AddAgent: no robber lists or robber template");
        return;
    }
    const Vec3 centre = targetTransform ? targetTransform->transform().position() : transform().position();
    const Vec3 position = centre + SpawnOffset(spawnRadius);
    const engine::Quat rotation = math::Euler(0.f, engine::Random::Range(0.f, 360.f), 0.f);
    FlockAgent* agent = CreateAgent(&position, &rotation);
    if (!agent) return;
    auto& agents = crowdReference->agents;
    // The size before the append is the new robber's index, so its name and poolIndex agree with
    // its place. It is not put in aliveAgents, so the crowd step gives it no move.
    agent->gameObject().SetName("Agent_" + std::to_string(agents.size()));
    agent->poolIndex = static_cast<int>(agents.size());
    agents.emplace_back(agent);
}

// ---- The crowd loop ----

void FlockCore::FixedUpdate() {
    // The robbers' contacts are solved inside the physics step, by the solver of their group.
    if (!crowdReference || contactsGroup_ != 0) return;
    // The first robber body with a positive contact group decides which group is claimed. While no
    // body has one, or another crowd's solver holds it, the next physics step tries again.
    for (const auto& a : crowdReference->agents) {
        const engine::Rigidbody* rb = a ? a->body() : nullptr;
        if (!rb || rb->contactGroup <= 0) continue;
        engine::Scene* s = scene();
        if (!s) return;
        auto& world = s->GetSystem<engine::PhysicsWorld>();
        if (world.groupSolver(rb->contactGroup)) return;  // another crowd's: it keeps them
        contactsGroup_ = rb->contactGroup;
        contacts_.Attach(&crowdReference->agents);
        world.SetGroupSolver(contactsGroup_, &contacts_);
        return;
    }
}

void FlockCore::ReleaseContacts() {
    // The world holds a bare pointer to contacts_, so it must be withdrawn before this object
    // goes. A solver that someone else has installed since is left alone. The zero test makes a
    // second call harmless, as when OnDisable comes before OnDestroy.
    if (contactsGroup_ == 0) return;
    if (engine::Scene* s = scene())
        if (auto* world = s->FindSystem<engine::PhysicsWorld>();
            world && world->groupSolver(contactsGroup_) == &contacts_)
            world->SetGroupSolver(contactsGroup_, nullptr);
    contacts_.Attach(nullptr);
    contactsGroup_ = 0;
}

void FlockCore::Update() {
    if (insideLevel && crowdReference) CrowdStep();
}

void FlockCore::ChooseDetail() {
    // With a limit of 100, a crowd of 100 living robbers switches the whole pool to low detail and
    // a loss down to 99 switches it back. The renderers are touched on a change, not per frame.
    const bool low =
        lowDetailCrowd > 0 && static_cast<int>(crowdReference->aliveAgents.size()) >= lowDetailCrowd;
    if (low == lowDetail_) return;
    lowDetail_ = low;
    for (auto& a : crowdReference->agents)
        if (a) a->SetLowDetail(low);
}

void FlockCore::CrowdStep() {
    auto& alive = crowdReference->aliveAgents;
    ChooseDetail();
    int walking = 0;  // robbers going at least half speed: they are heard
    if (profile) {
        walking = ProfiledStep();
    } else {
        // Snapshot of the pool and its neighbour grid.
        BeginStep();
        // A steering move for every living robber, in spawn order.
        for (size_t i = 0; i < alive.size(); ++i) {
            FlockAgent* agent = alive[i].get();
            if (!agent) continue;
            // One context is reused from robber to robber, so a behaviour must not keep a
            // reference to it after CalculateMove returns.
            GetNearbyAgents(*agent, currentAgentContext);
            const Vec3 move = behaviour
                                  ? behaviour->CalculateMove(*agent, currentAgentContext, *this) * driveFactor
                                  : Vec3{0.f};
            const Vec3 limited = LimitMove(move);
            // Half of maxSpeed, squared, is a quarter of its square: at maxSpeed 5 a move counts
            // as walking above 2.5.
            if (math::SqrMagnitude(limited) > 0.25f * squareMaxSpeed) ++walking;
            agent->Move(limited);
            // Later robbers of this loop see this one's new heading, as a plain loop would.
            WriteThrough(*agent);
        }
        EndStep();
    }
    // One walking robber gives 0.38, ten give 0.65, and from 22 on the value stays at 1.
    if (walking > 0)
        engine::Audio::Play(sfx::kFootstep, std::min(1.f, 0.35f + 0.03f * static_cast<float>(walking)));
    // The crowd is lost: fail the level once, behind the transition.
    if (alive.empty()) {
        // Cleared before the listeners run, so that the next Update does not report the same loss
        // again.
        insideLevel = false;
        onCrowdLost.Invoke();
        // The transition may call back after this object is gone; the handle then reads null and
        // nothing happens.
        engine::Ref<FlockCore> self(this);
        if (UITransition* transition = UITransition::Instance())
            transition->StartTransition(
                [self] {
                    if (self) self->LevelFailed();
                },
                BannerFor(crowdReference->lastLoss));
    }
}

namespace {

// The steady clock in seconds. Each read costs tens of nanoseconds (the thread's processor clock
// is a system call, ten times dearer), which is as much as a robber's query: the profiled step
// measures that cost once and takes it off every interval it times.
double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double SteadyReadCost() {
    // The cheapest of a few batches of back-to-back reads: what a read costs when nothing
    // interrupts it.
    constexpr int kBatches = 8, kReads = 64;
    double best = 1.0;
    for (int b = 0; b < kBatches; ++b) {
        const double t0 = SteadySeconds();
        double last = t0;
        for (int i = 0; i < kReads; ++i) last = SteadySeconds();
        // A batch spans 64 intervals from read to read: 1.6 microseconds for the batch means 25
        // nanoseconds a read. The lowest average wins, since an interruption can only lengthen a
        // batch.
        best = std::min(best, (last - t0) / kReads);
    }
    return best;
}

}  // namespace

// The same step as CrowdStep's loop, with its phases timed. One clock read ends each interval
// and starts the next, so every interval holds one read's cost, which is taken off.
int FlockCore::ProfiledStep() {
    // Measured on the first profiled step and kept in the profile. The loop below must stay in
    // line with CrowdStep's, or a profiled run would move the crowd differently.
    if (profile->clockRead <= 0.0) profile->clockRead = SteadyReadCost();
    const double read = profile->clockRead;
    int walking = 0;
    auto& alive = crowdReference->aliveAgents;
    double neighbours = 0.0, behaviours = 0.0, moves = 0.0;
    const double start = SteadySeconds();
    BeginStep();
    double t = SteadySeconds();
    // Taking the snapshot and building the grid count as neighbour work; EndStep is charged to the
    // moves.
    neighbours += t - start - read;
    for (size_t i = 0; i < alive.size(); ++i) {
        FlockAgent* agent = alive[i].get();
        if (!agent) continue;
        GetNearbyAgents(*agent, currentAgentContext);
        const double t1 = SteadySeconds();
        const Vec3 move =
            LimitMove(behaviour ? behaviour->CalculateMove(*agent, currentAgentContext, *this) * driveFactor
                                : Vec3{0.f});
        const double t2 = SteadySeconds();
        if (math::SqrMagnitude(move) > 0.25f * squareMaxSpeed) ++walking;
        agent->Move(move);
        WriteThrough(*agent);
        const double t3 = SteadySeconds();
        // The three intervals meet end to end: t to t1 is the query, t1 to t2 the steering with
        // its limit, t2 to t3 the move and the write-back.
        neighbours += t1 - t - read;
        behaviours += t2 - t1 - read;
        moves += t3 - t2 - read;
        t = t3;
    }
    EndStep();
    const double end = SteadySeconds();
    moves += end - t - read;
    profile->neighbours += neighbours;
    profile->behaviours += behaviours;
    profile->moves += moves;
    profile->step += end - start - read;
    ++profile->steps;
    return walking;
}

Vec3 FlockCore::LimitMove(const Vec3& move) const {
    // A broken behaviour must not poison the physics world.
    if (!std::isfinite(move.x) || !std::isfinite(move.y) || !std::isfinite(move.z)) return Vec3{0.f};
    // The direction is kept and the length cut: with maxSpeed 5, a move of (6, 0, 8), length 10,
    // becomes (3, 0, 4).
    if (math::SqrMagnitude(move) > squareMaxSpeed) return math::Normalized(move) * maxSpeed;
    return move;
}

void FlockCore::RobberLost() {
    onRobberLost.Invoke();
}

void FlockCore::LevelFailed() {
    // Runs from the transition's callback. onAllRobbersDead is raised before the catalogue is
    // tested, so its listeners hear of the failure even when no analytics event can be sent.
    engine::Audio::Play(sfx::kFail);
    onAllRobbersDead.Invoke();
    if (!levelsBank) {
        engine::Log::Error("FlockCore on " + gameObject().path() +
                           ": levelsBank: no catalogue; no fail event sent");
        return;
    }
    engine::Analytics::Progression(engine::ProgressionStatus::Fail,
                                   "Level_Fail_" + std::to_string(levelsBank->CurrentLevelID()), 0);
}

// ---- Neighbours ----

void FlockCore::ReadPose(const engine::Transform& t, Vec3& position, Vec3& forward) {
    // For an object without a parent the local pose is the world pose, which saves the matrix
    // work. Both paths must agree to the bit, because WriteThrough compares positions with
    // SameBits. Non-finite values take the general path.
    if (!t.gameObject().parent()) {
        const Vec3& p = t.localPosition();
        const engine::Quat& q = t.localRotation();
        if (std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) && std::isfinite(q.w) &&
            std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z)) {
            // The matrix product adds zeros to each coordinate: only a -0 changes (to +0).
            position = p + Vec3{0.f};
            forward = q * Vec3{0.f, 0.f, 1.f};
            return;
        }
    }
    position = t.position();
    forward = t.forward();
}

void FlockCore::BeginStep() {
    // A second step inside the first would rebuild the grid under the loop that reads it.
    LL_ASSERT(!inStep_, "crowd step entered twice");
    // Covers the whole pool, the dead and the hidden included, so neighbour lists go by distance
    // alone; a behaviour that cares about a robber's state has to ask NeighbourAgent.
    const auto& agents = crowdReference->agents;
    const size_t n = agents.size();
    poolAgents_.resize(n);
    poolPositions_.resize(n);
    poolForwards_.resize(n);
    const float nan = std::nanf("");
    for (size_t k = 0; k < n; ++k) {
        FlockAgent* a = agents[k].get();
        poolAgents_[k] = a;
        if (a) {
            // Erasing from the list shifts later robbers down, so places are renewed on each
            // snapshot: once index 3 is erased, the robber at 4 becomes 3.
            a->poolIndex = static_cast<int>(k);
            ReadPose(a->transform(), poolPositions_[k], poolForwards_[k]);
        } else {
            // A comparison with NaN is false, so a "closer than the radius" test rejects the empty
            // slot.
            poolPositions_[k] = Vec3{nan};  // never anybody's neighbour
            poolForwards_[k] = Vec3{0.f};
        }
    }
    if (useNeighbourGrid) grid_.Build(poolPositions_.data(), static_cast<int>(n), squareNeighbourRadius);
    inStep_ = true;
}

int FlockCore::PoolIndexOf(const FlockAgent& agent) const {
    // The number alone is not enough: it may be stale or belong to another pool, so the slot must
    // also hold this very robber. -1 means that the robber is not in the snapshot.
    const int k = agent.poolIndex;
    return k >= 0 && static_cast<size_t>(k) < poolAgents_.size() &&
                   poolAgents_[static_cast<size_t>(k)] == &agent
               ? k
               : -1;
}

void FlockCore::WriteThrough(const FlockAgent& agent) {
    const int k = PoolIndexOf(agent);
    if (k < 0) return;
    Vec3 p;
    ReadPose(agent.transform(), p, poolForwards_[static_cast<size_t>(k)]);
    // Move pushes with a force that acts in the next physics step, so the position is often
    // unchanged and the grid can be left alone; the heading is refreshed regardless.
    if (!SameBits(p, poolPositions_[static_cast<size_t>(k)])) {
        // Stored before grid_.Update, which is given just the index and so depends on the array
        // being current.
        poolPositions_[static_cast<size_t>(k)] = p;
        if (useNeighbourGrid) grid_.Update(k);
    }
}

void FlockCore::GetNearbyAgents(const FlockAgent& agent, FlockContext& neighbours) {
    // Inside the crowd step the current snapshot is used; a call from elsewhere takes a fresh one
    // and closes it before returning. The context points into the pool arrays, so read it before
    // the next snapshot replaces them.
    const bool standalone = !inStep_;
    if (standalone) {
        if (!crowdReference) {
            neighbours.neighbours.clear();
            neighbours.sqrDistances.clear();
            return;
        }
        BeginStep();
    }
    const int self = PoolIndexOf(agent);
    neighbours.Bind(poolPositions_.data(), poolForwards_.data(), poolAgents_.data());
    if (self >= 0) {
        neighbours.position = poolPositions_[static_cast<size_t>(self)];
        neighbours.forward = poolForwards_[static_cast<size_t>(self)];
    } else {
        neighbours.position = agent.transform().position();
        neighbours.forward = agent.transform().forward();
    }
    if (useNeighbourGrid)
        grid_.Query(self, neighbours.position, neighbours.neighbours, neighbours.sqrDistances);
    else
        NeighbourGrid::Scan(poolPositions_.data(), static_cast<int>(poolPositions_.size()),
                            squareNeighbourRadius, self, neighbours.position, neighbours.neighbours,
                            neighbours.sqrDistances);
    if (standalone) EndStep();
}

void FlockCore::GetNearbyAgentsPlain(const FlockAgent& agent, FlockContext& neighbours) {
    // Answers the same question by reading live transforms one by one, without snapshot or grid.
    // Its separate arrays keep it from disturbing a step in progress.
    neighbours.neighbours.clear();
    neighbours.sqrDistances.clear();
    if (!crowdReference) return;
    const auto& agents = crowdReference->agents;
    const size_t n = agents.size();
    plainAgents_.resize(n);
    plainPositions_.resize(n);
    plainForwards_.resize(n);
    const Vec3 p = agent.transform().position();
    for (size_t k = 0; k < n; ++k) {
        FlockAgent* r = agents[k].get();
        plainAgents_[k] = r;
        if (!r || r == &agent) continue;
        const Vec3 q = r->transform().position();
        const float d2 = NeighbourDistanceSq(q, p);
        // Strictly less: a robber exactly at the radius is no neighbour. Poses are stored just for
        // the neighbours found; other slots may hold old ones, which the context's indices do not
        // reach.
        if (d2 < squareNeighbourRadius) {
            neighbours.neighbours.push_back(static_cast<int>(k));
            neighbours.sqrDistances.push_back(d2);
            plainPositions_[k] = q;
            plainForwards_[k] = r->transform().forward();
        }
    }
    neighbours.position = p;
    neighbours.forward = agent.transform().forward();
    neighbours.Bind(plainPositions_.data(), plainForwards_.data(), plainAgents_.data());
}

// ---- Registration ----

LL_REGISTER_TYPE(FlockCore, "FlockCore") {
    t.Base<engine::Component>();
    t.Field("crowdReference", &FlockCore::crowdReference, "the shared robber lists");
    t.Field("levelsBank", &FlockCore::levelsBank, "the level catalogue (current level and index)");
    t.Field("groupBehaviour", &FlockCore::groupBehaviour, "the group asset that receives the spawn groups");
    t.Field("agentPrefab", &FlockCore::agentPrefab, "template of one robber (FlockAgent at its root)");
    t.Field("behaviour", &FlockCore::behaviour, "the crowd's steering behaviour");
    t.Field("targetTransform", &FlockCore::targetTransform, "centre for robbers added by AddAgent");
    t.Field("startingCount", &FlockCore::startingCount, "size of the robber pool").Min(0);
    t.Field("spawnRadius", &FlockCore::spawnRadius, "radius of a spawn area, world units").Range(0, 30);
    t.Field("spawnFloorLayers", &FlockCore::spawnFloorLayers, "floor a robber may spawn on (none: anywhere)");
    t.Field("spawnWallLayers", &FlockCore::spawnWallLayers, "walls a spawning robber keeps clear of");
    t.Field("driveFactor", &FlockCore::driveFactor, "multiplier of every desired move").Range(1, 100);
    t.Field("maxSpeed", &FlockCore::maxSpeed, "longest scaled move, units per second squared").Range(1, 100);
    t.Field("neighbourRadius", &FlockCore::neighbourRadius, "distance within which robbers are neighbours")
        .Range(0, 10);
    // Above 1 the avoidance distance exceeds neighbourRadius, where the neighbour lists end.
    t.Field("avoidanceRadiusMuliplier", &FlockCore::avoidanceRadiusMuliplier,
            "avoidance distance as a fraction of neighbourRadius")
        .Range(0, 10);
    t.Field("lowDetailCrowd", &FlockCore::lowDetailCrowd,
            "from this many robbers in play they draw their low-detail meshes; 0 = never")
        .Min(0);
    t.Field("onAllRobbersDead", &FlockCore::onAllRobbersDead, "raised when the level is failed");
    t.Field("onRobberLost", &FlockCore::onRobberLost, "raised when a robber dies or is caught");
    t.Field("onCrowdLost", &FlockCore::onCrowdLost,
            "raised once when the last robber is gone, before the failure's transition");
    t.Field("caughtBanner", &FlockCore::caughtBanner,
            "fail banner when the last robber was caught by a guard");
    t.Field("laserBanner", &FlockCore::laserBanner, "fail banner when the last robber walked into a laser");
    t.Field("carBanner", &FlockCore::carBanner, "fail banner when the last robber was hit by a car");
    t.Field("lostBanner", &FlockCore::lostBanner, "fail banner for any other loss");
    // The three squares are derived by RecomputeSquares from the fields above, so they are state
    // and not authored values.
    t.State("squareMaxSpeed", &FlockCore::squareMaxSpeed);
    t.State("squareNeighbourRadius", &FlockCore::squareNeighbourRadius);
    t.State("squareAvoidanceRadius", &FlockCore::squareAvoidanceRadius);
    t.State("insideLevel", &FlockCore::insideLevel, "the crowd loop runs");
    t.Op("SpawnRobbers", &FlockCore::SpawnRobbers);
    t.Op("InitAll", &FlockCore::InitAll);
    t.Op("UnselectingAll", &FlockCore::UnselectingAll);
    t.Op("AddAgent", &FlockCore::AddAgent);
}

}  // namespace game
