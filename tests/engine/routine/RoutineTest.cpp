// Timed routines frame by frame: synchronous to the first wait, NextFrame, WaitSeconds on
// scaled time (never the frame the wait began), WaitUntil, start-order resumption after every
// Update, stopping, nesting.
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "EngineTest.h"
#include "engine/core/Component.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace {

using namespace engine;
using Lines = std::vector<std::string>;

// Sums and small multiples of this step carry no rounding error, so a wait of exactly four frames
// can be compared for equality.
constexpr float kDt = 1.f / 64.f;  // exact in binary

// Runners, routines and guards all write here, so one comparison checks the order of everything
// that happened.
Lines g_log;
void Record(const std::string& s) {
    g_log.push_back(s);
}

// Logs its Update; runs an optional hook after.
class Runner : public Component {
public:
    std::string name;
    std::function<void(Runner&)> onUpdate;
    void Update() override {
        Record(name + ".Update");
        if (onUpdate) onUpdate(*this);
    }
};

// Logs when the coroutine frame holding it is freed.
struct FrameGuard {
    std::string line;
    // Runs both when the body reaches its end and when a routine suspended at a wait is destroyed,
    // so the line marks the moment of freeing in either case.
    ~FrameGuard() { Record(line); }
};

// The name is taken by value because a coroutine copies its parameters into its frame; a reference
// to the caller's temporary would dangle after the first wait. The loop never ends, so only
// stopping it or freeing its scene does.
Routine Ticker(std::string name) {
    for (;;) {
        co_await NextFrame{};
        Record(name);
    }
}

Routine OneWait(std::string name) {
    Record(name + " begins");
    co_await NextFrame{};
    Record(name + " resumed");
}

// The result goes through a pointer, as the routine outlives the call that starts it. The target
// must live until the routine has resumed or been stopped.
Routine WaitThenMark(float seconds, int64_t* resumedAt) {
    co_await WaitSeconds{seconds};
    *resumedAt = Time::frameCount;
}

Routine WaitRealtimeThenMark(float seconds, int64_t* resumedAt) {
    co_await WaitSecondsRealtime{seconds};
    *resumedAt = Time::frameCount;
}

class RoutineTest : public EngineTest {
protected:
    void SetUp() override { Fresh(); }
    // A new scene, clock and log: for the test, and again for each case of a test that loops
    // over cases (gtest's SetUp and TearDown stay its own).
    void Fresh() {
        // The order matters: freeing the old scene can still make guards write lines, so the log
        // is cleared after it, and the new scene is made last, on the reset clock.
        scene.reset();
        StartOver();
        Time::fixedDeltaTime = 1.f;
        g_log.clear();
        scene = std::make_unique<Scene>();
    }
    void TearDown() override {
        // The scene goes before the log is cleared, since routines freed with it may still record.
        scene.reset();
        g_log.clear();
    }
    Runner& Make(const std::string& name) {
        GameObject& go = scene->CreateGameObject(name);
        auto* r = go.AddComponent<Runner>();
        r->name = name;
        return *r;
    }
    void Frame(float dt = kDt) {
        // The frame counter rises inside Step, so one is added to name the frame about to run.
        Record("frame " + std::to_string(Time::frameCount + 1));
        scene->Step(dt);
    }
    void Frames(int n, float dt = kDt) {
        for (int i = 0; i < n; ++i) Frame(dt);
    }
    std::unique_ptr<Scene> scene;
};

TEST_F(RoutineTest, RunsSynchronouslyToItsFirstWait) {
    Runner& a = Make("A");
    // The body runs inside this call up to its first co_await, so its first line is logged before
    // the handle is returned.
    RoutineHandle h = a.StartCoroutine(OneWait("r"));
    EXPECT_EQ(g_log, (Lines{"r begins"}));
    EXPECT_TRUE(h.valid());
    EXPECT_TRUE(scene->routines().IsRunning(h));
    Frame();
    EXPECT_EQ(g_log, (Lines{"r begins", "frame 1", "A.Update", "r resumed"}));
    EXPECT_FALSE(scene->routines().IsRunning(h));
    EXPECT_EQ(scene->routines().count(), 0u);
}

TEST_F(RoutineTest, RoutineWithoutAWaitFinishesInsideStart) {
    Runner& a = Make("A");
    // The lambda captures nothing on purpose: captures live in the lambda object, not in the
    // coroutine frame, so a resumed body could outlive them. The routines below take what they
    // need as parameters.
    auto body = []() -> Routine {
        Record("all of it");
        co_return;
    };
    RoutineHandle h = a.StartCoroutine(body());
    EXPECT_EQ(g_log, (Lines{"all of it"}));
    // The handle is returned after the body has already finished, so it names a routine that is no
    // longer running.
    EXPECT_FALSE(scene->routines().IsRunning(h));
    EXPECT_EQ(scene->routines().count(), 0u);
}

TEST_F(RoutineTest, NextFrameResumesInTheNextFrameAfterEveryUpdate) {
    Runner& a = Make("A");
    Make("B");
    a.onUpdate = [](Runner& self) {
        // The hook removes itself so the routine is started in frame 1 only.
        self.onUpdate = nullptr;
        self.StartCoroutine(OneWait("r"));
    };
    Frames(2);
    // The routine begins between the two Updates of frame 1, yet it is not resumed when routines
    // get their turn later in that frame; it waits for frame 2, after B.
    EXPECT_EQ(g_log, (Lines{"frame 1", "A.Update", "r begins", "B.Update", "frame 2", "A.Update", "B.Update",
                            "r resumed"}));
}

// WaitSeconds{s} resumes on the first frame at which the scaled time since the wait began is
// at least s, and never in the frame it began, even for 0.
struct WaitCase {
    const char* name;
    // frameDt is the unscaled time handed to each step; the scene multiplies it by timeScale
    // before the wait counts it.
    float seconds, frameDt, timeScale;
    // Counted from the frame in which the wait began, so it is at least 1.
    int framesAfterStart;
};

class WaitSecondsTest : public RoutineTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(WaitSecondsTest, ResumesOnTheFirstFrameWhenEnoughScaledTimeHasPassed) {
    const WaitCase& c = GetParam();
    // Once begun before the first frame, once from the Update of frame 3.
    for (int64_t startFrame : {0, 3}) {
        SCOPED_TRACE(startFrame);
        Fresh();
        Time::timeScale = c.timeScale;
        Runner& a = Make("A");
        int64_t resumedAt = -1;
        // With start frame 0 the wait begins before any step, and the hook below never fires,
        // because Update first sees frame 1.
        if (startFrame == 0) a.StartCoroutine(WaitThenMark(c.seconds, &resumedAt));
        a.onUpdate = [&](Runner& self) {
            if (Time::frameCount == startFrame) self.StartCoroutine(WaitThenMark(c.seconds, &resumedAt));
        };
        // The limit of 40 frames ends the loop if the routine never resumes; resumedAt then stays
        // -1 and the check fails.
        for (int i = 0; i < 40 && resumedAt < 0; ++i) Frame(c.frameDt);
        EXPECT_EQ(resumedAt, startFrame + c.framesAfterStart);
    }
}

// A wait ends on a whole frame, at or after its time. 0.05 s is 3.2 frames and so takes 4. At half
// speed a frame adds only half a step, so a wait of two steps also takes 4.
INSTANTIATE_TEST_SUITE_P(Cases, WaitSecondsTest,
                         ::testing::Values(WaitCase{"Zero", 0.f, kDt, 1.f, 1},
                                           WaitCase{"OneFrame", kDt, kDt, 1.f, 1},
                                           WaitCase{"ExactlyFourFrames", 4 * kDt, kDt, 1.f, 4},
                                           WaitCase{"JustOverThreeFrames", 0.05f, kDt, 1.f, 4},
                                           WaitCase{"JustUnderTwoFrames", 2 * kDt - 1e-4f, kDt, 1.f, 2},
                                           WaitCase{"HalfSpeed", 2 * kDt, kDt, 0.5f, 4},
                                           WaitCase{"LongFrames", kDt, 2 * kDt, 1.f, 1},
                                           WaitCase{"DoubleSpeed", 4 * kDt, kDt, 2.f, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RoutineTest, WaitSecondsNeverResumesWhilePausedButRealtimeWaitsDo) {
    Runner& a = Make("A");
    int64_t scaled = -1, realtime = -1;
    a.StartCoroutine(WaitThenMark(0.f, &scaled));
    // Unscaled time keeps running at time scale 0, so four steps are reached in frame 4.
    a.StartCoroutine(WaitRealtimeThenMark(4 * kDt, &realtime));
    Time::timeScale = 0.f;
    Frames(10);
    EXPECT_EQ(realtime, 4);
    // Zero seconds is reached at once: the pause only matters for longer waits.
    EXPECT_EQ(scaled, 1);
    int64_t longWait = -1;
    // Begun after frame 10, this wait sees no scaled time through frame 20. The one running frame
    // after that, the 21st, adds exactly the step it needs.
    a.StartCoroutine(WaitThenMark(kDt, &longWait));
    Frames(10);
    EXPECT_EQ(longWait, -1);
    Time::timeScale = 1.f;
    Frame();
    EXPECT_EQ(longWait, 21);
}

TEST_F(RoutineTest, RepeatedWaitsDoNotDriftOrRunTwiceInAFrame) {
    Runner& a = Make("A");
    auto every = [](float s) -> Routine {
        for (;;) {
            co_await WaitSeconds{s};
            Record("tick " + std::to_string(Time::frameCount));
        }
    };
    // The two-step routine ticks in frames 2 and 4, the zero one in every frame, hence the doubled
    // lines. A zero wait begun during a resume is left for the next frame; otherwise this loop
    // would never give control back.
    a.StartCoroutine(every(2 * kDt));
    a.StartCoroutine(every(0.f));
    Frames(4);
    EXPECT_EQ(g_log, (Lines{"frame 1", "A.Update", "tick 1", "frame 2", "A.Update", "tick 2", "tick 2",
                            "frame 3", "A.Update", "tick 3", "frame 4", "A.Update", "tick 4", "tick 4"}));
}

TEST_F(RoutineTest, WaitUntilTestsAtOnceThenOncePerFrame) {
    Runner& a = Make("A");
    Runner& b = Make("B");
    int calls = 0;
    bool flag = false;
    auto body = [](int* calls, bool* flag) -> Routine {
        // The capture copies the two pointers, not the values, so the condition sees later changes
        // to flag and its calls are counted in the test's variable.
        co_await WaitUntil{[=] {
            ++*calls;
            return *flag;
        }};
        Record("until done");
    };
    a.StartCoroutine(body(&calls, &flag));
    EXPECT_EQ(calls, 1);
    b.onUpdate = [&](Runner&) {
        if (Time::frameCount == 3) flag = true;
    };
    Frames(2);
    // One test at the start and one in each of the two frames. Frame 3 makes the fourth, which
    // holds, and after that the condition is not called again.
    EXPECT_EQ(calls, 3);
    g_log.clear();
    Frame();
    // The condition set in Update is seen by the routine of the same frame.
    EXPECT_EQ(g_log, (Lines{"frame 3", "A.Update", "B.Update", "until done"}));
    EXPECT_EQ(calls, 4);
    Frames(3);
    EXPECT_EQ(calls, 4);
}

TEST_F(RoutineTest, WaitUntilThatHoldsAtOnceDoesNotWait) {
    Runner& a = Make("A");
    auto body = []() -> Routine {
        // A condition that already holds causes no suspension, so the body finishes inside
        // StartCoroutine.
        co_await WaitUntil{[] { return true; }};
        Record("went on");
    };
    RoutineHandle h = a.StartCoroutine(body());
    EXPECT_EQ(g_log, (Lines{"went on"}));
    EXPECT_FALSE(scene->routines().IsRunning(h));
}

TEST_F(RoutineTest, RoutinesResumeInTheOrderTheyWereStarted) {
    Runner& a = Make("A");
    Runner& b = Make("B");
    Runner& c = Make("C");
    // The start order differs from the order the components were made in, so the expected log
    // tells the two apart: updates run A, B, C while routines resume c, a, b, a2.
    c.StartCoroutine(Ticker("c"));
    a.StartCoroutine(Ticker("a"));
    b.StartCoroutine(Ticker("b"));
    a.StartCoroutine(Ticker("a2"));
    Frame();
    EXPECT_EQ(g_log, (Lines{"frame 1", "A.Update", "B.Update", "C.Update", "c", "a", "b", "a2"}));
}

TEST_F(RoutineTest, RoutineStartedByARoutineRunsAtOnceAndResumesNextFrameAfterTheOthers) {
    Runner& a = Make("A");
    auto starter = [](Runner* owner) -> Routine {
        co_await NextFrame{};
        Record("starter");
        owner->StartCoroutine(OneWait("late"));
        co_await NextFrame{};
        Record("starter again");
    };
    a.StartCoroutine(starter(&a));
    a.StartCoroutine(Ticker("ticker"));
    Frames(2);
    // The new routine's first part runs in the middle of the starter's step, before the ticker's
    // turn. Although it was added during frame 1's resumptions, it first resumes in frame 2, and
    // last, having been started last.
    EXPECT_EQ(g_log, (Lines{"frame 1", "A.Update", "starter", "late begins", "ticker", "frame 2", "A.Update",
                            "starter again", "ticker", "late resumed"}));
}

// Many routines started while a routine runs move the scheduler's storage; the running one
// must carry on unharmed.
TEST_F(RoutineTest, StartingManyRoutinesFromARoutineIsSafe) {
    Runner& a = Make("A");
    auto starter = [](Runner* owner) -> Routine {
        co_await NextFrame{};
        // Each ticker suspends at once, so none logs in this frame; all 100 log in the next one.
        for (int i = 0; i < 100; ++i) owner->StartCoroutine(Ticker("t"));
        co_await NextFrame{};
        Record("starter done");
    };
    RoutineHandle h = a.StartCoroutine(starter(&a));
    Frame();
    EXPECT_TRUE(scene->routines().IsRunning(h));
    g_log.clear();
    Frame();
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "t"), 100);
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "starter done"), 1);
    // The starter has ended by now, so only the tickers are left.
    EXPECT_EQ(scene->routines().count(), 100u);
    a.StopAllCoroutines();
    EXPECT_EQ(scene->routines().count(), 0u);
}

TEST_F(RoutineTest, StopByHandleAndAllOfAComponent) {
    Runner& a = Make("A");
    Runner& b = Make("B");
    RoutineHandle x = a.StartCoroutine(Ticker("x"));
    RoutineHandle y = a.StartCoroutine(Ticker("y"));
    b.StartCoroutine(Ticker("z"));
    Frame();
    a.StopCoroutine(x);
    // A default handle names no routine, and stopping it changes nothing.
    a.StopCoroutine(RoutineHandle{});  // harmless
    g_log.clear();
    Frame();
    EXPECT_EQ(g_log, (Lines{"frame 2", "A.Update", "B.Update", "y", "z"}));
    EXPECT_FALSE(scene->routines().IsRunning(x));
    EXPECT_TRUE(scene->routines().IsRunning(y));
    // This stops y alone: the call covers the routines started on A, and z was started on B.
    a.StopAllCoroutines();
    g_log.clear();
    Frame();
    EXPECT_EQ(g_log, (Lines{"frame 3", "A.Update", "B.Update", "z"}));
}

TEST_F(RoutineTest, RoutineStoppedEarlierInTheSameFrameDoesNotResume) {
    Runner& a = Make("A");
    // The victim's handle is passed by pointer because the victim does not exist yet when the
    // stopper starts. The stopper reads it only after its first wait, when it has been filled in.
    auto stopper = [](Runner* owner, RoutineHandle* victim) -> Routine {
        co_await NextFrame{};
        owner->StopCoroutine(*victim);
        Record("stopped it");
    };
    RoutineHandle victim;
    // The stopper must be started first, so that in frame 1 it resumes ahead of the victim and the
    // victim logs nothing at all.
    a.StartCoroutine(stopper(&a, &victim));
    victim = a.StartCoroutine(Ticker("victim"));
    Frames(2);
    EXPECT_EQ(g_log, (Lines{"frame 1", "A.Update", "stopped it", "frame 2", "A.Update"}));
}

TEST_F(RoutineTest, RoutineCanStopItself) {
    Runner& a = Make("A");
    auto self = [](Runner* owner) -> Routine {
        FrameGuard guard{"frame freed"};
        co_await NextFrame{};
        // The running body cannot be destroyed under itself, so the stop takes effect at its next
        // wait: the following line is still logged, then the frame is freed in that same frame.
        owner->StopAllCoroutines();
        Record("rest of the step still runs");
        co_await NextFrame{};
        Record("never");
    };
    a.StartCoroutine(self(&a));
    Frames(3);
    EXPECT_EQ(g_log, (Lines{"frame 1", "A.Update", "rest of the step still runs", "frame freed", "frame 2",
                            "A.Update", "frame 3", "A.Update"}));
}

// Started before frame 1, it logs 1 at once and 2 in frame 1. The two-step wait begun there ends
// in frame 3. The guard logs after the last line, or earlier if the routine is stopped.
Routine Child(std::string name) {
    FrameGuard guard{name + " freed"};
    Record(name + " 1");
    co_await NextFrame{};
    Record(name + " 2");
    co_await WaitSeconds{2 * kDt};
    Record(name + " 3");
}

Routine Parent() {
    Record("parent 1");
    // Awaiting a routine runs it as part of this one: the parent stays suspended through all of
    // the child's waits, and the child's frame is freed before the parent's next line.
    co_await Child("child");
    Record("parent 2");
    co_await NextFrame{};
    Record("parent 3");
}

TEST_F(RoutineTest, NestedRoutineRunsToItsEndThenTheParentGoesOnInTheSameFrame) {
    Runner& a = Make("A");
    a.StartCoroutine(Parent());
    EXPECT_EQ(g_log, (Lines{"parent 1", "child 1"}));
    g_log.clear();
    Frames(4);
    // Frame 3 holds the end of the child and the parent's continuation together; no extra frame
    // passes between them. The parent's own wait then takes it to frame 4.
    EXPECT_EQ(g_log, (Lines{"frame 1", "A.Update", "child 2", "frame 2", "A.Update", "frame 3", "A.Update",
                            "child 3", "child freed", "parent 2", "frame 4", "A.Update", "parent 3"}));
}

TEST_F(RoutineTest, NestedRoutineThatNeverWaitsLetsTheParentGoOnAtOnce) {
    Runner& a = Make("A");
    auto quick = []() -> Routine {
        Record("quick");
        co_return;
    };
    // The inner lambda is passed as a parameter so that a copy lives in the parent's coroutine
    // frame.
    auto parent = [](decltype(quick) q) -> Routine {
        co_await q();
        Record("parent after quick");
        co_await NextFrame{};
        Record("parent next frame");
    };
    a.StartCoroutine(parent(quick));
    // No frame has been stepped: the child never suspends, so the parent runs on to its own wait
    // within StartCoroutine.
    EXPECT_EQ(g_log, (Lines{"quick", "parent after quick"}));
}

TEST_F(RoutineTest, StoppingOrDeactivatingAParentStopsAndFreesTheNestedRoutine) {
    for (bool deactivate : {false, true}) {
        SCOPED_TRACE(deactivate);
        Fresh();
        Runner& a = Make("A");
        RoutineHandle h = a.StartCoroutine(Parent());
        // After this frame the child is inside its timed wait and the parent is suspended on the
        // child, so a stop has to reach both.
        Frame();
        g_log.clear();
        if (deactivate)
            a.gameObject().SetActive(false);
        else
            a.StopCoroutine(h);
        // The child is freed during the stopping call itself, not at the next step.
        EXPECT_EQ(g_log, (Lines{"child freed"}));
        // Activating the object again must not revive the routine. Left running, the child would
        // log 3 in frame 3 and the parent would follow, so four more frames are enough to show it.
        a.gameObject().SetActive(true);
        Frames(4);
        EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "parent 2"), 0);
        EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "child 3"), 0);
    }
}

TEST_F(RoutineTest, DestroyingTheOwnerStopsItsRoutinesAtTheEndOfTheFrame) {
    Runner& a = Make("A");
    a.StartCoroutine(Child("r"));
    scene->Destroy(&a.gameObject());
    Frame();  // still resumes in this frame: destruction waits for the end of it
    // The routine has its turn in frame 1 and is then freed at its timed wait, so its third line
    // never appears.
    EXPECT_EQ(g_log, (Lines{"r 1", "frame 1", "A.Update", "r 2", "r freed"}));
    EXPECT_EQ(scene->routines().count(), 0u);
}

}  // namespace
