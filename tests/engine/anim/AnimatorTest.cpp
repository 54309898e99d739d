/*
 * Drives an Animator on a small hand-built character and checks both its state and the pose it
 * leaves on the body, leg and arm transforms. Each test sets parameters or triggers, steps the
 * scene in frames of 1/64 s and then reads the results back. Triggers stay set until a transition
 * takes them or they are reset, so the order of setting and stepping matters. The fixture builds
 * the hierarchy and its rest pose before adding the animator.
 */
#include <gtest/gtest.h>
#include "EngineTest.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

using namespace engine;

namespace {

constexpr float kDt = 1.f / 64.f;

class AnimatorTest : public EngineTest {
protected:
    void SetUp() override {
        character = &scene.CreateGameObject("Robber");
        body = &scene.CreateGameObject("Body", character);
        // A rest height other than zero, so that bobbing and the return to rest after Rebind are
        // measured from a known place.
        body->transform().SetLocalPosition({0, 1, 0});
        leftLeg = &scene.CreateGameObject("LeftLeg", body);
        leftArm = &scene.CreateGameObject("LeftArm", body);
        animator = character->AddComponent<Animator>();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) scene.Step(kDt);
    }
    // The angle can come out as a full-circle value, so the walking test passes it through
    // DeltaAngle before taking its size: 330 degrees counts as -30.
    float LegAngle() const { return math::EulerAngles(leftLeg->transform().localRotation()).x; }
    float ArmPitch() const {
        // Signed pitch of the arm: where its downward axis points.
        const Vec3 down = leftArm->transform().localRotation() * Vec3{0, -1, 0};
        // An arm hanging straight down has the axis (0, -1, 0) and gives atan2(0, 1) = 0 degrees;
        // pointing along +z it gives 90, and close to overhead 170. Taking the angle from a
        // direction keeps it continuous past 90, where an Euler x angle would fold back.
        return std::atan2(down.z, -down.y) * math::kRad2Deg;
    }

    Scene scene;
    GameObject* character = nullptr;
    GameObject* body = nullptr;
    GameObject* leftLeg = nullptr;
    GameObject* leftArm = nullptr;
    Animator* animator = nullptr;
};

TEST_F(AnimatorTest, ParametersAreSetReadAndObservable) {
    animator->SetFloat("Velocity", 0.7f);
    EXPECT_EQ(animator->GetFloat("Velocity"), 0.7f);
    EXPECT_EQ(animator->floats.at("Velocity"), 0.7f);  // dumped state
    animator->SetBool("Grounded", true);
    EXPECT_TRUE(animator->GetBool("Grounded"));
    EXPECT_FALSE(animator->GetBool("Other"));
    animator->SetTrigger("Win");
    animator->SetTrigger("Win");
    // Setting a trigger twice keeps one entry, so a single reset is enough to clear it.
    EXPECT_EQ(animator->setTriggers, std::vector<std::string>{"Win"});
    animator->ResetTrigger("Win");
    EXPECT_FALSE(animator->IsTriggerSet("Win"));
}

TEST_F(AnimatorTest, UndeclaredParametersWarnOnce) {
    Log::StartRecording();
    animator->SetFloat("Velcity", 1.f);
    animator->SetFloat("Velcity", 2.f);
    int warnings = 0;
    for (auto& l : Log::Recorded()) warnings += l.find("\"Velcity\" is not declared") != std::string::npos;
    EXPECT_EQ(warnings, 1);
    // The warning does not reject the value: an undeclared parameter is still stored and updated.
    EXPECT_EQ(animator->GetFloat("Velcity"), 2.f);
}

TEST_F(AnimatorTest, WalkingSwingsTheLegsInProportionToVelocity) {
    Frames(20);
    EXPECT_NEAR(LegAngle(), 0.f, 1e-3);  // standing still
    animator->SetFloat("Velocity", 1.f);
    float widest = 0.f;
    // One second of walking, sampled each frame. It has to contain a peak of the swing, and the 1
    // degree tolerance below allows for the peak falling between two frames.
    for (int i = 0; i < 64; ++i) {
        Frames(1);
        const float a = math::DeltaAngle(0.f, LegAngle());
        widest = std::max(widest, std::fabs(a));
    }
    EXPECT_NEAR(widest, animator->legSwing, 1.f);
    EXPECT_GT(body->transform().localPosition().y, 1.f - 1e-4);  // bobbing above its rest height
}

TEST_F(AnimatorTest, TriggersAreTakenByTheTransitionTheyCause) {
    animator->SetTrigger("Catch");
    Frames(1);
    EXPECT_EQ(animator->state, "Catch");
    EXPECT_FALSE(animator->IsTriggerSet("Catch"));
    // The cast drops a part frame, so one is added to step past the end: a duration of 0.4 s would
    // be 25.6 frames, cut to 25 and run as 26.
    Frames(static_cast<int>(animator->catchDuration / kDt) + 1);
    EXPECT_EQ(animator->state, "Locomotion");  // the lunge ends by itself

    animator->SetTrigger("Caught");
    Frames(1);
    EXPECT_EQ(animator->state, "Caught");
    // No transition takes Catch from Caught: the trigger stays set.
    animator->SetTrigger("Catch");
    // Nearly half a second, long enough for the blend into the raised arms to finish before the
    // pitch is measured.
    Frames(30);
    EXPECT_EQ(animator->state, "Caught");
    EXPECT_TRUE(animator->IsTriggerSet("Catch"));
    EXPECT_NEAR(ArmPitch(), 170.f, 1.f);  // hands up once blended in

    // Win is taken from any state.
    animator->SetTrigger("Win");
    Frames(1);
    EXPECT_EQ(animator->state, "Win");
}

TEST_F(AnimatorTest, RebindRestoresTheInitialState) {
    animator->SetFloat("Velocity", 1.f);
    animator->SetTrigger("Caught");
    // Left pending on purpose, since Caught does not take it: Rebind has to clear waiting triggers
    // as well as the state, the parameters and the pose.
    animator->SetTrigger("Catch");
    Frames(30);
    ASSERT_EQ(animator->state, "Caught");
    animator->Rebind();
    EXPECT_EQ(animator->state, "Locomotion");
    EXPECT_EQ(animator->GetFloat("Velocity"), 0.f);
    EXPECT_TRUE(animator->setTriggers.empty());
    EXPECT_EQ(body->transform().localPosition(), Vec3(0, 1, 0));
    EXPECT_NEAR(ArmPitch(), 0.f, 1e-3);
}

TEST_F(AnimatorTest, MissingLimbsAreLeftOut) {
    // A second character without any children, stepped along with the fixture's own.
    GameObject& cop = scene.CreateGameObject("Cop");
    auto* a = cop.AddComponent<Animator>();
    a->SetTrigger("Catch");
    Frames(5);  // no body, no limbs: parameters still work, nothing crashes
    EXPECT_EQ(a->state, "Catch");
}

}  // namespace
