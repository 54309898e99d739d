/*
 * Drives a character's body parts from named parameters. The setters record floats, bools and
 * triggers; on each animation stage Evaluate takes at most one trigger, advances the state and the
 * walk phases, builds that state's pose, blends it from the pose last shown and writes it to the
 * bones. Poses are offsets from rest transforms that Init records on its first call, so nothing
 * accumulates in the transforms. The setters, Rebind and Evaluate call Init themselves and so also
 * work before Awake.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>
#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"

namespace engine {

LL_REGISTER_TYPE(Animator, "Animator") {
    t.Base<Component>();
    t.Field("floatParameters", &Animator::floatParameters, "float parameters and their initial values");
    t.Field("boolParameters", &Animator::boolParameters, "bool parameters and their initial values");
    t.Field("triggerParameters", &Animator::triggerParameters, "trigger parameters");
    t.Field("velocityParameter", &Animator::velocityParameter,
            "float driving the walk cycle (1 = full stride)");
    t.Field("caughtTrigger", &Animator::caughtTrigger, "trigger of the caught pose");
    t.Field("winTrigger", &Animator::winTrigger, "trigger of the dance");
    t.Field("catchTrigger", &Animator::catchTrigger, "trigger of the catch lunge");
    t.Field("body", &Animator::body, "path of the body object below the animator; empty = none");
    t.Field("head", &Animator::head, "path of the head object");
    t.Field("leftLeg", &Animator::leftLeg, "path of the left leg");
    t.Field("rightLeg", &Animator::rightLeg, "path of the right leg");
    t.Field("leftArm", &Animator::leftArm, "path of the left arm");
    t.Field("rightArm", &Animator::rightArm, "path of the right arm");
    t.Field("applyPose", &Animator::applyPose, "pose the objects; false keeps parameters only");
    t.Field("strideRate", &Animator::strideRate, "steps per second at a full stride").Min(0);
    t.Field("bobHeight", &Animator::bobHeight, "units the body rises per step at a full stride").Min(0);
    t.Field("legSwing", &Animator::legSwing, "degrees of leg swing either way at a full stride").Range(0, 90);
    t.Field("armSwing", &Animator::armSwing, "degrees of arm swing either way at a full stride").Range(0, 90);
    // StatePose divides by this duration and applies the same 0.01 floor itself, since code can
    // assign the public field directly.
    t.Field("catchDuration", &Animator::catchDuration, "seconds of the catch lunge").Min(0.01);
    t.Field("blendTime", &Animator::blendTime, "seconds of the blend between two poses").Min(0);
    // Init fills these three from the declared parameters, so whatever they hold before its first
    // call is replaced.
    t.State("floats", &Animator::floats);
    t.State("bools", &Animator::bools);
    t.State("setTriggers", &Animator::setTriggers);
    t.State("state", &Animator::state);
    t.State("stateTime", &Animator::stateTime);
    // Operations are looked up by name, as ClipPlayer::FireEvent does, so a clip event can set or
    // reset a trigger here.
    t.Op("Rebind", &Animator::Rebind);
    t.Op("SetTrigger", &Animator::SetTrigger);
    t.Op("ResetTrigger", &Animator::ResetTrigger);
}

namespace {
constexpr float kTwoPi = 2.f * math::kPi;

// A path below `root`; a bare name is also looked for deeper down (rigs nest their limbs).
GameObject* FindBone(GameObject& root, const std::string& path) {
    // The exact path wins over a deeper match. The recursion repeats this from each child, so the
    // search is depth first and the first branch that holds the name wins.
    if (GameObject* g = FindRelative(root, path)) return g;
    if (path.find('/') != std::string::npos) return nullptr;
    for (int i = 0; i < root.childCount(); ++i) {
        GameObject* c = root.child(i);
        if (c->name() == path) return c;
        if (GameObject* g = FindBone(*c, path)) return g;
    }
    return nullptr;
}
}  // namespace

void Animator::Awake() {
    Init();
    if (scene()) scene()->GetSystem<AnimationSystem>().Add(*this);
}

void Animator::OnEnable() {
    // Does nothing without a scene or when no AnimationSystem is found.
    if (AnimationSystem* sys = scene() ? scene()->FindSystem<AnimationSystem>() : nullptr)
        sys->SetEnabled(*this, true);
}

void Animator::OnDisable() {
    if (AnimationSystem* sys = scene() ? scene()->FindSystem<AnimationSystem>() : nullptr)
        sys->SetEnabled(*this, false);
}

void Animator::Init() {
    // Only the first call may do the work: a later one would record an animated pose as the rest
    // pose and wipe parameters set since.
    if (initialised_) return;
    initialised_ = true;
    // Same order as the Bone enum, because i indexes this array, rest_ and Pose::bones alike.
    const std::string* paths[kBoneCount] = {&body, &head, &leftLeg, &rightLeg, &leftArm, &rightArm};
    for (int i = 0; i < kBoneCount; ++i) {
        rest_[i] = Rest{};
        if (paths[i]->empty()) continue;
        // A path that leads to the animator's own object counts as absent, so a pose never moves
        // the character itself.
        if (GameObject* go = FindBone(gameObject(), *paths[i]); go && go != &gameObject()) {
            rest_[i].object = Ref<GameObject>(go);
            rest_[i].position = go->transform().localPosition();
            rest_[i].rotation = go->transform().localRotation();
        } else if (i == kBody && applyPose) {
            Log::Warning("Animator on " + gameObject().path() + ": no body object at \"" + body + "\"");
        }
    }
    floats = floatParameters;
    bools = boolParameters;
    setTriggers.clear();
}

void Animator::Declare(const std::string& name, const char* kind) const {
    // All three kinds are searched, so a name declared as a float gives no warning when it is used
    // as a bool.
    const bool declared =
        floatParameters.count(name) || boolParameters.count(name) ||
        std::find(triggerParameters.begin(), triggerParameters.end(), name) != triggerParameters.end();
    if (declared || std::find(warned_.begin(), warned_.end(), name) != warned_.end()) return;
    warned_.push_back(name);
    Log::Warning("Animator on " + gameObject().path() + ": " + kind + " parameter \"" + name +
                 "\" is not declared");
}

void Animator::SetFloat(const std::string& name, float value) {
    // Init has to come first: run later, it would replace floats with the declared values and lose
    // this one.
    Init();
    auto it = floats.find(name);
    if (it == floats.end()) {
        Declare(name, "float");
        floats[name] = value;
    } else {
        it->second = value;
    }
}

// A const getter cannot run Init, so before the first Init it reads the declared value; an unknown
// name gives 0.
float Animator::GetFloat(const std::string& name) const {
    auto it = floats.find(name);
    if (it != floats.end()) return it->second;
    auto d = floatParameters.find(name);
    return d == floatParameters.end() ? 0.f : d->second;
}

void Animator::SetBool(const std::string& name, bool value) {
    Init();
    if (!bools.count(name)) Declare(name, "bool");
    bools[name] = value;
}

bool Animator::GetBool(const std::string& name) const {
    auto it = bools.find(name);
    if (it != bools.end()) return it->second;
    auto d = boolParameters.find(name);
    return d != boolParameters.end() && d->second;
}

void Animator::SetTrigger(const std::string& name) {
    Init();
    Declare(name, "trigger");
    // The list holds no name twice, so two calls before the next Evaluate cause one transition.
    if (!IsTriggerSet(name)) setTriggers.push_back(name);
}

void Animator::ResetTrigger(const std::string& name) {
    std::erase(setTriggers, name);
}

bool Animator::IsTriggerSet(const std::string& name) const {
    return std::find(setTriggers.begin(), setTriggers.end(), name) != setTriggers.end();
}

bool Animator::TakeTrigger(const std::string& name) {
    // An empty name never matches, so clearing a field such as winTrigger switches its transition
    // off.
    if (name.empty() || !IsTriggerSet(name)) return false;
    ResetTrigger(name);
    return true;
}

void Animator::Rebind() {
    // A first call records the rest pose before anything is posed. Later calls do nothing, which
    // is why the parameters are copied again here.
    Init();
    floats = floatParameters;
    bools = boolParameters;
    setTriggers.clear();
    state = "Locomotion";
    stateTime = 0.f;
    stridePhase_ = idlePhase_ = 0.f;
    blend_ = 1.f;
    blendFrom_ = lastPose_ = Pose{};
    if (applyPose) ApplyPose(Pose{});
}

void Animator::Enter(const std::string& next) {
    // lastPose_ is what was last shown, possibly itself a mix, so a change in the middle of a
    // blend continues from there without a jump.
    blendFrom_ = lastPose_;
    blend_ = blendTime > 0.f ? 0.f : 1.f;
    state = next;
    stateTime = 0.f;
}

// Returns offsets from rest; a bone that a state leaves out stays at zero. Any name other than the
// three tested here gets the walk cycle.
Animator::Pose Animator::StatePose(const std::string& s, float t, float stride) const {
    Pose p;
    Offset* b = p.bones;
    if (s == "Caught") {
        // Hands up, knees bent, head down.
        b[kBody].position.y = -0.1f;
        b[kHead].euler.x = 12.f;
        b[kLeftArm].euler = {-170.f, 0.f, 10.f};
        b[kRightArm].euler = {-170.f, 0.f, -10.f};
        b[kLeftLeg].euler.x = -12.f;
        b[kRightLeg].euler.x = -12.f;
    } else if (s == "Win") {
        // 1.5 cycles per second. At t = 1/6 s beat is a quarter turn and the body is at its 0.12
        // peak; fabs makes that two hops per cycle, three per second. The body turns at half this
        // rate and the arms wave at twice it, in opposite phase.
        const float beat = kTwoPi * 1.5f * t;
        b[kBody].position.y = 0.12f * std::fabs(std::sin(beat));
        b[kBody].euler.y = 20.f * std::sin(0.5f * beat);
        b[kHead].euler.z = 10.f * std::sin(beat);
        b[kLeftArm].euler = {-150.f + 25.f * std::sin(2.f * beat), 0.f, 20.f};
        b[kRightArm].euler = {-150.f - 25.f * std::sin(2.f * beat), 0.f, -20.f};
        b[kLeftLeg].euler.x = 15.f * std::sin(beat);
        b[kRightLeg].euler.x = -15.f * std::sin(beat);
    } else if (s == "Catch") {
        // Rises from 0 to 1 and back over the duration: with 0.6 s it peaks at 0.3 s and is back
        // at rest when Evaluate returns to Locomotion.
        const float lunge = std::sin(math::kPi * math::Clamp01(t / std::max(catchDuration, 0.01f)));
        b[kBody].euler.x = 25.f * lunge;
        b[kBody].position.z = 0.35f * lunge;
        b[kLeftArm].euler.x = -90.f * lunge;
        b[kRightArm].euler.x = -90.f * lunge;
    } else {
        // One turn of stridePhase_ is two steps: the legs swap once while fabs(step) lifts the
        // body twice. Each arm swings against the leg on its side. Breathing fades as stride grows
        // and is gone at 1.
        const float step = std::sin(stridePhase_);
        b[kBody].position.y =
            bobHeight * stride * std::fabs(step) + (1.f - stride) * 0.01f * std::sin(idlePhase_);
        b[kLeftLeg].euler.x = legSwing * stride * step;
        b[kRightLeg].euler.x = -legSwing * stride * step;
        b[kLeftArm].euler.x = -armSwing * stride * step;
        b[kRightArm].euler.x = armSwing * stride * step;
    }
    return p;
}

void Animator::ApplyPose(const Pose& pose) {
    for (int i = 0; i < kBoneCount; ++i) {
        GameObject* go = rest_[i].object.get();
        if (!go) continue;
        // One write per bone, none when the pose holds still: every write walks what hangs below.
        Transform& t = go->transform();
        // Computed from the rest values, not the current ones, so a bone moved by other code is
        // put back at the next write.
        const Vec3 p = rest_[i].position + pose.bones[i].position;
        const Quat q = glm::normalize(rest_[i].rotation * math::Euler(pose.bones[i].euler));
        if (p != t.localPosition() || q != t.localRotation()) t.SetLocal(p, q, t.localScale());
    }
}

void Animator::Evaluate(float delta) {
    Init();
    // Transitions, taking the trigger that caused them (most frames have none to take).
    if (!setTriggers.empty()) {
        // The order is the priority, and one trigger is taken per call. With Caught and Win both
        // set, this call enters Caught and the next enters Win. The state is tested before the
        // catch trigger is taken, so it stays set during Caught or Win.
        if (TakeTrigger(caughtTrigger))
            Enter("Caught");
        else if (TakeTrigger(winTrigger))
            Enter("Win");
        else if ((state == "Locomotion" || state == "Catch") && TakeTrigger(catchTrigger))
            Enter("Catch");
    }
    // Added after the transition, so a state entered in this call already counts this delta.
    stateTime += delta;
    if (state == "Catch" && stateTime >= catchDuration) Enter("Locomotion");

    // The walk cycle runs on whatever the velocity is, so that walking resumes in step.
    const float stride = math::Clamp01(GetFloat(velocityParameter));
    // strideRate counts steps, hence the half: at 2 steps per second and full stride, 0.1 s adds a
    // tenth of a turn. fmod keeps the phase small so that it does not lose precision.
    stridePhase_ = std::fmod(stridePhase_ + delta * kTwoPi * strideRate * 0.5f * stride, kTwoPi);
    idlePhase_ = std::fmod(idlePhase_ + delta * kTwoPi * 0.5f, kTwoPi);
    if (!applyPose) return;

    const Pose target = StatePose(state, stateTime, stride);
    // With blendTime 0.15 a delta of 0.05 moves the blend on by a third, also in the call that
    // entered the state.
    blend_ = blendTime > 0.f ? std::min(1.f, blend_ + delta / blendTime) : 1.f;
    Pose pose;
    for (int i = 0; i < kBoneCount; ++i) {
        // Angles are mixed per axis in degrees, so an arm going from 0 to -170 passes through -85
        // rather than taking the shortest turn.
        pose.bones[i].position = math::Lerp(blendFrom_.bones[i].position, target.bones[i].position, blend_);
        pose.bones[i].euler = math::Lerp(blendFrom_.bones[i].euler, target.bones[i].euler, blend_);
    }
    ApplyPose(pose);
    lastPose_ = pose;
}

}  // namespace engine
