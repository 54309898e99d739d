#include "game/drawing/DrawingSystem.h"

#include "engine/audio/Audio.h"
#include "game/databank/Sfx.h"
#include <algorithm>
#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/platform/Haptics.h"
#include "engine/render/Camera.h"
#include "engine/render/TrailRenderer.h"
#include "engine/ui/EventSystem.h"
#include "game/crowd/CrowdRuntimeReference.h"
#include "game/crowd/FlockAgent.h"
#include "game/crowd/WayToGroupBehaviour.h"
#include "game/databank/VectorExtensions.h"
#include "game/drawing/DrawingMath.h"

namespace game {

using engine::Input;
using engine::TrailRenderer;
using engine::Vec3;

namespace {

// Rays reach this far into the level.
constexpr float kRayLength = 100.f;
// Strokes float this far above the floor so they never sink into it.
constexpr float kStrokeLift = 0.1f;
// A press closer than 1.5 units to a selected robber starts a path.
constexpr float kDriveStartSq = 2.25f;
// A release closer than 0.5 units to a robber selects it (a tap).
constexpr float kTapSq = 0.25f;
// A path point is recorded after a little more than 0.1 units of movement.
constexpr float kPathStepSq = 0.010000001f;
// One medium pulse per unit of path drawn.
constexpr float kHapticStepSq = 1.f;
constexpr float kGroupRadius = 0.5f;
constexpr float kFadeSeconds = 1.f;

Vec3 Flat(const Vec3& v) {
    return VectorExtensions::OverrideY(v, 0.f);
}

void EraseStroke(TrailRenderer& stroke) {
    stroke.Clear();
    stroke.emitting = false;
}

void SetStrokeColors(TrailRenderer& stroke, const engine::Color& c) {
    stroke.startColor = c;
    stroke.endColor = c;
}

// ---- Connection points to the crowd ----

// Where the player sees the robber on the floor, flattened.
Vec3 GroundPointOf(const FlockAgent& agent) {
    return Flat(agent.ReferencePoint());
}

// Robbers out of play (pooled for a later level, dead, caught, invincible on their way out)
// keep whatever `selected` said when they left, and Selected() ignores them: only robbers in
// play can be selected or start a path.
bool InPlay(const FlockAgent& agent) {
    return agent.alive && !agent.invicible;
}

// ---- Connection point to the UI ----

// Any finger over a user-interface element (the mouse's left button is finger 0).
bool PointerOverUI(engine::Scene* scene) {
    const engine::EventSystem* ui = scene ? scene->FindSystem<engine::EventSystem>() : nullptr;
    if (!ui) return false;
    for (const engine::Touch& t : Input::touches())
        if (ui->Raycast(t.position)) return true;
    return false;
}

}  // namespace

// ---- Creation and reset ----

void DrawingSystem::Awake() {
    if (crowdReference) crowdReference->selectedAgents.clear();
    mainCam = engine::Camera::main();
    BuildStrokePools();
    currentState = InteractionState::Selection;
}

void DrawingSystem::BuildStrokePools() {
    engine::Scene* s = scene();
    if (!s) return;
    auto build = [&](const engine::TemplateRef& prefab, const char* field, bool deactivate,
                     std::vector<engine::Ref<TrailRenderer>>& pool) {
        if (!prefab) {
            engine::Log::Error(gameObject().path() + ":DrawingSystem: " + field +
                               ": no stroke template; nothing will be drawn");
            return;
        }
        for (int i = 0; i < kStrokePoolSize; ++i) {
            engine::GameObject* copy = s->Instantiate(*prefab.prototype, &gameObject());
            TrailRenderer* trail = copy ? copy->GetComponentInChildren<TrailRenderer>(true) : nullptr;
            if (!trail) {
                engine::Log::Error(gameObject().path() + ":DrawingSystem: " + field + ": the template \"" +
                                   prefab.name + "\" holds no TrailRenderer");
                return;
            }
            trail->emitting = false;
            if (deactivate) copy->SetActive(false);
            pool.emplace_back(trail);
        }
    };
    build(selectionTrailRendererPrefab, "selectionTrailRendererPrefab", false, selectionTrailRenderers);
    build(drivingTrailRendererPrefab, "drivingTrailRendererPrefab", true, drivingTrailRenderers);
}

void DrawingSystem::Clear() {
    if (downed) {
        // A stroke cut off by a new level still ends for whoever waits on it.
        downed = false;
        onStrokeEnded.Invoke();
    }
    if (crowdReference) crowdReference->selectedAgents.clear();
    selectionPoints.clear();
    drivingPoints.clear();
    currentDrivingTrailIndex = 0;
    currentSelectionTrailIndex = 0;
    currentState = InteractionState::Selection;
    for (auto& stroke : selectionTrailRenderers)
        if (stroke) EraseStroke(*stroke);
    for (auto& stroke : drivingTrailRenderers)
        if (stroke) {
            EraseStroke(*stroke);
            stroke->gameObject().SetActive(false);
        }
}

// ---- The per-frame step ----

void DrawingSystem::Update() {
    const bool wasDown = downed;
    Step();
    if (downed != wasDown) (downed ? onStrokeStarted : onStrokeEnded).Invoke();
}

void DrawingSystem::Step() {
    if (PointerOverUI(scene())) return;
    if (static_cast<int32_t>(currentState) > static_cast<int32_t>(InteractionState::Driving) ||
        static_cast<int32_t>(currentState) < 0) {
        currentState = InteractionState::None;
        return;
    }
    switch (currentState) {
        case InteractionState::None:
        case InteractionState::Separation:
            return;
        case InteractionState::ChoosingAction:
            ChooseAction();
            return;
        case InteractionState::Selection:
            if (Input::GetMouseButtonDown(0)) StartSelection();
            if (downed) {
                if (Input::GetMouseButton(0)) Selecting();
                if (downed && Input::GetMouseButtonUp(0)) {
                    downed = false;
                    ConfirmSelection();
                }
            }
            return;
        case InteractionState::Driving:
            if (Input::GetMouseButtonDown(0)) StartDriving();
            if (downed) {
                if (Input::GetMouseButton(0)) Driving();
                if (downed && Input::GetMouseButtonUp(0)) {
                    downed = false;
                    FinishDrivingPath();
                }
            }
            return;
    }
}

void DrawingSystem::ChooseAction() {
    if (!Input::GetMouseButtonDown(0)) return;
    // A press over no floor has no ground point to compare: it goes to the lasso, which does
    // not follow a missed press.
    if (CastPointerRay(selectingLayer) && crowdReference) {
        const Vec3 ground = Flat(hit.point);
        for (const auto& ref : crowdReference->agents) {
            const FlockAgent* agent = ref.get();
            if (!agent || !agent->selected || !InPlay(*agent)) continue;
            if (engine::math::SqrMagnitude(GroundPointOf(*agent) - ground) < kDriveStartSq) {
                currentState = InteractionState::Driving;
                StartDriving();
                return;
            }
        }
    }
    currentState = InteractionState::Selection;
    StartSelection();
}

// ---- Pointer ray ----

engine::Camera* DrawingSystem::Camera() {
    if (!mainCam) mainCam = engine::Camera::main();
    return mainCam.get();
}

bool DrawingSystem::CastPointerRay(engine::LayerMask mask) {
    hit = engine::RaycastHit{};
    hitValid = false;
    engine::Camera* cam = Camera();
    if (!cam) return false;
    // The pointer position plus the camera's forward, read as a screen point: a shift of at
    // most a pixel that the tuned distances (1.5 to start a path, 0.5 for a tap) include.
    const engine::Vec2 pointer = Input::mousePosition();
    drawerRay = cam->ScreenPointToRay(Vec3{pointer.x, pointer.y, 0.f} + cam->transform().forward());
    hitValid =
        engine::Physics::Raycast(drawerRay, hit, kRayLength, mask, engine::QueryTriggerInteraction::Collide);
    return hitValid;
}

TrailRenderer* DrawingSystem::CurrentSelectionStroke() const {
    if (selectionTrailRenderers.empty()) return nullptr;
    return selectionTrailRenderers[static_cast<size_t>(currentSelectionTrailIndex)].get();
}

TrailRenderer* DrawingSystem::CurrentDrivingStroke() const {
    if (drivingTrailRenderers.empty()) return nullptr;
    return drivingTrailRenderers[static_cast<size_t>(currentDrivingTrailIndex)].get();
}

// ---- The lasso ----

void DrawingSystem::StartSelection() {
    selectionPoints.clear();
    if (TrailRenderer* last = lastSelectionTrail.get()) {
        EraseStroke(*last);
        SetStrokeColors(*last, engine::Color::White());
    }
    if (TrailRenderer* last = lastDrivingTrail.get()) {
        EraseStroke(*last);
        last->gameObject().SetActive(false);
    }
    // Only a press that lands on the floor is followed.
    downed = CastPointerRay(selectingLayer);
    if (downed) lassoFloorY_ = hit.point.y;
    TrailRenderer* stroke = CurrentSelectionStroke();
    if (!stroke) return;
    if (downed) stroke->transform().SetPosition(hit.point + Vec3{0.f, kStrokeLift, 0.f});
    SetStrokeColors(*stroke, engine::Color::White());
    stroke->Clear();
    stroke->emitting = true;
}

void DrawingSystem::Selecting() {
    Vec3 point{0.f};
    if (CastPointerRay(selectingLayer)) {
        point = hit.point;
        lassoFloorY_ = hit.point.y;
    } else if (!PointerOnFloorPlane(point)) {
        return;
    }
    if (TrailRenderer* stroke = CurrentSelectionStroke())
        stroke->transform().SetPosition(point + Vec3{0.f, kStrokeLift, 0.f});
    // One point per held frame, also while the finger rests.
    selectionPoints.push_back(Flat(point));
}

bool DrawingSystem::PointerOnFloorPlane(Vec3& point) const {
    // Where the floor would be under a part of the screen that shows none (over the room's
    // outer walls): the robbers' reference points fall back to the same plane, so the loop
    // keeps the shape the player drew instead of cutting a chord across the room.
    const Vec3 dir = drawerRay.direction;
    if (dir.y > -1e-6f) return false;
    const float t = (lassoFloorY_ - drawerRay.origin.y) / dir.y;
    point = drawerRay.origin + dir * t;
    return true;
}

namespace {
// Only evaluated where assertions are on. A robber listed twice would join its new group
// twice and walk at double weight.
bool NoRobberTwice(const std::vector<engine::Ref<FlockAgent>>& list) {
    std::vector<const FlockAgent*> seen;
    seen.reserve(list.size());
    for (const auto& r : list)
        if (r) seen.push_back(r.get());
    std::sort(seen.begin(), seen.end());
    return std::adjacent_find(seen.begin(), seen.end()) == seen.end();
}
}  // namespace

bool DrawingSystem::IsListed(const FlockAgent& agent) const {
    const auto& list = crowdReference->selectedAgents;
    return std::any_of(list.begin(), list.end(),
                       [&](const engine::Ref<FlockAgent>& r) { return r.get() == &agent; });
}

void DrawingSystem::Select(FlockAgent& agent) {
    // A robber inside the loop and under the release point is selected and listed once.
    if (!InPlay(agent) || IsListed(agent)) return;
    agent.Selected();
    crowdReference->selectedAgents.emplace_back(&agent);
}

void DrawingSystem::ConfirmSelection() {
    if (crowdReference) {
        auto& selected = crowdReference->selectedAgents;
        for (auto& ref : selected)
            if (FlockAgent* agent = ref.get()) agent->Unselected();
        selected.clear();

        // The loop.
        for (const auto& ref : crowdReference->agents)
            if (FlockAgent* agent = ref.get(); agent && ContainsPoint(selectionPoints, GroundPointOf(*agent)))
                Select(*agent);
        // The tap: robbers right under the last point the finger held (if it was over the floor).
        if (hitValid) {
            const Vec3 ground = Flat(hit.point);
            for (const auto& ref : crowdReference->agents)
                if (FlockAgent* agent = ref.get();
                    agent && engine::math::SqrMagnitude(ground - GroundPointOf(*agent)) < kTapSq)
                    Select(*agent);
        }
    }

    if (TrailRenderer* stroke = CurrentSelectionStroke()) {
        lastSelectionTrail = stroke;
        currentSelectionTrailIndex =
            (currentSelectionTrailIndex + 1) % static_cast<int>(selectionTrailRenderers.size());
        FadeOut(*stroke);
    }

    if (crowdReference && !crowdReference->selectedAgents.empty()) {
        currentState = InteractionState::ChoosingAction;
        engine::Haptics::Heavy();
        engine::Audio::Play(sfx::kLassoSelect);
    }
}

void DrawingSystem::FadeOut(TrailRenderer& stroke) {
    selectionTrailStartColorTween.Kill();
    selectionTrailEndColorTween.Kill();
    engine::Scene* s = scene();
    if (!s) return;
    engine::TweenManager& tweens = s->tweens();
    engine::Ref<TrailRenderer> target(&stroke);
    selectionTrailStartColorTween = tweens.FloatTo(
        &stroke, [target] { return target ? target->startColor.a : 0.f; },
        [target](float a) {
            if (target) target->startColor.a = a;
        },
        0.f, kFadeSeconds);
    selectionTrailEndColorTween = tweens.FloatTo(
        &stroke, [target] { return target ? target->endColor.a : 0.f; },
        [target](float a) {
            if (target) target->endColor.a = a;
        },
        0.f, kFadeSeconds);
}

bool DrawingSystem::ContainsPoint(const std::vector<Vec3>& polyPoints, const Vec3& p) {
    return PolygonContains(polyPoints, p);
}

// ---- The path ----

void DrawingSystem::StartDriving() {
    isDriving = true;
    drivingPoints.clear();
    selectionPoints.clear();
    if (TrailRenderer* last = lastDrivingTrail.get()) {
        EraseStroke(*last);
        last->gameObject().SetActive(false);
    }
    // The selected robbers still in play stop following their old way from the next frame on
    // (one made invincible by the opening safe door keeps the door's group).
    if (crowdReference)
        for (auto& ref : crowdReference->selectedAgents)
            if (FlockAgent* agent = ref.get(); agent && InPlay(*agent)) agent->AssignToGroup(0.f, -1);
    TrailRenderer* stroke = CurrentDrivingStroke();
    if (stroke) stroke->gameObject().SetActive(true);
    downed = CastPointerRay(drivingLayer);
    if (stroke) {
        if (downed) stroke->transform().SetPosition(hit.point + Vec3{0.f, kStrokeLift, 0.f});
        stroke->Clear();
        stroke->emitting = true;
    }
    engine::Haptics::Heavy();
}

void DrawingSystem::Driving() {
    if (!isDriving) return;
    // Leaving the floor ends the path at once, finger still down; a ray that meets nothing at
    // all (no floor under that part of the screen) ends it the same way.
    const bool onFloor =
        CastPointerRay(drivingLayer) && hit.gameObject() && hit.gameObject()->layer() == drivingLayerID;
    if (!onFloor) {
        FinishDrivingPath();
        downed = false;  // the rest of this press is not followed
        return;
    }
    if (engine::math::SqrMagnitude(hit.point - lastPoint) > kPathStepSq) {
        if (TrailRenderer* stroke = CurrentDrivingStroke()) {
            stroke->transform().SetPosition(hit.point + Vec3{0.f, kStrokeLift, 0.f});
            stroke->transform().SetRotation(
                engine::math::LookRotation(engine::math::Normalized(hit.point - lastPoint)));
        }
        drivingPoints.push_back(Flat(hit.point));
        lastPoint = hit.point;
    }
    if (engine::math::SqrMagnitude(hit.point - lastPointForHaptic) > kHapticStepSq) {
        lastPointForHaptic = hit.point;
        engine::Haptics::Medium();
    }
}

void DrawingSystem::FinishDrivingPath() {
    if (!isDriving) return;
    isDriving = false;
    engine::Audio::Play(sfx::kPathDrawn);
    // A drive that recorded no point (lifted at once, or off the floor from the start) gives
    // no group: there is no end to send the robbers to. They stay where they are, released
    // from their old group, and the next press chooses again.
    if (!drivingPoints.empty()) {
        SamplePoints(drivingPoints);
        if (groupingBehaviour && crowdReference) {
            LL_ASSERT(NoRobberTwice(crowdReference->selectedAgents),
                      "a robber listed twice in the selection");
            // Only robbers still in play follow the path: a release while the safe door opens
            // must not pull the invincible crowd off the door's group.
            std::vector<engine::Ref<FlockAgent>> members;
            for (const auto& ref : crowdReference->selectedAgents)
                if (const FlockAgent* agent = ref.get(); agent && InPlay(*agent)) members.push_back(ref);
            if (!members.empty())
                groupingBehaviour->CreateNewGroup(drivingPoints.back(), kGroupRadius, members, drivingPoints);
        } else
            ReportMissing(groupingBehaviour ? "crowdReference" : "groupingBehaviour");
    }
    currentState = InteractionState::ChoosingAction;
    if (TrailRenderer* stroke = CurrentDrivingStroke()) {
        lastDrivingTrail = stroke;
        currentDrivingTrailIndex =
            (currentDrivingTrailIndex + 1) % static_cast<int>(drivingTrailRenderers.size());
    }
}

void DrawingSystem::SamplePoints(std::vector<Vec3>& points) {
    ResamplePath(points, sampledPoints);
    points = std::vector<Vec3>(sampledPoints);
}

void DrawingSystem::ReportMissing(const char* field) {
    if (reportedMissing_) return;
    reportedMissing_ = true;
    engine::Log::Error(gameObject().path() + ":DrawingSystem: " + field +
                       ": not set; drawn paths make no group");
}

// ---- Registration ----

LL_REGISTER_ENUM(InteractionState, "None", "ChoosingAction", "Selection", "Separation", "Driving");

LL_REGISTER_TYPE(DrawingSystem, "DrawingSystem") {
    t.Base<engine::Component>();
    t.Field("crowdReference", &DrawingSystem::crowdReference, "the shared robber lists");
    t.Field("groupingBehaviour", &DrawingSystem::groupingBehaviour, "receives finished paths as new groups");
    t.Field("selectionTrailRendererPrefab", &DrawingSystem::selectionTrailRendererPrefab,
            "template of one lasso stroke (holds a TrailRenderer)");
    t.Field("drivingTrailRendererPrefab", &DrawingSystem::drivingTrailRendererPrefab,
            "template of one path stroke (holds a TrailRenderer)");
    t.Field("selectingLayer", &DrawingSystem::selectingLayer, "layers the lasso rays may hit (the floor)");
    t.Field("drivingLayer", &DrawingSystem::drivingLayer,
            "layers the path rays may hit (floor and obstacles)");
    t.Field("drivingLayerID", &DrawingSystem::drivingLayerID, "the one layer a path may be drawn on")
        .Range(0, 31);
    t.State("currentState", &DrawingSystem::currentState);
    t.Field("onStrokeStarted", &DrawingSystem::onStrokeStarted,
            "raised when a press starts a stroke on the floor");
    t.Field("onStrokeEnded", &DrawingSystem::onStrokeEnded, "raised when that stroke ends");
    t.State("downed", &DrawingSystem::downed);
    t.State("isDriving", &DrawingSystem::isDriving);
    t.State("selectionPoints", &DrawingSystem::selectionPoints);
    t.State("drivingPoints", &DrawingSystem::drivingPoints);
    t.State("lastPoint", &DrawingSystem::lastPoint);
    t.State("lastPointForHaptic", &DrawingSystem::lastPointForHaptic);
    t.State("currentSelectionTrailIndex", &DrawingSystem::currentSelectionTrailIndex);
    t.State("currentDrivingTrailIndex", &DrawingSystem::currentDrivingTrailIndex);
    t.Op("Clear", &DrawingSystem::Clear);
}

}  // namespace game
