#pragma once
// The player's control in a level: one pointer turned into two gestures on the floor.
//
// - The lasso: drag a loop around robbers; at the release every living robber inside the loop,
//   and every one right under the release point, is selected.
// - The path: press on or near a selected robber and drag; the line drawn becomes the way the
//   selected robbers walk as a new crowd group.
//
// A small state machine chooses between them (see InteractionState). Strokes that show the
// gestures on the floor come from two pools of 100 built at creation and used round-robin, so
// drawing never creates objects.
#include <vector>
#include "engine/core/Component.h"
#include "engine/core/Layers.h"
#include "engine/core/Math.h"
#include "engine/core/Ray.h"
#include "engine/core/SceneEvent.h"
#include "engine/core/Template.h"
#include "engine/physics/Physics.h"
#include "engine/tween/TweenManager.h"

namespace engine {
class Camera;
class TrailRenderer;
}  // namespace engine

namespace game {

class CrowdRuntimeReference;
class FlockAgent;
class WayToGroupBehaviour;

enum class InteractionState : int32_t {
    None = 0,            // input ignored
    ChoosingAction = 1,  // robbers are selected; the next press decides between a path and a new lasso
    Selection = 2,       // lasso mode (after creation and after Clear)
    Separation = 3,      // input ignored; nothing enters this state
    Driving = 4,         // path mode
};

class DrawingSystem : public engine::Component {
public:
    // ---- Authored ----
    CrowdRuntimeReference* crowdReference = nullptr;                  // the shared robber lists
    WayToGroupBehaviour* groupingBehaviour = nullptr;                 // receives finished paths as new groups
    engine::TemplateRef selectionTrailRendererPrefab;                 // one lasso stroke (a TrailRenderer)
    engine::TemplateRef drivingTrailRendererPrefab;                   // one path stroke (a TrailRenderer)
    engine::LayerMask selectingLayer = engine::LayerMask::Nothing();  // what lasso rays may hit (the floor)
    engine::LayerMask drivingLayer =
        engine::LayerMask::Nothing();  // what path rays may hit (floor and walls)
    int drivingLayerID = 0;            // the one layer a path may be drawn on (0..31)
    // Raised when a press starts a stroke on the floor (lasso or path) and when that stroke
    // ends; the follow camera holds still in between.
    engine::SceneEvent onStrokeStarted;
    engine::SceneEvent onStrokeEnded;

    // ---- Run-time state ----
    std::vector<engine::Vec3> selectionPoints;  // the lasso polygon, floor points with y = 0
    std::vector<engine::Vec3> drivingPoints;    // the raw path while drawing; the resampled one after
    engine::Ray drawerRay;                      // the last pointer ray
    engine::RaycastHit hit;                     // the last ray cast of any kind
    bool hitValid = false;  // whether `hit` holds a hit (its point is kept, its collider is not)
    engine::Ref<engine::Camera> mainCam;
    std::vector<engine::Ref<engine::TrailRenderer>> selectionTrailRenderers;
    engine::Ref<engine::TrailRenderer> lastSelectionTrail;
    int currentSelectionTrailIndex = 0;
    std::vector<engine::Ref<engine::TrailRenderer>> drivingTrailRenderers;
    engine::Ref<engine::TrailRenderer> lastDrivingTrail;
    int currentDrivingTrailIndex = 0;
    std::vector<engine::Vec3> sampledPoints;  // scratch list of SamplePoints
    engine::Vec3 lastPoint{0.f};              // last recorded path point (floor height kept)
    engine::Vec3 lastPointForHaptic{0.f};     // where the last drawing pulse was given
    bool isDriving = false;
    engine::Tween selectionTrailStartColorTween;
    engine::Tween selectionTrailEndColorTween;
    InteractionState currentState = InteractionState::Selection;
    bool downed = false;  // the current press landed and is being followed

    // Strokes per pool.
    static constexpr int kStrokePoolSize = 100;

    void Awake() override;
    void Update() override;

    // Resets for a new level: no selection, no points, every stroke erased, lasso mode.
    void Clear();

    // The lasso steps (called by Update).
    void StartSelection();
    void Selecting();
    void ConfirmSelection();
    // The path steps (called by Update; Driving also ends the path when the finger leaves the floor).
    void StartDriving();
    void Driving();
    void FinishDrivingPath();

    // Even-odd test of p against the closed polygon, on the ground plane (x, z).
    static bool ContainsPoint(const std::vector<engine::Vec3>& polyPoints, const engine::Vec3& p);
    // Evens a path out into 0.1 steps; `points` is replaced by a new list (see ResamplePath).
    void SamplePoints(std::vector<engine::Vec3>& points);

private:
    void Step();
    void BuildStrokePools();
    void ChooseAction();
    // Casts the pointer ray against `mask` into `hit`; true on a hit.
    bool CastPointerRay(engine::LayerMask mask);
    engine::Camera* Camera();
    engine::TrailRenderer* CurrentSelectionStroke() const;
    engine::TrailRenderer* CurrentDrivingStroke() const;
    // Calls Selected on the robber and lists it, once.
    void Select(FlockAgent& agent);
    bool IsListed(const FlockAgent& agent) const;
    void FadeOut(engine::TrailRenderer& stroke);
    void ReportMissing(const char* field);

    bool reportedMissing_ = false;
};

}  // namespace game
