#pragma once
// A character's animation controller: named float, bool and trigger parameters, and a small
// procedural motion driven by them, applied to named child objects in the animation stage.
//
// Poses (each blends in over `blendTime`):
//   Locomotion  walk cycle (body bob, leg and arm swing) scaled by the float `velocityParameter`
//               (0 = idle breathing, 1 = a full stride); the state the animator starts in
//   Catch       a lunge forward, `catchDuration` long, then back to Locomotion
//   Caught      hands up, crouched; held until Rebind
//   Win         a dance; held until Rebind
// Triggers: `caughtTrigger` and `winTrigger` are taken from any state, `catchTrigger` from
// Locomotion and Catch. A trigger that no transition takes stays set (until ResetTrigger or
// Rebind), as a controller's triggers do.
//
// Parameters are declared with their initial values; setting one that was not declared logs
// a warning once and creates it, so a typo shows up in the log and in --dump.
#include <map>
#include <string>
#include <vector>
#include "engine/core/Component.h"

namespace engine {

class Animator : public Component {
public:
    // Declared parameters and their initial values.
    std::map<std::string, float> floatParameters{{"Velocity", 0.f}};
    std::map<std::string, bool> boolParameters;
    std::vector<std::string> triggerParameters{"Caught", "Win", "Catch"};

    // Parameters the motion reads.
    std::string velocityParameter = "Velocity";
    std::string caughtTrigger = "Caught";
    std::string winTrigger = "Win";
    std::string catchTrigger = "Catch";

    // The posed objects, as paths below the animator's object (a bare name is also found
    // deeper down); absent ones are left out.
    std::string body = "Body";
    std::string head = "Head";
    std::string leftLeg = "LeftLeg";
    std::string rightLeg = "RightLeg";
    std::string leftArm = "LeftArm";
    std::string rightArm = "RightArm";

    // The motion.
    bool applyPose = true;       // false: parameters only (a controller without a rig)
    float strideRate = 2.f;      // steps per second at a full stride
    float bobHeight = 0.08f;     // units the body rises per step at a full stride
    float legSwing = 35.f;       // degrees either way at a full stride
    float armSwing = 30.f;       // degrees either way at a full stride
    float catchDuration = 0.6f;  // seconds of the catch lunge
    float blendTime = 0.15f;     // seconds of the blend between two poses

    // Run-time state, shown in --dump.
    std::map<std::string, float> floats;
    std::map<std::string, bool> bools;
    std::vector<std::string> setTriggers;  // triggers set and not yet taken
    std::string state = "Locomotion";
    float stateTime = 0.f;  // seconds in the current state

    void SetFloat(const std::string& name, float value);
    float GetFloat(const std::string& name) const;
    void SetBool(const std::string& name, bool value);
    bool GetBool(const std::string& name) const;
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    bool IsTriggerSet(const std::string& name) const;
    // Back to the initial state: parameters at their declared values, no trigger set,
    // Locomotion, and every posed object at its rest pose.
    void Rebind();

    // One animation stage (the AnimationSystem calls this).
    void Evaluate(float delta);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class AnimationSystem;
    struct Offset {
        Vec3 position{0.f};
        Vec3 euler{0.f};  // degrees, applied after the rest rotation
    };
    enum Bone { kBody, kHead, kLeftLeg, kRightLeg, kLeftArm, kRightArm, kBoneCount };
    struct Pose {
        Offset bones[kBoneCount];
    };
    struct Rest {
        Ref<GameObject> object;
        Vec3 position{0.f};
        Quat rotation{1, 0, 0, 0};
    };

    void Init();
    void Declare(const std::string& name, const char* kind) const;
    bool TakeTrigger(const std::string& name);
    void Enter(const std::string& next);
    // `stride` is the velocity parameter clamped to [0, 1].
    Pose StatePose(const std::string& s, float t, float stride) const;
    void ApplyPose(const Pose& pose);

    bool initialised_ = false;
    Rest rest_[kBoneCount];
    float stridePhase_ = 0.f;  // radians of the walk cycle
    float idlePhase_ = 0.f;
    Pose blendFrom_;
    Pose lastPose_;
    float blend_ = 1.f;  // 0 = blendFrom_, 1 = the current state's pose
    mutable std::vector<std::string> warned_;
    size_t animSlot_ = SIZE_MAX;  // in the AnimationSystem's list
};

}  // namespace engine
