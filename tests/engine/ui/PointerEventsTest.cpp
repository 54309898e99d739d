/*
 * Feeds scripted pointer and touch states to the UI one frame at a time and checks which handlers
 * hear of them, and in what order. Recorders on a button and on the panel around it append to one
 * shared log, so a test compares the whole sequence across both objects. Other components stand in
 * for a drag area and for the target of a button's click. An input has to be pushed before the
 * frame that is to handle it, which is why pushing and stepping are joined in one helper.
 */
#include "UiTestScene.h"
#include "engine/core/Registry.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"

using namespace engine;

namespace {

// Writes down every notification its object receives.
class Recorder : public Component,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IPointerEnterHandler,
                 public IPointerExitHandler {
public:
    // Borrowed from the fixture, and must be set before the first event, since Note writes through
    // it unchecked.
    std::vector<std::string>* log = nullptr;
    void Note(const char* what) { log->push_back(gameObject().name() + ":" + what); }
    void OnPointerDown(PointerEventData&) override { Note("down"); }
    void OnPointerUp(PointerEventData&) override { Note("up"); }
    void OnPointerClick(PointerEventData&) override { Note("click"); }
    void OnPointerEnter(PointerEventData&) override { Note("enter"); }
    void OnPointerExit(PointerEventData&) override { Note("exit"); }
};

// A scroll view stand-in: takes drags.
class DragArea : public Component, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
public:
    std::vector<std::string>* log = nullptr;
    // Sum of the per-frame deltas, so it shows which frames of a gesture were passed on as
    // dragging.
    Vec2 dragged{0.f};
    void OnBeginDrag(PointerEventData&) override { log->push_back("begin drag"); }
    void OnDrag(PointerEventData& e) override { dragged += e.delta; }
    void OnEndDrag(PointerEventData&) override { log->push_back("end drag"); }
};

class ClickCounter : public Component {
public:
    int clicks = 0;
    void Count() { ++clicks; }
};

// Registers Count under a name, the same string a test gives to AddCall to bind a click to it.
LL_REGISTER_TYPE(ClickCounter, "ClickCounter") {
    t.Base<Component>();
    t.Op("Count", &ClickCounter::Count);
}

class PointerEventsTest : public uitest::UiTestScene {
protected:
    void SetUp() override {
        UiTestScene::SetUp();
        panel = &Element("Panel", {0, 0}, {600, 600});  // screen 120..420 x 330..630
        // Only the button gets an image. The bare panel is no raycast target until a test adds
        // one, though it still hears enter and exit as the button's parent.
        ImageAt("Button", {0, 0}, {200, 100}, panel);   // screen 220..320 x 455..505
        button = panel->child(0);
        recorder = button->AddComponent<Recorder>();
        recorder->log = &log;
        panelRecorder = panel->AddComponent<Recorder>();
        panelRecorder->log = &log;
    }
    // Takes screen pixels, not canvas units, and runs the frame that delivers the event.
    void Push(Vec2 p, bool down) {
        Input::PushPointer(p, down);
        Frame();
    }

    GameObject* panel = nullptr;
    GameObject* button = nullptr;
    Recorder* recorder = nullptr;
    Recorder* panelRecorder = nullptr;
    std::vector<std::string> log;
};

TEST_F(PointerEventsTest, PressAndReleaseOverAnElementClicksIt) {
    Push({270, 480}, true);
    Push({272, 481}, true);
    Push({272, 481}, false);
    // Enter and exit reach the button and then its parent, but down, up and click stop at the
    // button, the first handler found. Releasing also exits both, and the slight move in between
    // does not spoil the click.
    const std::vector<std::string> expected = {"Button:enter", "Panel:enter", "Button:down", "Button:up",
                                               "Button:click", "Button:exit", "Panel:exit"};
    EXPECT_EQ(log, expected);
}

TEST_F(PointerEventsTest, DraggingOffTheElementExitsItAndDoesNotClick) {
    // With an image the panel is still hit after the pointer leaves the button, so its exit comes
    // only at the release.
    panel->AddComponent<Image>();
    Push({270, 480}, true);
    log.clear();
    Push({400, 480}, true);  // off the button, still over the panel
    Push({400, 480}, false);
    // The up goes to the button that took the press, although the pointer is now elsewhere.
    const std::vector<std::string> expected = {"Button:exit", "Button:up", "Panel:exit"};
    EXPECT_EQ(log, expected);
}

TEST_F(PointerEventsTest, TheFirstHandlerUpTheHierarchyTakesThePress) {
    // Over the panel but not the button: the panel (a raycast target itself) is pressed.
    panel->AddComponent<Image>();
    Push({150, 350}, true);
    Push({150, 350}, false);
    const std::vector<std::string> expected = {"Panel:enter", "Panel:down", "Panel:up", "Panel:click",
                                               "Panel:exit"};
    EXPECT_EQ(log, expected);
}

TEST_F(PointerEventsTest, ADragTakesThePressAwayFromAButtonInsideIt) {
    auto* area = panel->AddComponent<DragArea>();
    area->log = &log;
    Push({270, 480}, true);
    log.clear();
    Push({275, 480}, true);  // below the threshold: nothing yet
    EXPECT_TRUE(log.empty());
    Push({290, 480}, true);
    Push({300, 480}, false);
    // The button gets its up as soon as the drag begins, so the later release, though still over
    // it, makes no click.
    const std::vector<std::string> expected = {"begin drag", "Button:up", "end drag", "Button:exit",
                                               "Panel:exit"};
    EXPECT_EQ(log, expected);
    // This is the step from 275 to 290. The 5 pixels moved before the drag began and the 10 of the
    // release frame are not added.
    EXPECT_EQ(area->dragged, Vec2(15, 0));
}

TEST_F(PointerEventsTest, ButtonsClickOnlyWhileInteractable) {
    auto* b = button->AddComponent<Button>();
    auto* counter = scene.CreateGameObject("Counter").AddComponent<ClickCounter>();
    b->onClick.AddCall(*counter, "Count");
    int listened = 0;
    b->AddListener([&] { ++listened; });
    Tap({270, 480});
    EXPECT_EQ(counter->clicks, 1);
    EXPECT_EQ(listened, 1);

    auto* group = panel->AddComponent<CanvasGroup>();
    // The group sits on the parent, so this shows that a button obeys the groups above it as well
    // as its own flag.
    group->interactable = false;
    Tap({270, 480});
    EXPECT_EQ(counter->clicks, 1);
    Frame();
    EXPECT_EQ(b->targetGraphic->tint, b->disabledColor);

    group->interactable = true;
    b->interactable = false;
    Tap({270, 480});
    EXPECT_EQ(counter->clicks, 1);
    b->interactable = true;
    Tap({270, 480});
    EXPECT_EQ(counter->clicks, 2);
}

TEST_F(PointerEventsTest, ButtonTintFollowsThePress) {
    auto* b = button->AddComponent<Button>();
    Graphic* g = b->targetGraphic.get();
    // The button was given no graphic, so it must have picked up the image on its own object.
    ASSERT_NE(g, nullptr);
    Push({270, 480}, true);
    EXPECT_EQ(g->tint, b->pressedColor);
    Push({270, 480}, false);
    EXPECT_EQ(g->tint, b->normalColor);
}

TEST_F(PointerEventsTest, ListenersOfADestroyedOwnerAreDropped) {
    auto* b = button->AddComponent<Button>();
    GameObject& owner = scene.CreateGameObject("Owner");
    auto* counter = owner.AddComponent<ClickCounter>();
    int droppedCalls = 0, keptCalls = 0;
    b->AddListener(
        [counter, &droppedCalls] {
            ++droppedCalls;  // counted before it would touch the freed owner
            counter->Count();
        },
        counter);
    b->AddListener([&keptCalls] { ++keptCalls; });  // no owner: kept for good
    // Destruction is deferred, so a frame has to pass before the tap for the owner to be gone.
    scene.Destroy(&owner);
    Frame();
    Tap({270, 480});
    EXPECT_EQ(droppedCalls, 0) << "the listener of the destroyed owner was called";
    EXPECT_EQ(keptCalls, 1) << "the click still reached the button";
    Tap({270, 480});
    EXPECT_EQ(droppedCalls, 0);
    EXPECT_EQ(keptCalls, 2);
}

TEST_F(PointerEventsTest, ACanceledTouchReleasesWithoutAClick) {
    Push({270, 480}, true);
    InputFrame f;
    // The touch is cancelled right over the button, where an ordinary release would have clicked.
    f.touches = {Touch{0, TouchPhase::Canceled, {270, 480}, {}}};
    Input::PushScriptedFrame(f);
    Frame();
    const std::vector<std::string> expected = {"Button:enter", "Panel:enter", "Button:down",
                                               "Button:up",    "Button:exit", "Panel:exit"};
    EXPECT_EQ(log, expected);
}

TEST_F(PointerEventsTest, AFingerAlreadyDownWhenSeenFirstPressesNothing) {
    InputFrame f;
    // The touch begins as Moved, with no Began before it, and then ends over the button. Neither
    // frame may log anything, not even an enter.
    f.touches = {Touch{0, TouchPhase::Moved, {270, 480}, {1, 0}}};
    Input::PushScriptedFrame(f);
    Frame();
    f.touches[0].phase = TouchPhase::Ended;
    Input::PushScriptedFrame(f);
    Frame();
    EXPECT_TRUE(log.empty());
}

}  // namespace
