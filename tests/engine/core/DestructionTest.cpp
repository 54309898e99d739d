// Destroy takes effect at the end of the frame: OnDisable, then OnDestroy; afterwards every
// handle reads missing and nothing registered by the destroyed components runs again.
#include "SceneFixture.h"

namespace coretest {
namespace {

using Lines = std::vector<std::string>;

// Recorder components log their callbacks to a shared list, and the tests compare that list and
// the handles around a destroy. Hooks are keyed by label and callback name, which lets a test
// request a destroy from inside a chosen callback. Creating an object logs lines too, so the log
// is usually cleared just before the frame under test. This routine records its line after two
// frames' worth of time, so one that outlived its component would show up in the log.
Routine WaitThenRecord(std::string line) {
    co_await WaitSeconds{2 * kDt};
    Record(line);
}

class DestructionTest : public SceneTest {};

TEST_F(DestructionTest, DeferredToTheEndOfTheFrameThenEveryHandleReadsMissing) {
    GameObject& p = Make("P");
    GameObject& c = Make("C", &p);
    Ref<GameObject> pRef(&p), cRef(&c);
    Ref<Recorder> pComp(p.GetComponent<Recorder>()), cComp(c.GetComponent<Recorder>());
    Ref<Component> asBase(pComp);
    Frame();

    bool presentInLateUpdate = false;
    // The request is made before C.Update and both LateUpdates, so the log shows that all three
    // still run in that frame.
    Hooks()["P.Update"] = [&](Recorder& r) { scene->Destroy(&r.gameObject()); };
    Hooks()["C.LateUpdate"] = [&](Recorder&) {
        presentInLateUpdate = pRef && cComp && scene->Find("P/C") == cRef.get();
    };
    Log().clear();
    Frame();
    EXPECT_TRUE(presentInLateUpdate);
    // The whole subtree is disabled before the first OnDestroy, with the parent ahead of the child
    // in both rounds.
    EXPECT_EQ(Log(), (Lines{"frame 2", "P.Update", "C.Update", "P.LateUpdate", "C.LateUpdate", "P.OnDisable",
                            "C.OnDisable", "P.OnDestroy", "C.OnDestroy"}));
    EXPECT_TRUE(IsMissing(pRef));
    EXPECT_TRUE(IsMissing(cRef));
    EXPECT_TRUE(IsMissing(pComp));
    EXPECT_TRUE(IsMissing(cComp));
    EXPECT_TRUE(IsMissing(asBase));
    EXPECT_EQ(pRef.get(), nullptr);
    EXPECT_EQ(scene->Find("P"), nullptr);
    EXPECT_TRUE(scene->roots().empty());

    Log().clear();
    Frame();
    EXPECT_EQ(Log(), (Lines{"frame 3"}));
}

TEST_F(DestructionTest, DestroyingOneComponentKeepsItsObject) {
    GameObject& a = Make("A");
    auto* second = a.AddComponent<Recorder>();
    second->label = "A2";
    Ref<Recorder> ref(second);
    Frame();
    scene->Destroy(second);
    // The request alone does not empty the handle; it reads missing once the frame has ended.
    EXPECT_TRUE(ref);
    Log().clear();
    Frame();
    EXPECT_EQ(Log(), (Lines{"frame 2", "A.Update", "A2.Update", "A.LateUpdate", "A2.LateUpdate",
                            "A2.OnDisable", "A2.OnDestroy"}));
    EXPECT_TRUE(IsMissing(ref));
    EXPECT_EQ(a.components().size(), 1u);
    EXPECT_EQ(a.GetComponents<Recorder>().size(), 1u);
    Log().clear();
    Frame();
    EXPECT_EQ(Only("Update"), (Lines{"A.Update"}));
}

TEST_F(DestructionTest, RepeatedAndOverlappingDestroysRunCallbacksOnce) {
    GameObject& p = Make("P");
    GameObject& c = Make("C", &p);
    // Four requests cover two recorders: C through itself, its parent and its component, P twice.
    // Two lines of each callback are therefore expected.
    scene->Destroy(&c);
    scene->Destroy(&p);
    scene->Destroy(&p);
    scene->Destroy(c.GetComponent<Recorder>());
    Log().clear();
    Frame();
    EXPECT_EQ(Only("OnDestroy").size(), 2u);
    EXPECT_EQ(Only("OnDisable").size(), 2u);
}

TEST_F(DestructionTest, NeverAwokenComponentsGetNoOnDisableOrOnDestroy) {
    auto proto = Proto("Root", {"R"});
    // Off is inactive before the copy is made, so O never awakens there and must stay silent when
    // destroyed.
    AddChild(*proto, Proto("Off", {"O"})).SetActive(false);
    GameObject* copy = scene->Instantiate(*proto);
    scene->Destroy(copy);
    Log().clear();
    Frame();
    EXPECT_EQ(Matching("O."), Lines{});
    EXPECT_EQ(Matching("R.On"), (Lines{"R.OnDisable", "R.OnDestroy"}));
}

TEST_F(DestructionTest, RoutinesTweensAndEventsOfADestroyedComponentNeverRunAgain) {
    GameObject& a = Make("A");
    GameObject& caller = Make("Caller");
    auto* rec = a.GetComponent<Recorder>();
    rec->StartCoroutine(WaitThenRecord("A.routine"));
    int tweenCalls = 0, tweenCompletes = 0;
    float written = 0.f;
    scene->tweens()
        .FloatFromTo(rec, 0.f, 1.f, 4 * kDt, [&](float v) { written = v; })
        .OnUpdate([&] { ++tweenCalls; })
        .OnComplete([&] { ++tweenCompletes; });
    auto* link = caller.AddComponent<Linker>();
    link->onPing.AddCall(*rec, "Ping");

    scene->Destroy(&a);
    Frame();
    // The baselines are taken after the destroying frame because tweens run earlier in a frame
    // than destroys, so the tween may still advance once.
    const float writtenBefore = written;
    const int callsBefore = tweenCalls;
    Log().clear();
    // Six more frames outlast both the 2 * kDt wait and the 4 * kDt tween, so a survivor would
    // have finished and been noticed.
    Frames(6);
    link->onPing.Invoke();
    EXPECT_TRUE(Matching("A.").empty());
    EXPECT_EQ(tweenCalls, callsBefore);
    EXPECT_EQ(tweenCompletes, 0);
    EXPECT_EQ(written, writtenBefore);
    EXPECT_EQ(scene->routines().count(), 0u);
    EXPECT_EQ(scene->tweens().count(), 0u);
}

TEST_F(DestructionTest, ComponentAddedWhileItsObjectIsBeingDestroyedIsDestroyedWithIt) {
    GameObject& a = Make("A");
    struct Late : Recorder {
        // Set in the constructor so that callbacks run during AddComponent already log under this
        // label.
        Late() { label = "Late"; }
    };
    Hooks()["A.OnDisable"] = [](Recorder& r) { r.gameObject().AddComponent<Late>(); };
    scene->Destroy(&a);
    Frame();
    EXPECT_EQ(Matching("Late.On"), (Lines{"Late.OnEnable", "Late.OnDisable", "Late.OnDestroy"}));
    Log().clear();
    Frame();
    EXPECT_EQ(Log(), (Lines{"frame 2"}));
}

TEST_F(DestructionTest, DestroyRequestedInOnDestroyIsHandledInTheSamePass) {
    GameObject& a = Make("A");
    Make("B");
    // B is requested while the destroys of this frame are already running, so the pass must also
    // pick up requests added during it.
    Hooks()["A.OnDestroy"] = [this](Recorder&) { scene->Destroy(scene->Find("B")); };
    scene->Destroy(&a);
    Log().clear();
    Frame();
    EXPECT_EQ(Matching(".OnDestroy"), (Lines{"A.OnDestroy", "B.OnDestroy"}));
    EXPECT_TRUE(scene->roots().empty());
}

TEST_F(DestructionTest, ClosingTheSceneDisablesAndDestroysEverything) {
    GameObject& p = Make("P");
    Make("C", &p);
    Log().clear();
    // Closing the scene runs no frame, hence no "frame" line, yet the callbacks keep the order of
    // an ordinary destroy.
    scene.reset();
    EXPECT_EQ(Log(), (Lines{"P.OnDisable", "C.OnDisable", "P.OnDestroy", "C.OnDestroy"}));
}

}  // namespace
}  // namespace coretest
