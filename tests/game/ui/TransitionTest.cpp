#include "UiFixture.h"
#include "engine/anim/ClipPlayer.h"
#include "engine/core/Registry.h"
#include "engine/ui/CanvasGroup.h"
#include "game/ui/UITransition.h"

using namespace engine;

namespace {

class Recorder : public Component {
public:
    int raised = 0;
    void Raise() { ++raised; }
};
LL_REGISTER_TYPE(Recorder, "TransitionTestRecorder") {
    t.Base<Component>();
    t.Op("Raise", &Recorder::Raise);
}

// The transition as built in code: the overlay child's in clip lasts 0.25 s; it covers the screen
// and gives the go-ahead (when `goAhead`) at 0.2 s, since routines resume before clips advance
// within a frame. The out clip fades the cover away over 0.25 s.
class TransitionTest : public UiFixture {
protected:
    game::UITransition* Make(bool outOnAwake, bool goAhead) {
        proto = std::make_unique<GameObject>("Transition");
        auto* transition = proto->AddComponent<game::UITransition>();
        auto overlay = std::make_unique<GameObject>("Overlay");
        overlay->AddComponent<CanvasGroup>();
        auto* anim = overlay->AddComponent<ClipPlayer>();
        AnimationClip in;
        in.name = "In";
        ClipTrack fadeIn;
        fadeIn.path = ".";
        fadeIn.property = "CanvasGroup.alpha";
        std::string error;
        EXPECT_TRUE(fadeIn.ParseProperty(error)) << error;
        fadeIn.keys = {ClipKey{0.f, Vec4{0.f}, 1}, ClipKey{0.2f, Vec4{1.f}, 1}};
        in.length = 0.25f;
        in.tracks.push_back(fadeIn);
        if (goAhead) in.events.push_back(ClipEvent{0.2f, "..:UITransition", "Triggered", true});
        AnimationClip out = in;
        out.name = "Out";
        out.events.clear();
        out.length = -1.f;
        out.tracks[0].keys = {ClipKey{0.f, Vec4{1.f}, 1}, ClipKey{0.25f, Vec4{0.f}, 1}};
        anim->clips = {in, out};
        transition->anim = Ref<ClipPlayer>(anim);
        transition->inAnimClip = "In";
        transition->outAnimClip = "Out";
        transition->outOnAwake = outOnAwake;
        proto->AddChildForClone(std::move(overlay));
        GameObject* go = scene->Instantiate(*proto);
        return go->GetComponent<game::UITransition>();
    }
    GameObject* Overlay(game::UITransition* t) { return &t->anim->gameObject(); }
    float Cover(game::UITransition* t) { return Overlay(t)->GetComponent<CanvasGroup>()->alpha; }

    std::unique_ptr<GameObject> proto;
};

TEST_F(TransitionTest, OutOnAwakeDecidesWhetherTheSceneStartsCovered) {
    auto* hidden = Make(false, true);
    EXPECT_FALSE(Overlay(hidden)->activeSelf());
    scene->Clear();
    auto* covered = Make(true, true);
    EXPECT_TRUE(Overlay(covered)->activeSelf());
    EXPECT_TRUE(covered->anim->IsPlaying("Out"));
    Frames(40);
    EXPECT_FALSE(covered->anim->isPlaying());
    EXPECT_TRUE(Overlay(covered)->activeSelf());  // nothing hides it after the first uncovering
    EXPECT_EQ(Cover(covered), 0.f);
}

TEST_F(TransitionTest, TheCallbackRunsOnceWhileTheScreenIsCovered) {
    auto* t = Make(false, true);
    EXPECT_EQ(game::UITransition::Instance(), t);
    int calls = 0;
    float coverAtCall = -1.f;
    int64_t frameAtCall = -1;
    t->StartTransition([&] {
        ++calls;
        coverAtCall = Cover(t);
        frameAtCall = scene->frameCount();
    });
    EXPECT_TRUE(Overlay(t)->activeSelf());
    const int64_t start = scene->frameCount();
    Frames(60);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(coverAtCall, 1.f);
    // The in clip's length (16 frames of 1/64 s) after the start, the go-ahead being set by then.
    EXPECT_EQ(frameAtCall - start, 16);
    EXPECT_FALSE(Overlay(t)->activeSelf());  // uncovered and hidden again
    EXPECT_LE(Cover(t), 1.f / 16.f);         // hidden in the frame the out clip's length has passed
}

TEST_F(TransitionTest, WithoutTheGoAheadTheTransitionWaitsCovered) {
    auto* t = Make(false, false);
    int calls = 0;
    t->StartTransition([&] { ++calls; });
    Frames(100);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(Overlay(t)->activeSelf());
    EXPECT_EQ(Cover(t), 1.f);
    // The go-ahead is tested every frame; the callback runs in the frame after it is given.
    t->Triggered(true);
    Frame();
    EXPECT_EQ(calls, 1);
    // Once given it stays: the next transition does not wait.
    const int64_t start = scene->frameCount();
    int64_t at = -1;
    t->StartTransition([&] { at = scene->frameCount(); });
    Frames(40);
    EXPECT_EQ(at - start, 16);
}

TEST_F(TransitionTest, TheThreeFormsDifferOnlyInTheCallback) {
    auto* t = Make(false, true);
    GameObject& target = scene->CreateGameObject("Target");
    auto* recorder = target.AddComponent<Recorder>();

    t->StartTransition();
    Frames(40);
    EXPECT_FALSE(Overlay(t)->activeSelf());

    SceneEvent event;
    event.AddCall(*recorder, "Raise");
    t->StartTransition(event);
    Frames(10);
    EXPECT_EQ(recorder->raised, 0);  // not before the screen is covered
    Frames(30);
    EXPECT_EQ(recorder->raised, 1);
    EXPECT_FALSE(Overlay(t)->activeSelf());

    t->StartTransition(SceneEvent{});  // an empty event: skipped, the transition completes
    Frames(40);
    EXPECT_FALSE(Overlay(t)->activeSelf());
    EXPECT_EQ(recorder->raised, 1);
}

TEST_F(TransitionTest, OverlappingTransitionsEachRunTheirCallback) {
    auto* t = Make(false, true);
    int a = 0, b = 0;
    t->StartTransition([&] { ++a; });
    Frames(5);
    t->StartTransition([&] { ++b; });
    Frames(60);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
    EXPECT_FALSE(Overlay(t)->activeSelf());
}

}  // namespace
