// Tweens frame by frame: after routines on scaled time, first advance the frame after they
// are made, out-quad by default, speed, kill and complete, delays, loops, yoyo, and targets
// that die.
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "EngineTest.h"
#include "engine/core/Component.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/tween/Ease.h"

namespace {

using namespace engine;
using Lines = std::vector<std::string>;

// With a power of two as the step, sums of frames carry no rounding, so the tests can compare most
// values with EXPECT_EQ instead of a tolerance.
constexpr float kDt = 1.f / 64.f;  // exact in binary
constexpr float kFour = 4 * kDt;   // a tween of four frames

// Shared by the callbacks of a test, which append through Record. It is a global and outlives each
// test, so SetUp empties it.
Lines g_log;
void Record(const std::string& s) {
    g_log.push_back(s);
}

// Lets a test run its own code inside Update or LateUpdate of a frame. A function left unset is
// skipped, so a test fills in just the one it needs.
class Probe : public Component {
public:
    std::function<void()> onUpdate, onLateUpdate;
    void Update() override {
        if (onUpdate) onUpdate();
    }
    void LateUpdate() override {
        if (onLateUpdate) onLateUpdate();
    }
};

// Gives each test a fresh scene with one target object. Tweens write into `value` through
// callbacks that capture the fixture, and Run reads it back after each frame.
class TweenTest : public EngineTest {
protected:
    void SetUp() override {
        Time::fixedDeltaTime = 1.f;
        g_log.clear();
        scene = std::make_unique<Scene>();
        target = &scene->CreateGameObject("Target");
        probe = target->AddComponent<Probe>();
    }
    // By now the locals of the test body are gone, though callbacks may still hold references to
    // them, so destroying the scene must not run those callbacks. `target` and `probe` dangle
    // after this.
    void TearDown() override { scene.reset(); }
    TweenManager& tweens() { return scene->tweens(); }
    // A linear 0 -> 1 float tween on `target` writing into `value`.
    Tween Linear(float duration = kFour) {
        // Over the default four frames each advance adds a quarter. The handle is returned so that
        // a test can chain loops, links or callbacks onto it.
        return tweens()
            .FloatFromTo(target, 0.f, 1.f, duration, [this](float v) { value = v; })
            .SetEase(Ease::Linear);
    }
    // Runs n frames, returning the value after each.
    std::vector<float> Run(int n, float dt = kDt) {
        // A frame in which no tween writes repeats the previous value, which is how the tests see
        // that a tween waits or has stopped.
        std::vector<float> out;
        for (int i = 0; i < n; ++i) {
            scene->Step(dt);
            out.push_back(value);
        }
        return out;
    }

    std::unique_ptr<Scene> scene;
    GameObject* target = nullptr;
    Probe* probe = nullptr;
    // Outside the 0 to 1 range of the tweens, so -1 in a result means nothing has written yet.
    float value = -1.f;
};

TEST_F(TweenTest, MadeInFrameNFirstAdvancesInFrameNPlusOne) {
    int completes = 0;
    Linear().OnComplete([&] { ++completes; });
    // Making the tween writes nothing, not even its start value.
    EXPECT_EQ(value, -1.f);
    EXPECT_EQ(Run(3), (std::vector<float>{0.25f, 0.5f, 0.75f}));
    EXPECT_EQ(completes, 0);
    // The fourth advance lands exactly on 1 and completes; the fifth frame finds no tween left to
    // write or to call back.
    EXPECT_EQ(Run(2), (std::vector<float>{1.f, 1.f}));
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(tweens().count(), 0u);
}

TEST_F(TweenTest, MadeDuringUpdateIsUntouchedUntilTheNextFrame) {
    probe->onUpdate = [this] {
        // Frames count from 1 here, so the tween is made in the second one. That frame still reads
        // -1, and 0.25 comes in the third.
        if (Time::frameCount == 2) Linear();
    };
    EXPECT_EQ(Run(4), (std::vector<float>{-1.f, -1.f, 0.25f, 0.5f}));
}

TEST_F(TweenTest, AdvancesAfterRoutinesAndBeforeLateUpdate) {
    // The address is a parameter because a coroutine copies its parameters into its own frame,
    // while captures stay in the lambda object.
    auto reader = [](float* v) -> Routine {
        for (;;) {
            // Waiting before the first record keeps the start of the routine out of the log, so
            // one frame gives one line.
            co_await NextFrame{};
            Record("routine " + std::to_string(*v));
        }
    };
    probe->StartCoroutine(reader(&value));
    probe->onLateUpdate = [this] { Record("late " + std::to_string(value)); };
    value = 0.f;
    Linear();
    Run(1);
    // Within the same frame the routine still sees 0 and LateUpdate already sees 0.25, which
    // places the tween pass between them.
    EXPECT_EQ(g_log, (Lines{"routine 0.000000", "late 0.250000"}));
}

TEST_F(TweenTest, ScaledTimeUnlessMarkedUnscaled) {
    float unscaledValue = 0.f;
    tweens()
        .FloatFromTo(target, 0.f, 1.f, kFour, [&](float v) { unscaledValue = v; })
        .SetEase(Ease::Linear)
        .SetUpdate(true);
    Linear();
    // At half speed two frames count as one for the scaled tween, giving 0.25, while the unscaled
    // one moves two quarters to 0.5.
    Time::timeScale = 0.5f;
    Run(2);
    EXPECT_EQ(value, 0.25f);
    EXPECT_EQ(unscaledValue, 0.5f);
    // A scale of zero holds the scaled tween where it is; the unscaled one plays its last two
    // frames to the end.
    Time::timeScale = 0.f;
    Run(2);
    EXPECT_EQ(value, 0.25f);
    EXPECT_EQ(unscaledValue, 1.f);
}

TEST_F(TweenTest, DefaultEaseIsOutQuad) {
    tweens().FloatFromTo(target, 0.f, 1.f, kFour, [this](float v) { value = v; });
    // Out-quad is 1 - (1 - t)^2: at t = 0.25 that is 1 - 0.5625 = 0.4375.
    EXPECT_EQ(Run(4), (std::vector<float>{0.4375f, 0.75f, 0.9375f, 1.f}));
}

TEST_F(TweenTest, EveryEaseStartsAtZeroAndEndsAtOne) {
    // Walks the enum by number, so it relies on the eases being contiguous from Linear to
    // InOutBounce.
    for (int e = static_cast<int>(Ease::Linear); e <= static_cast<int>(Ease::InOutBounce); ++e) {
        SCOPED_TRACE(e);
        EXPECT_NEAR(Evaluate(static_cast<Ease>(e), 0.f), 0.f, 1e-6f);
        // The end is compared exactly, unlike the start: a finished tween has to land on its end
        // value, not near it.
        EXPECT_EQ(Evaluate(static_cast<Ease>(e), 1.f), 1.f);
    }
    EXPECT_NEAR(Evaluate(Ease::InOutSine, 0.5f), 0.5f, 1e-6f);
    EXPECT_EQ(Evaluate(Ease::InQuad, 0.5f), 0.25f);
    EXPECT_LT(Evaluate(Ease::InBack, 0.2f), 0.f);  // back eases overshoot

    // Inside the curve every ease is its own: values at 0.3 and 0.8 worked out from the
    // textbook formulas (back 1.70158, elastic period 0.3, in-out elastic 0.45), so a curve
    // mapped to its neighbour (out-bounce to in-bounce, say) shows. Both points are needed:
    // at 0.3 alone out-elastic and out-expo meet.
    struct Mid {
        Ease ease;
        float at03, at08;
    };
    const Mid mids[] = {
        {Ease::Linear, 0.300000f, 0.800000f},      {Ease::InSine, 0.108993f, 0.690983f},
        {Ease::OutSine, 0.453990f, 0.951057f},     {Ease::InOutSine, 0.206107f, 0.904508f},
        {Ease::InQuad, 0.090000f, 0.640000f},      {Ease::OutQuad, 0.510000f, 0.960000f},
        {Ease::InOutQuad, 0.180000f, 0.920000f},   {Ease::InCubic, 0.027000f, 0.512000f},
        {Ease::OutCubic, 0.657000f, 0.992000f},    {Ease::InOutCubic, 0.108000f, 0.968000f},
        {Ease::InQuart, 0.008100f, 0.409600f},     {Ease::OutQuart, 0.759900f, 0.998400f},
        {Ease::InOutQuart, 0.064800f, 0.987200f},  {Ease::InQuint, 0.002430f, 0.327680f},
        {Ease::OutQuint, 0.831930f, 0.999680f},    {Ease::InOutQuint, 0.038880f, 0.994880f},
        {Ease::InExpo, 0.007812f, 0.250000f},      {Ease::OutExpo, 0.875000f, 0.996094f},
        {Ease::InOutExpo, 0.031250f, 0.992188f},   {Ease::InCirc, 0.046061f, 0.400000f},
        {Ease::OutCirc, 0.714143f, 0.979796f},     {Ease::InOutCirc, 0.100000f, 0.958258f},
        {Ease::InBack, -0.080200f, 0.294198f},     {Ease::OutBack, 0.907132f, 1.046451f},
        {Ease::InOutBack, -0.078833f, 1.092556f},  {Ease::InElastic, -0.003906f, -0.125000f},
        {Ease::OutElastic, 0.875000f, 1.001953f},  {Ease::InOutElastic, 0.023939f, 1.003906f},
        {Ease::InBounce, 0.069375f, 0.697500f},    {Ease::OutBounce, 0.680625f, 0.940000f},
        {Ease::InOutBounce, 0.045000f, 0.886250f},
    };
    // An ease added before InOutBounce fails here until it gets a row. Together with the order
    // check below, this makes each ease appear exactly once.
    ASSERT_EQ(std::size(mids), static_cast<size_t>(Ease::InOutBounce) + 1) << "one row per ease";
    for (size_t i = 0; i < std::size(mids); ++i) {
        EXPECT_EQ(static_cast<size_t>(mids[i].ease), i) << "rows in the order of the enum";
        EXPECT_NEAR(Evaluate(mids[i].ease, 0.3f), mids[i].at03, 1e-4f) << "ease " << i << " at 0.3";
        EXPECT_NEAR(Evaluate(mids[i].ease, 0.8f), mids[i].at08, 1e-4f) << "ease " << i << " at 0.8";
    }
}

TEST_F(TweenTest, SpeedBasedDurationIsDistanceOverSpeed) {
    // The third argument is a speed here, not a duration. From the origin to (3, 4, 0) is 5 units,
    // so the move lasts 0.5 seconds, or 32 frames.
    Tween t = tweens().DOMove(target->transform(), {3, 4, 0}, 10.f).SetSpeedBased().SetEase(Ease::Linear);
    Run(1);
    EXPECT_EQ(t.Duration(), 0.5f);  // 5 units at 10 per second
    Run(15);
    // Sixteen of the 32 frames have passed, so x is half of 3. After 31 the tween is still active,
    // and the 32nd ends it.
    EXPECT_NEAR(target->transform().position().x, 1.5f, 1e-6f);
    Run(15);
    EXPECT_TRUE(t.IsActive());
    Run(1);
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(target->transform().position(), Vec3(3, 4, 0));
}

TEST_F(TweenTest, KillWithoutCompletingLeavesTheValue) {
    int completes = 0;
    Tween t = Linear().OnComplete([&] { ++completes; });
    Run(2);
    t.Kill();
    EXPECT_FALSE(t.IsActive());
    // The value stays at the 0.5 reached after two frames: a plain kill neither jumps to the end
    // nor goes back to the start.
    EXPECT_EQ(Run(4), (std::vector<float>{0.5f, 0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(completes, 0);
    t.Kill(true);  // a dead tween stays dead
    EXPECT_EQ(completes, 0);
}

TEST_F(TweenTest, CompletingJumpsToTheEndAndRunsTheCallbackOnce) {
    int completes = 0;
    Tween t = Linear().OnComplete([&] { ++completes; });
    Run(1);
    t.Kill(true);
    // The jump from 0.25 to 1 and the callback both happen inside the Kill call, with no frame in
    // between.
    EXPECT_EQ(value, 1.f);
    EXPECT_EQ(completes, 1);
    Run(4);
    EXPECT_EQ(completes, 1);

    // Also before the first advance: the start is taken, then the end applied.
    Tween u = tweens().DOMove(target->transform(), {2, 0, 0}, 1.f).OnComplete([&] { ++completes; });
    u.Kill(true);
    EXPECT_EQ(target->transform().position(), Vec3(2, 0, 0));
    EXPECT_EQ(completes, 2);
}

TEST_F(TweenTest, KillByTargetStopsOnlyThatTargetsTweens) {
    GameObject& other = scene->CreateGameObject("Other");
    float otherValue = 0.f;
    Linear();
    tweens().DOMove(target->transform(), {1, 0, 0}, kFour);
    tweens().FloatFromTo(&other, 0.f, 1.f, kFour, [&](float v) { otherValue = v; }).SetEase(Ease::Linear);
    Run(1);
    // The result is the number of tweens killed: the float tween and the move, though one was
    // given the object and the other its transform.
    EXPECT_EQ(tweens().Kill(target), 2);
    Run(1);
    EXPECT_EQ(value, 0.25f);
    EXPECT_EQ(otherValue, 0.5f);
    EXPECT_EQ(tweens().Kill(target), 0);

    int completes = 0;
    tweens().FloatFromTo(&other, 5.f, 9.f, 1.f, [&](float v) { otherValue = v; }).OnComplete([&] {
        ++completes;
    });
    // Two tweens end here, the one half-way through and the one just made, but only the second has
    // a callback to count.
    EXPECT_EQ(tweens().Kill(&other, true), 2);
    EXPECT_EQ(completes, 1);
}

TEST_F(TweenTest, ZeroDurationWithADelayEndsWhenTheDelayHasPassed) {
    int64_t completedAt = -1, startedAt = -1;
    tweens().Delay(target, kFour).OnComplete([&] { completedAt = Time::frameCount; });
    tweens().FloatFromTo(target, 0.f, 7.f, 0.f, [this](float v) { value = v; }).SetDelay(kFour).OnStart([&] {
        startedAt = Time::frameCount;
    });
    // The delay covers the first three frames, which leave -1 in place. In the fourth it has
    // passed, and the tween starts and ends at once on 7.
    EXPECT_EQ(Run(5), (std::vector<float>{-1.f, -1.f, -1.f, 7.f, 7.f}));
    EXPECT_EQ(completedAt, 4);
    EXPECT_EQ(startedAt, 4);

    // Without a delay it ends at its first advance.
    Linear(0.f);
    Run(1);
    EXPECT_EQ(value, 1.f);
}

TEST_F(TweenTest, DelayThenPlayFromWhereTheTargetIsWhenTheDelayEnds) {
    tweens().DOMove(target->transform(), {4, 0, 0}, kFour).SetDelay(2 * kDt).SetEase(Ease::Linear);
    Run(1);
    target->transform().SetPosition({2, 0, 0});
    Run(2);
    // The delay ends in frame 2, so frame 3 is a quarter of the way from 2 to 4. A start taken
    // when the tween was made would give 1 instead.
    EXPECT_EQ(target->transform().position().x, 2.5f);
}

TEST_F(TweenTest, LoopsRestartAndComplete) {
    int completes = 0;
    Linear().SetLoops(3).OnComplete([&] { ++completes; });
    // A frame that ends a round shows the start of the next one, so frames 4 and 8 read 0. Only
    // the last round shows its end value, in frame 12.
    EXPECT_EQ(Run(12), (std::vector<float>{0.25f, 0.5f, 0.75f, 0.f, 0.25f, 0.5f, 0.75f, 0.f, 0.25f, 0.5f,
                                           0.75f, 1.f}));
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(tweens().count(), 0u);
}

TEST_F(TweenTest, YoyoPlaysBackAndForth) {
    Linear().SetLoops(2, LoopType::Yoyo);
    // Two loops are one trip out and one back, so the tween finishes at its start value, and the
    // ninth frame leaves it there.
    EXPECT_EQ(Run(9), (std::vector<float>{0.25f, 0.5f, 0.75f, 1.f, 0.75f, 0.5f, 0.25f, 0.f, 0.f}));
    EXPECT_EQ(tweens().count(), 0u);
}

TEST_F(TweenTest, EndlessLoopsNeverComplete) {
    int completes = 0;
    Tween t = Linear().SetLoops(-1, LoopType::Yoyo).OnComplete([&] { ++completes; });
    // A round trip takes 8 frames, so index 3 is the first turn, index 7 the first return, and
    // index 199 the end of the 25th trip.
    const auto values = Run(200);
    EXPECT_EQ(completes, 0);
    EXPECT_TRUE(t.IsActive());
    EXPECT_EQ(values[3], 1.f);
    EXPECT_EQ(values[7], 0.f);
    EXPECT_EQ(values[199], 0.f);
    t.Kill();
    // The count drops within the Kill call, without waiting for a frame.
    EXPECT_EQ(tweens().count(), 0u);
}

TEST_F(TweenTest, DeactivationDoesNotStopATween) {
    Linear();
    Run(1);
    target->SetActive(false);
    EXPECT_EQ(Run(3), (std::vector<float>{0.5f, 0.75f, 1.f}));
}

TEST_F(TweenTest, TweenWhoseTargetIsDestroyedStopsWithoutTouchingIt) {
    int writes = 0, updates = 0, completes = 0;
    tweens()
        .FloatFromTo(target, 0.f, 1.f, kFour, [&](float) { ++writes; })
        .OnUpdate([&] { ++updates; })
        .OnComplete([&] { ++completes; });
    Tween move = tweens().DOMove(target->transform(), {1, 0, 0}, kFour);
    Run(1);
    scene->Destroy(target);
    Run(1);  // destruction happens at the end of this frame
    // Destroy is deferred, so the target still exists during the second frame's tween pass and
    // gets a second write.
    EXPECT_EQ(writes, 2);
    Run(5);
    EXPECT_EQ(writes, 2);
    EXPECT_EQ(updates, 2);
    EXPECT_EQ(completes, 0);
    EXPECT_FALSE(move.IsActive());
    // Completing through an old handle must do nothing: applying the end value would write to a
    // transform that is gone.
    move.Kill(true);
    EXPECT_EQ(completes, 0);
    EXPECT_EQ(tweens().count(), 0u);
}

TEST_F(TweenTest, LinkedTweenStopsWhenItsCallbacksOwnerIsDestroyed) {
    GameObject& owner = scene->CreateGameObject("Owner");
    int completes = 0;
    // The tween's own target stays alive, so only the link can stop it. The owner lasts until the
    // end of the second frame, hence 0.5 below.
    Linear().SetLink(&owner).OnComplete([&] { ++completes; });
    Run(1);
    scene->Destroy(&owner);
    Run(5);
    EXPECT_EQ(value, 0.5f);
    EXPECT_EQ(completes, 0);
    EXPECT_EQ(tweens().count(), 0u);
}

TEST_F(TweenTest, CallbacksMayStartAndKillTweens) {
    Tween first = Linear(2 * kDt);
    float second = 0.f;
    first.OnComplete([&] {
        tweens().FloatFromTo(target, 0.f, 1.f, kFour, [&](float v) { second = v; }).SetEase(Ease::Linear);
    });
    // Declared first so that the callback can capture it by reference. It is assigned before the
    // first advance, when the callback first runs, and at 100 seconds only the kill can end it.
    Tween self;
    self = tweens().FloatFromTo(target, 0.f, 1.f, 100.f, [](float) {}).OnUpdate([&] { self.Kill(); });
    Run(2);
    EXPECT_EQ(second, 0.f);  // made during this frame's pass: starts next frame
    Run(1);
    EXPECT_EQ(second, 0.25f);
    EXPECT_FALSE(self.IsActive());
}

TEST_F(TweenTest, RotationsTakeTheShorterArc) {
    target->transform().SetRotation(math::Euler(0, 350, 0));
    tweens().DORotate(target->transform(), math::Euler(0, 30, 0), 2 * kDt).SetEase(Ease::Linear);
    Run(1);
    // From 350 to 30 degrees the short way is 40 degrees through 0, so half-way is 10. The long
    // way round would pass 190.
    EXPECT_LT(math::Angle(target->transform().rotation(), math::Euler(0, 10, 0)), 0.5f);
    Run(1);
    EXPECT_LT(math::Angle(target->transform().rotation(), math::Euler(0, 30, 0)), 1e-2f);
}

TEST_F(TweenTest, ColoursAndScales) {
    Color c{0, 0, 0, 0};
    // The start colour is read through the getter, so after one of two frames each channel is half
    // its end value.
    tweens()
        .ColorTo(
            target, [&] { return c; }, [&](Color v) { c = v; }, Color{1, 0.5f, 0, 1}, 2 * kDt)
        .SetEase(Ease::Linear);
    tweens().DOScale(target->transform(), 3.f, 2 * kDt).SetEase(Ease::Linear);
    Run(1);
    EXPECT_EQ(c, (Color{0.5f, 0.25f, 0, 0.5f}));
    // A single number scales all axes; half-way from 1 to 3 is 2.
    EXPECT_EQ(target->transform().localScale(), Vec3(2.f));
}

}  // namespace
