// Frame order: input -> fixed steps -> Update -> routines -> tweens -> animation -> LateUpdate
// -> render -> overlay -> destroys; Start before a component's first Update or LateUpdate.
#include "SceneFixture.h"

namespace coretest {
namespace {

using Lines = std::vector<std::string>;

// Components, a scene system, routines and tweens all write to one log, and the tests compare it
// with the expected sequence of stages. The main fixture makes the fixed delta equal to kDt, so a
// default frame owes one fixed step; tests that need another ratio set their own. A second,
// parameterised fixture counts fixed steps over a run of frames. This routine waits before it
// records, so starting it logs nothing and it then writes one line per frame for as long as it
// lives.
Routine Ticker(std::string line) {
    for (;;) {
        co_await NextFrame{};
        Record(line);
    }
}

class FrameOrderTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        Time::fixedDeltaTime = kDt;  // exactly one fixed step per frame
    }
};

TEST_F(FrameOrderTest, EveryStageRunsInOrderAndDestroysComeLast) {
    // Asking for the system is enough to put it in the scene; tests that skip this call get no
    // "sys." lines.
    scene->GetSystem<RecordingSystem>();
    GameObject& a = Make("A");
    a.GetComponent<Recorder>()->StartCoroutine(Ticker("A.routine"));
    // At 100 seconds the tween cannot complete during the test, so its line disappears because its
    // owner A is destroyed.
    scene->tweens().FloatFromTo(&a, 0.f, 1.f, 100.f, [](float) {}).OnUpdate([] { Record("A.tween"); });
    Log().clear();

    Frame();
    EXPECT_EQ(Log(),
              (Lines{"frame 1", "sys.Input", "A.Start", "A.FixedUpdate", "sys.FixedStep", "A.Update",
                     "A.routine", "A.tween", "sys.Animate", "A.LateUpdate", "sys.Render", "sys.Overlay"}));

    Log().clear();
    Hooks()["A.Update"] = [this](Recorder& r) { scene->Destroy(&r.gameObject()); };
    Frame();
    // A is destroyed from its own Update, yet its routine, tween and LateUpdate still run. The
    // system hears of the destroyed object after A.OnDestroy.
    EXPECT_EQ(Log(), (Lines{"frame 2", "sys.Input", "A.FixedUpdate", "sys.FixedStep", "A.Update", "A.routine",
                            "A.tween", "sys.Animate", "A.LateUpdate", "sys.Render", "sys.Overlay",
                            "A.OnDisable", "A.OnDestroy", "sys.Destroyed:A"}));

    Log().clear();
    Frame();
    EXPECT_EQ(Log(),
              (Lines{"frame 3", "sys.Input", "sys.FixedStep", "sys.Animate", "sys.Render", "sys.Overlay"}));
}

TEST_F(FrameOrderTest, StartComesBeforeTheFirstFixedUpdateUpdateAndLateUpdate) {
    Make("A");
    Frame();
    // The log is not cleared after Make, so Awake and OnEnable, which run inside it, lead the
    // sequence.
    EXPECT_EQ(Matching("A."),
              (Lines{"A.Awake", "A.OnEnable", "A.Start", "A.FixedUpdate", "A.Update", "A.LateUpdate"}));
    Log().clear();
    Frame();
    EXPECT_TRUE(Only("Start").empty());
}

TEST_F(FrameOrderTest, ComponentMadeDuringUpdateStartsBeforeItsFirstLateUpdate) {
    Make("A");
    Frame();
    Hooks()["A.Update"] = [this](Recorder&) {
        Hooks().erase("A.Update");
        Make("N");
    };
    Log().clear();
    Frame();
    // N misses the Update stage it was made in, but its Start still runs ahead of the LateUpdate
    // stage of the same frame.
    EXPECT_EQ(Log(), (Lines{"frame 2", "A.FixedUpdate", "A.Update", "N.Awake", "N.OnEnable", "N.Start",
                            "A.LateUpdate", "N.LateUpdate"}));
    Log().clear();
    Frame();
    EXPECT_EQ(Matching("N."), (Lines{"N.FixedUpdate", "N.Update", "N.LateUpdate"}));
}

TEST_F(FrameOrderTest, ComponentMadeDuringLateUpdateStartsNextFrameBeforeItsUpdate) {
    Make("A");
    Frame();
    Hooks()["A.LateUpdate"] = [this](Recorder&) {
        Hooks().erase("A.LateUpdate");
        Make("N");
    };
    Log().clear();
    Frame();
    // No Update or LateUpdate is left for N in this frame, so Start waits for the next one.
    EXPECT_EQ(Matching("N."), (Lines{"N.Awake", "N.OnEnable"}));
    Log().clear();
    Frame();
    EXPECT_EQ(Matching("N."), (Lines{"N.Start", "N.FixedUpdate", "N.Update", "N.LateUpdate"}));
}

TEST_F(FrameOrderTest, ComponentMadeInStartIsStartedBeforeUpdateOfTheSameFrame) {
    // Starting A creates another component that needs Start, so the starting pass must also reach
    // components added while it runs.
    Hooks()["A.Start"] = [this](Recorder&) { Make("N"); };
    Make("A");
    Log().clear();
    Time::fixedDeltaTime = 1.f;  // no fixed steps
    Frame();
    EXPECT_EQ(Log(), (Lines{"frame 1", "A.Start", "N.Awake", "N.OnEnable", "N.Start", "A.Update", "N.Update",
                            "A.LateUpdate", "N.LateUpdate"}));
}

// Fixed steps follow scaled time; with 60 frames and 50 steps a second some frames have none.
// A frame far behind runs at most 8 steps and drops the rest of its backlog.
struct FixedCase {
    // Becomes the suffix of the generated test name, so it must be unique and hold no spaces or
    // punctuation.
    const char* name;
    float frameDt, fixedDt, timeScale;
    // The last three are expectations for the whole run: total fixed steps, frames that ran none,
    // and the largest number in a single frame.
    int frames, steps, framesWithoutStep, mostInOneFrame;
    float firstFrameDt = 0.f;  // the first frame's time when it differs from frameDt
};

class FixedStepTest : public SceneTest, public ::testing::WithParamInterface<FixedCase> {};

TEST_P(FixedStepTest, StepsPerFrame) {
    const FixedCase& c = GetParam();
    Time::fixedDeltaTime = c.fixedDt;
    Time::timeScale = c.timeScale;
    scene->GetSystem<RecordingSystem>();
    int total = 0, without = 0, most = 0;
    for (int f = 0; f < c.frames; ++f) {
        // Clearing for each frame makes the match count below that frame's own steps, not a
        // running total.
        Log().clear();
        Frame(f == 0 && c.firstFrameDt > 0.f ? c.firstFrameDt : c.frameDt);
        const int n = static_cast<int>(Matching("sys.FixedStep").size());
        total += n;
        without += n == 0;
        most = std::max(most, n);
    }
    EXPECT_EQ(total, c.steps);
    EXPECT_EQ(without, c.framesWithoutStep);
    EXPECT_EQ(most, c.mostInOneFrame);
}

// In the first case 60 frames of 1/60 s make one second, which holds 50 steps of 0.02 s; with at
// most one step per frame, 10 frames have none. HalfSpeed scales 2 * kDt down to kDt, one step per
// frame. FarBehindEveryFrame hits the cap in all 3 frames, giving 3 * 8 = 24.
INSTANTIATE_TEST_SUITE_P(Rates, FixedStepTest,
                         ::testing::Values(FixedCase{"SixtyFramesFiftySteps", 1.f / 60, 0.02f, 1.f, 60, 50,
                                                     10, 1},
                                           FixedCase{"OneStepPerFrame", kDt, kDt, 1.f, 64, 64, 0, 1},
                                           FixedCase{"TwoStepsPerFrame", 2 * kDt, kDt, 1.f, 8, 16, 0, 2},
                                           FixedCase{"HalfSpeed", 2 * kDt, kDt, 0.5f, 8, 8, 0, 1},
                                           FixedCase{"Paused", kDt, kDt, 0.f, 8, 0, 8, 0},
                                           // Owes 10 steps: runs 8, then one per frame again.
                                           FixedCase{"FarBehind", kDt, kDt, 1.f, 4, 8 + 3, 0, 8, 10 * kDt},
                                           FixedCase{"FarBehindEveryFrame", 10 * kDt, kDt, 1.f, 3, 24, 0, 8}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FrameOrderTest, FixedUpdateReadsTheFixedDeltaAndUpdateTheScaledOne) {
    Time::fixedDeltaTime = kDt;
    Time::timeScale = 0.5f;
    Make("A");
    // Starting at -1 makes the checks fail if a hook never ran.
    float inFixed = -1, inUpdate = -1, unscaled = -1;
    bool flagInFixed = false;
    Hooks()["A.FixedUpdate"] = [&](Recorder&) {
        inFixed = Time::deltaTime;
        flagInFixed = Time::inFixedStep;
    };
    Hooks()["A.Update"] = [&](Recorder&) {
        inUpdate = Time::deltaTime;
        unscaled = Time::unscaledDeltaTime;
    };
    // Half speed turns 4 * kDt into 2 * kDt of scaled time. That is what Update reads, while each
    // fixed step still reads kDt.
    Frame(4 * kDt);
    EXPECT_EQ(inFixed, kDt);
    EXPECT_TRUE(flagInFixed);
    EXPECT_EQ(inUpdate, 2 * kDt);
    EXPECT_EQ(unscaled, 4 * kDt);
    EXPECT_FALSE(Time::inFixedStep);
    EXPECT_EQ(Time::frameCount, 1);
    EXPECT_EQ(Time::time, 2 * kDt);
    EXPECT_EQ(Time::unscaledTime, 4 * kDt);
}

// A new scene (a reload) continues the frame count, so waits and tweens begun while it is
// built are timed like any others.
TEST_F(FrameOrderTest, FrameCountContinuesAcrossScenes) {
    Frame();
    // The old scene is gone before the new one is built; a plain assignment would construct the
    // second while the first still existed.
    scene.reset();
    scene = std::make_unique<Scene>();
    GameObject& a = Make("A");
    a.GetComponent<Recorder>()->StartCoroutine(Ticker("A.routine"));
    Log().clear();
    Frame();
    EXPECT_EQ(Matching("A.routine").size(), 1u);
    EXPECT_EQ(Time::frameCount, 2);
}

TEST_F(FrameOrderTest, PauseReachesActiveComponentsOnly) {
    Make("A");
    // Off awakens while active and is switched off afterwards, so its silence comes from being
    // inactive, not from never having been awake.
    Make("Off").SetActive(false);
    Log().clear();
    scene->SendApplicationPause(true);
    scene->SendApplicationPause(false);
    EXPECT_EQ(Log(), (Lines{"A.Pause", "A.Resume"}));
}

}  // namespace
}  // namespace coretest
