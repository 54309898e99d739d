// The press feel: the scale eases up on a press and back on release or exit, the three events
// fire once each in order, a scroll-view drag lets go without a release event, and the block
// after a release keeps the element out of reach for its delay.
#include "engine/core/Registry.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTestScene.h"
#include "game/ui/ButtonHolding.h"

namespace {

using namespace engine;
using game::ButtonHolding;
using game::ScaleWay;

class EventLog : public Component {
public:
    std::vector<std::string> log;
    void Down() { log.push_back("down"); }
    void Up() { log.push_back("up"); }
    void Click() { log.push_back("click"); }
};

LL_REGISTER_TYPE(EventLog, "ButtonHoldingTestEventLog") {
    t.Base<Component>();
    t.Op("Down", &EventLog::Down);
    t.Op("Up", &EventLog::Up);
    t.Op("Click", &EventLog::Click);
}

class ButtonHoldingTest : public uitest::UiTestScene {
protected:
    static constexpr Vec2 kOn{270, 480};  // the element covers 220..320 x 455..505 on screen

    void SetUp() override {
        UiTestScene::SetUp();
        button = &ImageAt("Button", {0, 0}, {200, 100}).gameObject();
        log = canvasObject->AddComponent<EventLog>();
    }
    ButtonHolding& Hold(ScaleWay way = ScaleWay::Increase) {
        auto* h = button->AddComponent<ButtonHolding>();
        h->scaleWay = way;
        h->onDownEvent.AddCall(*log, "Down");
        h->onUpEvent.AddCall(*log, "Up");
        h->onClickEvent.AddCall(*log, "Click");
        return *h;
    }
    void Push(Vec2 p, bool down, int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            Input::PushPointer(p, down);
            Frame();
        }
    }
    float Scale() const { return button->transform().localScale().x; }

    GameObject* button = nullptr;
    EventLog* log = nullptr;
};

TEST_F(ButtonHoldingTest, AQuickPressEasesBackFromWhereItGotAndFiresEachEventOnceInOrder) {
    Hold();
    Push(kOn, true, 3);  // 3 frames of a 0.1 s ease
    const float reached = Scale();
    EXPECT_GT(reached, 1.f);
    EXPECT_LT(reached, 1.1f);
    Push(kOn, false);
    Frame();
    EXPECT_LT(Scale(), reached);  // on its way back, not first up to 1.1
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_FLOAT_EQ(Scale(), 1.f);
    EXPECT_EQ(log->log, (std::vector<std::string>{"down", "up", "click"}));
}

TEST_F(ButtonHoldingTest, TheHeldScaleIsTheRestScaleTimesOrOverTheFactor) {
    struct Case {
        ScaleWay way;
        float rest;
        float held;
    };
    for (const Case c : {Case{ScaleWay::Increase, 1.f, 1.1f}, Case{ScaleWay::Decrease, 1.f, 1.f / 1.1f},
                         Case{ScaleWay::Decrease, 2.f, 2.f / 1.1f}}) {
        button = &ImageAt("Button", {0, 0}, {200, 100}).gameObject();  // a fresh element each time
        button->transform().SetLocalScale(Vec3{c.rest});
        ButtonHolding& h = Hold(c.way);
        Push(kOn, true, 12);
        EXPECT_FLOAT_EQ(Scale(), c.held) << "rest " << c.rest;  // ÷ 1.1, never × 0.9
        Push(kOn, false, 12);
        EXPECT_FLOAT_EQ(Scale(), c.rest);
        EXPECT_FALSE(h.alreadyDown);
        Destroy(button);
        Frame();
    }
}

TEST_F(ButtonHoldingTest, DraggingOffReleasesOnExitAndTheLiftIsNoClick) {
    Hold();
    Push(kOn, true, 2);
    Push({270, 700}, true, 2);  // off the element, finger still down
    EXPECT_EQ(log->log, (std::vector<std::string>{"down", "up"}));
    Push({270, 700}, false);
    Frame();
    EXPECT_EQ(log->log, (std::vector<std::string>{"down", "up"}));
}

TEST_F(ButtonHoldingTest, DisablingMidPressSnapsBackAndALaterLiftDoesNothing) {
    ButtonHolding& h = Hold();
    Push(kOn, true, 3);
    h.SetEnabled(false);
    EXPECT_FLOAT_EQ(Scale(), 1.f);
    EXPECT_FALSE(h.alreadyDown);
    h.SetEnabled(true);
    Push(kOn, false);
    EXPECT_EQ(std::count(log->log.begin(), log->log.end(), "up"), 0);
}

TEST_F(ButtonHoldingTest, InAScrollViewAFingerMovedOverFiftyPixelsLetsGoWithoutTheReleaseEvent) {
    ButtonHolding& h = Hold();
    h.onScrollRect = true;
    Push(kOn, true, 2);
    Push(kOn + Vec2{0, 20}, true);  // 20 px: still a press (and still over the element)
    EXPECT_TRUE(h.alreadyDown);
    Push(kOn + Vec2{51, 0}, true);  // 51 px: a scroll
    EXPECT_FALSE(h.alreadyDown);
    EXPECT_FALSE(h.image->raycastTarget);
    for (int i = 0; i < 10; ++i) Push(kOn + Vec2{51, 0}, true);
    EXPECT_FLOAT_EQ(Scale(), 1.f);
    Push(kOn + Vec2{51, 0}, false);
    EXPECT_EQ(std::count(log->log.begin(), log->log.end(), "up"), 0);
}

TEST_F(ButtonHoldingTest, InARealScrollViewADragScrollsTheViewLetsTheButtonGoAndTheLabelBringsItBack) {
    // Whoever notices the scroll first lets the button go: the event system, handing the press
    // to the view once the finger passes its drag threshold (a release, but no click), or the
    // button's own 50-pixel watch when that threshold is larger (no release event either).
    struct Case {
        const char* name;
        float dragThreshold;
        std::vector<std::string> afterDrag;
    };
    const Case cases[] = {
        {"the view takes the press over", 10.f, {"down", "up"}},
        {"the watch lets go first", 70.f, {"down"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene.GetSystem<EventSystem>().dragThreshold = c.dragThreshold;
        log->log.clear();
        // A horizontal strip (screen 120..420 x 430..530) whose content holds the button; the
        // button's label covers it, as on the home screen's chapter strip.
        Image& view = ImageAt("Strip", {0, 0}, {600, 200});
        GameObject& content =
            Element("Content", {0, 0}, {1800, 200}, &view.gameObject(), {0, 0.5f}, {0, 0.5f});
        content.GetComponent<RectTransform>()->pivot = {0, 0.5f};
        auto* scroll = view.gameObject().AddComponent<ScrollRect>();
        scroll->content = Ref<RectTransform>(content.GetComponent<RectTransform>());
        scroll->vertical = false;
        scroll->inertia = false;
        // Screen x 195..345: the finger stays on it until the scroll is noticed.
        button = &ImageAt("Button", {-600, 0}, {300, 100}, &content).gameObject();
        auto* label = Element("Label", {0, 0}, {300, 100}, button).AddComponent<Text>();
        label->text = "1";
        label->raycastTarget = true;
        ButtonHolding& h = Hold();
        h.onScrollRect = true;
        Push(kOn, true, 2);
        for (int i = 1; i <= 8; ++i) Push(kOn - Vec2{10.f * float(i), 0}, true);  // 80 px to the left
        EXPECT_FALSE(h.alreadyDown) << "a scroll, not a press";
        EXPECT_NEAR(scroll->content->anchoredPosition.x, -160.f, 1e-3f) << "the view followed the finger";
        Push(kOn - Vec2{80, 0}, false);
        EXPECT_EQ(log->log, c.afterDrag) << "never a click";
        for (int i = 0; i < 10; ++i) Frame();
        EXPECT_FLOAT_EQ(Scale(), 1.f);
        // The button now lies at screen x 115..265; a tap on its label presses it again.
        const Vec2 moved = kOn - Vec2{80, 0};
        Push(moved, true);
        Push(moved, false);
        EXPECT_TRUE(h.image->raycastTarget);
        std::vector<std::string> all = c.afterDrag;
        all.insert(all.end(), {"down", "up", "click"});
        EXPECT_EQ(log->log, all);
        Destroy(&view.gameObject());
        Frame();
    }
}

TEST_F(ButtonHoldingTest, AfterAReleaseTheBlockedElementIgnoresThePointerForItsDelay) {
    ButtonHolding& h = Hold();
    h.blockRaycastingAfterClick = true;
    h.blockingDelay = 0.5f;
    Push(kOn, true);
    Push(kOn, false);
    EXPECT_FALSE(h.image->raycastTarget);
    Push(kOn, true);  // ignored: the element is no pointer target now
    Push(kOn, false);
    EXPECT_EQ(std::count(log->log.begin(), log->log.end(), "down"), 1);
    for (int i = 0; i < 30; ++i) Frame();  // 0.5 s of 1/60 s frames
    EXPECT_TRUE(h.image->raycastTarget);
    Push(kOn, true);
    EXPECT_EQ(std::count(log->log.begin(), log->log.end(), "down"), 2);
}

}  // namespace
