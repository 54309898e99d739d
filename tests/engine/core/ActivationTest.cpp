// Deactivation calls OnDisable and stops routines (also through a parent); reactivation calls
// OnEnable and restarts nothing; routines are refused on inactive objects; tweens go on.
#include "SceneFixture.h"

#include <functional>
#include "engine/core/Log.h"

namespace coretest {
namespace {

using Lines = std::vector<std::string>;

// Waits before its first line, so starting it records nothing and each later frame adds one line.
// It has no end of its own and runs until it is stopped. The string is taken by value because the
// coroutine outlives the call that made it.
Routine Ticker(std::string line) {
    for (;;) {
        co_await NextFrame{};
        Record(line);
    }
}

// Records before its first wait too, so even a start that got no further than that wait would show
// in the log.
Routine Body(std::string line) {
    Record(line + " begins");
    co_await NextFrame{};
    Record(line + " resumed");
}

class ActivationTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        // Before ::, Log means the engine's log class; Log() as a call is the list of lines the
        // test components record. The two are separate, and clearing one leaves the other.
        Log::StartRecording();
    }
};

TEST_F(ActivationTest, DeactivatingAParentDisablesTheSubtreeAndStopsItsRoutines) {
    GameObject& p = Make("P");
    GameObject& c = Make("C", &p);
    Make("G", &c);
    RoutineHandle h = c.GetComponent<Recorder>()->StartCoroutine(Ticker("C.routine"));
    Frame();
    EXPECT_EQ(Matching("C.routine").size(), 1u);

    Log().clear();
    p.SetActive(false);
    // Callbacks run from parent to child.
    EXPECT_EQ(Log(), (Lines{"P.OnDisable", "C.OnDisable", "G.OnDisable"}));
    EXPECT_FALSE(scene->routines().IsRunning(h));
    // Only the parent's own flag was changed; the child is off through its chain of parents.
    EXPECT_TRUE(c.activeSelf());
    EXPECT_FALSE(c.activeInHierarchy());

    Log().clear();
    Frames(3);
    // Frames still pass, but the subtree gets no updates and the routine adds no line.
    EXPECT_EQ(Log(), (Lines{"frame 2", "frame 3", "frame 4"}));

    p.SetActive(true);
    Frames(2);
    // The OnEnable calls come from SetActive itself, before the next frame begins. No Awake or
    // Start is repeated and no C.routine line appears, so the stopped routine stays stopped.
    EXPECT_EQ(Log(), (Lines{"frame 2",      "frame 3",      "frame 4",      "P.OnEnable",   "C.OnEnable",
                            "G.OnEnable",   "frame 5",      "P.Update",     "C.Update",     "G.Update",
                            "P.LateUpdate", "C.LateUpdate", "G.LateUpdate", "frame 6",      "P.Update",
                            "C.Update",     "G.Update",     "P.LateUpdate", "C.LateUpdate", "G.LateUpdate"}));
}

TEST_F(ActivationTest, DeactivatingTwiceOrAnInactiveChildCallsNothingMore) {
    GameObject& p = Make("P");
    GameObject& c = Make("C", &p);
    // The child is already off by its own flag, so turning the parent off or on changes nothing
    // for it and only P gets callbacks.
    c.SetActive(false);
    Log().clear();
    p.SetActive(false);
    p.SetActive(false);
    EXPECT_EQ(Log(), (Lines{"P.OnDisable"}));
    Log().clear();
    p.SetActive(true);
    EXPECT_EQ(Log(), (Lines{"P.OnEnable"}));
}

TEST_F(ActivationTest, MovingUnderAnInactiveParentDeactivates) {
    GameObject& off = scene->CreateGameObject("Off");
    off.SetActive(false);
    GameObject& a = Make("A");
    RoutineHandle h = a.GetComponent<Recorder>()->StartCoroutine(Ticker("A.routine"));
    Log().clear();
    // The object's own flag is untouched; the new parent alone turns it off, with the same
    // callback and the same end to its routines as SetActive(false).
    a.SetParent(&off);
    EXPECT_EQ(Log(), (Lines{"A.OnDisable"}));
    EXPECT_FALSE(scene->routines().IsRunning(h));
    Log().clear();
    a.SetParent(nullptr);
    EXPECT_EQ(Log(), (Lines{"A.OnEnable"}));
}

// activeInHierarchy is kept rather than looked up: after every kind of change, each object's
// flag must be what its chain of parents says.
TEST_F(ActivationTest, ActiveInHierarchyFollowsEveryChangeOfActivationOrParent) {
    // R -> A -> B -> C, and R -> D; a copy of a template holding an inactive part comes later.
    GameObject& r = scene->CreateGameObject("R");
    GameObject& a = scene->CreateGameObject("A", &r);
    GameObject& b = scene->CreateGameObject("B", &a);
    GameObject& c = scene->CreateGameObject("C", &b);
    GameObject& d = scene->CreateGameObject("D", &r);
    auto proto = Proto("T", {});
    GameObject& part = AddChild(*proto, std::make_unique<GameObject>("Part"));
    part.SetActive(false);
    AddChild(part, std::make_unique<GameObject>("Bit"));
    std::vector<GameObject*> all{&r, &a, &b, &c, &d};
    // Works out the answer afresh by combining activeSelf from the object up to its root, then
    // compares it with the stored flag. One inactive link anywhere in the chain makes the result
    // false.
    auto check = [&](const std::string& step) {
        for (GameObject* g : all) {
            bool want = true;
            for (GameObject* p = g; p; p = p->parent()) want = want && p->activeSelf();
            EXPECT_EQ(g->activeInHierarchy(), want) << step << ": " << g->path();
        }
    };
    struct Step {
        const char* name;
        std::function<void()> run;
    };
    // Each step starts from the state the one before it left, so their order matters. The lambdas
    // and check share the list by reference, which puts objects added by one step under test from
    // then on.
    const std::vector<Step> steps = {
        {"middle off", [&] { a.SetActive(false); }},
        {"leaf off under an inactive branch", [&] { c.SetActive(false); }},
        {"middle back on, leaf still off", [&] { a.SetActive(true); }},
        {"leaf on", [&] { c.SetActive(true); }},
        {"branch moved under an inactive sibling",
         [&] {
             // The branch leaves an active parent for an inactive one, so both B and its child C
             // must turn off.
             d.SetActive(false);
             b.SetParent(&d);
         }},
        {"sibling on again", [&] { d.SetActive(true); }},
        {"branch moved to the top level while its old parent is off",
         [&] {
             // Turning D off takes B and C with it; the move to the top level must turn them on
             // again.
             d.SetActive(false);
             b.SetParent(nullptr);
         }},
        {"top off, branch moved back under it",
         [&] {
             // R off turns A off too, although A's own flag stays on, so B arrives under a parent
             // that is inactive only through its chain.
             r.SetActive(false);
             b.SetParent(&a, false);
         }},
        {"copy made under an inactive parent",
         [&] {
             GameObject* copy = scene->Instantiate(*proto, &a);
             // The list held five objects, so the copy becomes all[5], followed by its Part and
             // Bit. A later step uses that index to turn Part on.
             all.push_back(copy);
             all.push_back(copy->child(0));
             all.push_back(copy->child(0)->child(0));
         }},
        {"top on", [&] { r.SetActive(true); }},
        {"inactive part of the copy turned on", [&] { all[5]->child(0)->SetActive(true); }},
        {"new object under an active parent", [&] { all.push_back(&scene->CreateGameObject("E", &c)); }},
    };
    check("start");
    for (const Step& st : steps) {
        st.run();
        check(st.name);
    }
}

TEST_F(ActivationTest, StartingARoutineOnAnInactiveObjectIsRefusedAndLogged) {
    GameObject& p = Make("Parent");
    GameObject& c = Make("Child", &p);
    p.SetActive(false);
    Log().clear();
    // One object is off by its own flag and the other only through its parent; both must be
    // refused.
    for (GameObject* g : {&p, &c}) {
        RoutineHandle h = g->GetComponent<Recorder>()->StartCoroutine(Body(g->name()));
        EXPECT_FALSE(h.valid());
        // The refusal has to appear as a debug line quoting the object's name.
        bool logged = false;
        for (auto& line : Log::Recorded())
            logged |= line.rfind("debug: ", 0) == 0 && line.find("'" + g->name() + "'") != std::string::npos;
        EXPECT_TRUE(logged) << g->name();
    }
    // Turning the objects on again must not start the refused routines late.
    p.SetActive(true);
    Frames(2);
    EXPECT_TRUE(Matching("begins").empty());
    EXPECT_TRUE(Matching("resumed").empty());
}

TEST_F(ActivationTest, RoutineThatDeactivatesItsOwnObjectBeforeItsFirstWaitStops) {
    GameObject& a = Make("A");
    // The lambda captures nothing and takes the pointer as a parameter, because parameters are
    // copied into the coroutine while captures would stay in the lambda object.
    auto body = [](Recorder* r) -> Routine {
        r->gameObject().SetActive(false);
        co_await NextFrame{};
        Record("A.after");
    };
    RoutineHandle h = a.GetComponent<Recorder>()->StartCoroutine(body(a.GetComponent<Recorder>()));
    // StartCoroutine runs the body up to its first wait, so the object is already off when the
    // handle comes back.
    EXPECT_FALSE(scene->routines().IsRunning(h));
    a.SetActive(true);
    Frames(2);
    EXPECT_TRUE(Matching("A.after").empty());
}

TEST_F(ActivationTest, RoutineThatDeactivatesItsOwnObjectLaterStops) {
    GameObject& a = Make("A");
    auto body = [](Recorder* r) -> Routine {
        co_await NextFrame{};
        r->gameObject().SetActive(false);
        // Deactivation does not cut the body short: it runs on to its next wait and is dropped
        // there. That is why this line is recorded once and the last one is not.
        Record("A.deactivated");
        co_await NextFrame{};
        Record("A.after");
    };
    a.GetComponent<Recorder>()->StartCoroutine(body(a.GetComponent<Recorder>()));
    Frame();
    a.SetActive(true);
    Frames(2);
    EXPECT_EQ(Matching("A.deactivated").size(), 1u);
    EXPECT_TRUE(Matching("A.after").empty());
    // Stopped routines must also leave the scheduler's count.
    EXPECT_EQ(scene->routines().count(), 0u);
}

TEST_F(ActivationTest, DisablingOneComponentKeepsItsRoutinesAndOtherComponentsRunning) {
    GameObject& a = Make("A");
    auto* second = a.AddComponent<Recorder>();
    second->label = "A2";
    second->StartCoroutine(Ticker("A2.routine"));
    // Unlike deactivating the object, disabling a component ends its updates but leaves its
    // routines running.
    second->SetEnabled(false);
    Log().clear();
    Frames(2);
    // Two frames give two routine lines and no A2.Update among them.
    EXPECT_EQ(Matching("A2."), (Lines{"A2.routine", "A2.routine"}));
    EXPECT_EQ(Only("Update"), (Lines{"A.Update", "A.Update"}));
}

TEST_F(ActivationTest, TweensGoOnWhileTheirObjectIsInactive) {
    GameObject& a = Make("A");
    bool completed = false;
    // 4 units over 4 frames is one unit per frame: one active and two inactive frames reach 3, and
    // the fourth reaches 4 and completes the tween.
    scene->tweens().DOMove(a.transform(), {4, 0, 0}, 4 * kDt).SetEase(Ease::Linear).OnComplete([&] {
        completed = true;
    });
    Frame();
    a.SetActive(false);
    Frames(2);
    EXPECT_FLOAT_EQ(a.transform().position().x, 3.f);
    Frame();
    EXPECT_TRUE(completed);
    EXPECT_FLOAT_EQ(a.transform().position().x, 4.f);
}

}  // namespace
}  // namespace coretest
