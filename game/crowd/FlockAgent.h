#pragma once
// One robber: the component at the root of the robber template. The crowd manager owns a pool
// of them and calls Init, Spawn and, every frame, Move; the steering reads the robber's
// position, heading and group; the drawing control selects it; lasers kill it, guards catch it,
// loot rides on it, and the level's ending makes it invincible and sends it out.
//
// Every frame a living robber also puts its reference point where the player sees it: where
// the line from the camera through a point one unit above the robber meets the floor.
// The selection lasso is tested against that point.
#include <string>
#include <vector>
#include "engine/core/Component.h"
#include "engine/core/Layers.h"
#include "engine/core/Math.h"
#include "engine/core/Template.h"
#include "engine/physics/Physics.h"
#include "engine/tween/TweenManager.h"
#include "game/databank/Callback.h"

namespace engine {
class Animator;
class BaseRenderer;
class Camera;
class ClipPlayer;
class Collider;
class MeshRenderer;
class ParticleSystem;
class Rigidbody;
}  // namespace engine

namespace game {

class CrowdRuntimeReference;
class FlockCore;

class FlockAgent : public engine::Component {
public:
    // Authored (references into the robber template unless said otherwise).
    CrowdRuntimeReference* crowdRuntimeReference = nullptr;  // the shared robber lists (asset)
    // The body; material 0 is the body colour, material 1 the outline ("_OutlineWidth").
    engine::Ref<engine::MeshRenderer> meshRenderer;
    std::vector<engine::Ref<engine::BaseRenderer>> aliveRenderers;  // visible while the robber lives
    engine::Ref<engine::ParticleSystem> deathFX;                    // played when the robber dies
    engine::Ref<engine::GameObject> outlineContouringGO;            // hidden on creation
    engine::Ref<engine::Animator> animator;                         // "Velocity", caughtHash, winHash
    engine::TemplateRef cagePrefab;  // the cage; its clip player is enabled at capture
    engine::Ref<engine::GameObject> head;
    engine::Ref<engine::GameObject> collectablePoint;  // where carried loot is attached
    engine::Ref<engine::GameObject> refPoint;          // the reference point, moved every frame
    engine::Color unselectedColor{1.f, 1.f, 1.f, 1.f};
    engine::Color caughtColor{0.35f, 0.35f, 0.35f, 1.f};
    std::string caughtHash = "Caught";
    std::string winHash = "Win";
    // The background under the play area; the reference point is found on the floor plane
    // itself, which is where this background lies in every room.
    engine::LayerMask backgroundLayer = engine::LayerMask::Everything();

    // Run time.
    bool selected = false;
    int groupIndex = -1;  // index in WayToGroupBehaviour::crowdGroups; -1 = no group
    bool alive = false;
    bool invicible = false;        // set for good by GoToSafeDoor
    bool onOutLevelPoint = false;  // celebrating: Move does nothing
    // Called first on death and on capture (carried loot registers here). Callbacks bound to a
    // destroyed object are skipped.
    std::vector<Callback<>> onDeath;
    FlockCore* flockCore = nullptr;
    int poolIndex = -1;          // place in the crowd's pool; -1 outside a pool
    float contactRadius = 0.3f;  // of the disc other robbers bump into (the capsule's, on creation)
    float outlinewidth = 0.f;
    engine::RaycastHit hit;
    engine::Quat targetRot{1.f, 0.f, 0.f, 0.f};

    // Design constants of the robber.
    static constexpr float kMaxBodySpeed = 10.f;       // units per second after Move
    static constexpr float kAnimatorSpeedScale = 5.f;  // "Velocity" = speed / this
    static constexpr float kFaceCameraBelowSpeed =
        0.5f;                                        // a selected robber slower than this faces the player
    static constexpr float kTurnAboveSpeed = 0.05f;  // slower robbers keep their heading
    static constexpr float kTurnRate = 10.f;         // rotation interpolation per second
    static constexpr float kHeadRate = 20.f;
    static constexpr float kHeadLookBelowSpeed = 0.1f;
    static constexpr float kHeadRestPitch = -10.f;  // degrees
    static constexpr float kOutlineWidth = 0.23f;
    static constexpr float kOutlinePulse = 0.5f;  // seconds from 0 to full width
    // The outline writes no depth: drawn just before the body it shows around it; drawn first
    // of all (queue 0, as the outline material starts) the floor covers it.
    static constexpr int kSelectedBodyQueue = 3010;
    static constexpr int kSelectedOutlineQueue = 3009;
    static constexpr int kBodyQueue = 3008;
    static constexpr int kHiddenOutlineQueue = 0;
    static constexpr float kCaughtTurnTime = 0.5f;
    static constexpr float kCageRise = 2.f;
    static constexpr float kCaughtFadeDelay = 1.f;

    // Reset and hide (pool creation and every InitAll).
    void Init(FlockCore& core);
    // Show and place, ready to play.
    void Spawn(const engine::Vec3& position, const engine::Quat& rotation);
    // Pushes the body by `velocity` (an acceleration for the next physics step) and turns it.
    void Move(const engine::Vec3& velocity);
    void Selected();
    void Unselected();
    // Joins group `index` after `delay` seconds (on a later frame, also for 0).
    void AssignToGroup(float delay, int index);
    void Death();
    // Caught by a guard (any component on the guard's object): stops, turns to the guard, shows
    // the cage, and fades out a second later.
    void Caught(engine::Component& guard);
    void GoToSafeDoor();
    void GoOutLevel();

    // Adds a death callback bound to `owner`'s method, e.g.
    // AddOnDeath(Callback<>::Bind<&Loot::Drop>(*this)); a second identical one is ignored.
    void AddOnDeath(const Callback<>& callback);
    void RemoveOnDeath(const Callback<>& callback);

    // Where the player sees the robber on the floor, from the camera and the robber as they
    // stand now (the reference point object holds the value of this frame's Update; the
    // drawing control asks here so that a press reads the current point).
    engine::Vec3 ReferencePoint() const;

    // Every renderer of aliveRenderers that has a low-detail mesh draws it (large crowds).
    void SetLowDetail(bool low);

    engine::Rigidbody* body() const;
    engine::Collider* agentCollider() const;
    engine::GameObject* cage() const { return cage_.get(); }
    bool caged() const;

    void Awake() override;
    void Update() override;
    void LateUpdate() override;

private:
    engine::Routine JoinGroupLater(float delay, int index);
    engine::Routine FadeOutCaught();
    engine::Routine Celebrate();
    engine::Camera* MainCamera() const;
    void InvokeOnDeath();
    void PlayDeathFX();
    void SetAliveRenderers(bool enabled);
    void SetBodyColor(const engine::Color& c);
    void SetRenderQueues(int body, int outline);
    void ResetCage();
    void ClearSelectionLook();
    void PlaceReferencePoint();
    void AimHead();

    engine::Ref<engine::Rigidbody> rb_;
    engine::Ref<engine::Collider> collider_;
    mutable engine::Ref<engine::Camera> mainCam_;  // found again when it goes
    engine::Ref<engine::GameObject> cage_;
    engine::Ref<engine::ClipPlayer> cagePlayer_;
    engine::Vec3 cageRest_{0.f};  // the cage's local position as made
    engine::Tween outlineTween_;
};

}  // namespace game
