// The animation stage advances exactly the players and animators that are active and enabled,
// in the order they registered, however they were switched off and on, freed or woken late.
#include <gtest/gtest.h>
#include "EngineTest.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/anim/ClipPlayer.h"
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"

using namespace engine;

namespace {

constexpr float kDt = 1.f / 64.f;  // exact in binary

// Activates its target when a clip event calls it.
class Activator : public Component {
public:
    // With no target set, a fired event does nothing.
    Ref<GameObject> target;
    void Activate() {
        if (target) target->SetActive(true);
    }
};
// Clip events find the type and the operation by these registered strings, so the event target and
// call in the wake-up test below must match them exactly.
LL_REGISTER_TYPE(Activator, "AnimationSystemTestActivator") {
    t.Base<Component>();
    t.Op("Activate", &Activator::Activate);
}

class AnimationSystemTest : public EngineTest {
protected:
    // A player on its own object (under `parent`) sliding its child's x from 0 to 1 over 16 frames.
    ClipPlayer* MakePlayer(const std::string& name, GameObject* parent = nullptr, bool active = true) {
        GameObject& go = scene.CreateGameObject(name, parent);
        // Switched off before the player is added, so that the component is created on an object
        // that is already inactive.
        if (!active) go.SetActive(false);
        scene.CreateGameObject("Child", &go);
        auto* p = go.AddComponent<ClipPlayer>();
        AnimationClip slide;
        slide.name = "Slide";
        ClipTrack t;
        t.path = "Child";
        t.property = "localPosition";
        std::string error;
        // The keys below are built with t.dims, so the property has to be parsed before them.
        EXPECT_TRUE(t.ParseProperty(error)) << error;
        // 0.25 s is 16 frames of 1/64 s, so x grows by exactly 1/16 a frame and a position tells
        // how many frames the player has advanced.
        t.keys = {ClipKey{0.f, Vec4{0.f}, t.dims}, ClipKey{0.25f, Vec4{1, 0, 0, 0}, t.dims}};
        slide.tracks.push_back(t);
        p->AddClip(slide);
        return p;
    }
    static float X(const ClipPlayer* p) {
        return p->gameObject().Find("Child")->transform().localPosition().x;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) scene.Step(kDt);
    }

    Scene scene;
};

TEST_F(AnimationSystemTest, PlayersStopWhileSwitchedOffAndResumeWhenSwitchedOn) {
    struct Case {
        const char* name;
        // Called with on = false to stop the player and with on = true to undo it; the holder is
        // the player's parent object.
        std::function<void(ClipPlayer&, GameObject& holder, bool on)> flip;
    };
    const std::vector<Case> cases = {
        {"component disabled", [](ClipPlayer& p, GameObject&, bool on) { p.SetEnabled(on); }},
        {"object deactivated", [](ClipPlayer& p, GameObject&, bool on) { p.gameObject().SetActive(on); }},
        {"parent deactivated", [](ClipPlayer&, GameObject& holder, bool on) { holder.SetActive(on); }},
        {"disabled while inactive, then both undone",
         [](ClipPlayer& p, GameObject& holder, bool on) {
             // The two switches are undone in the order they were thrown. When the holder comes
             // back the component is still disabled, so its activation must not resume the player
             // by itself, and both have to be undone before the next frame counts.
             if (!on) {
                 holder.SetActive(false);
                 p.SetEnabled(false);
             } else {
                 holder.SetActive(true);
                 p.SetEnabled(true);
             }
         }},
    };
    // In each case both players run 4 frames, then p is held for 3 while the other goes on, giving
    // 4/16 and 7/16. One frame after switching on, p stands at 5/16, so the time spent switched
    // off is neither made up nor lost from the playhead.
    for (const Case& c : cases) {
        GameObject& holder = scene.CreateGameObject(std::string("Holder ") + c.name);
        ClipPlayer* p = MakePlayer("P", &holder);
        ClipPlayer* other = MakePlayer("Other");
        p->Play("Slide");
        other->Play("Slide");
        Frames(4);
        c.flip(*p, holder, false);
        Frames(3);
        EXPECT_FLOAT_EQ(X(p), 4.f / 16.f) << c.name;
        EXPECT_FLOAT_EQ(X(other), 7.f / 16.f) << c.name;
        c.flip(*p, holder, true);
        Frames(1);
        EXPECT_FLOAT_EQ(X(p), 5.f / 16.f) << c.name;
        // Clears the players of this case so that the next one starts with its own pair; the frame
        // that follows carries out the destruction.
        scene.Destroy(&holder);
        scene.Destroy(&other->gameObject());
        Frames(1);
    }
}

TEST_F(AnimationSystemTest, APlayerPlayedBeforeItsObjectWakesStartsWhenActivated) {
    ClipPlayer* p = MakePlayer("Late", nullptr, false);
    p->Play("Slide");
    // These three frames must not count. After activation two more frames give 2/16, where a
    // playhead that had run while inactive would give 5/16.
    Frames(3);
    EXPECT_FLOAT_EQ(X(p), 0.f);
    p->gameObject().SetActive(true);
    Frames(2);
    EXPECT_FLOAT_EQ(X(p), 2.f / 16.f);
}

TEST_F(AnimationSystemTest, FreeingAPlayerLeavesTheOthersReachable) {
    ClipPlayer* a = MakePlayer("A");
    ClipPlayer* b = MakePlayer("B");
    ClipPlayer* c = MakePlayer("C");
    for (ClipPlayer* p : {a, b, c}) p->Play("Slide");
    Frames(1);
    // Removing the middle of three players moves the ones behind it. From here a runs in each
    // frame and reaches 1 + 2 + 2 = 5, while c is disabled for the last two and stays at 1 + 2 =
    // 3.
    scene.Destroy(&b->gameObject());
    Frames(2);  // freed at the end of the first, forgotten in the second
    // Switching the later one off must reach it where it now stands in the list.
    c->SetEnabled(false);
    Frames(2);
    EXPECT_FLOAT_EQ(X(a), 5.f / 16.f);
    EXPECT_FLOAT_EQ(X(c), 3.f / 16.f);
    c->SetEnabled(true);
    // A player added after the removal must fit in beside the re-enabled one: in a single frame c
    // goes from 3 to 4 and d from 0 to 1.
    ClipPlayer* d = MakePlayer("D");
    d->Play("Slide");
    Frames(1);
    EXPECT_FLOAT_EQ(X(c), 4.f / 16.f);
    EXPECT_FLOAT_EQ(X(d), 1.f / 16.f);
}

TEST_F(AnimationSystemTest, APlayerActivatedByAnEarlierOnesEventAdvancesInThatStage) {
    ClipPlayer* first = MakePlayer("First");
    ClipPlayer* second = MakePlayer("Second", nullptr, false);
    second->Play("Slide");  // registered now, after the first
    auto* activator = first->gameObject().AddComponent<Activator>();
    activator->target = &second->gameObject();
    AnimationClip wake;
    wake.name = "Wake";
    // The event sits at time 0, so it fires in the first frame that advances this clip. The second
    // player comes later in registration order, so the same stage still reaches it once it is
    // active, and it shows 1/16 after a single frame.
    wake.events = {ClipEvent{0.f, ".:AnimationSystemTestActivator", "Activate", {}}};
    first->AddClip(wake);
    first->Play("Wake");
    Frames(1);
    EXPECT_TRUE(second->isActiveAndEnabled());
    EXPECT_FLOAT_EQ(X(second), 1.f / 16.f);
}

TEST_F(AnimationSystemTest, AnimatorsPoseOnlyWhileActiveAndEnabled) {
    GameObject& robber = scene.CreateGameObject("Robber");
    GameObject& body = scene.CreateGameObject("Body", &robber);
    auto* animator = robber.AddComponent<Animator>();
    animator->SetFloat("Velocity", 1.f);
    Frames(3);
    const Vec3 posed = body.transform().localPosition();
    // Proves that the animator moves the body at all; without this, the unchanged pose checked
    // while it is disabled would mean nothing.
    EXPECT_NE(posed, Vec3{0.f});
    animator->SetEnabled(false);
    Frames(5);
    EXPECT_EQ(body.transform().localPosition(), posed);
    animator->SetEnabled(true);
    Frames(1);
    EXPECT_NE(body.transform().localPosition(), posed);
}

}  // namespace
