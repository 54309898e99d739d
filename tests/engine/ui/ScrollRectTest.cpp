// The scroll view: following the finger, the edges (elastic and clamped), the glide after a
// release, the wheel, and nested views handing a cross-axis drag to the view above.
#include "UiTestScene.h"
#include "engine/core/Time.h"
#include "engine/ui/ScrollRect.h"

using namespace engine;

namespace {

class ScrollRectTest : public uitest::UiTestScene {
protected:
    // A 600 x 600 unit view (300 x 300 pixels, screen 120..420 x 330..630) over a content
    // `contentSize` tall, its top against the view's top.
    ScrollRect& View(GameObject* parent, Vec2 at, Vec2 viewSize, Vec2 contentSize, bool horizontal,
                     bool vertical, const std::string& name = "View") {
        Image& view = ImageAt(name, at, viewSize, parent);
        GameObject& content =
            Element(name + "Content", {0, 0}, contentSize, &view.gameObject(), {0, 1}, {0, 1});
        auto* rt = content.GetComponent<RectTransform>();
        rt->pivot = {0, 1};
        content.AddComponent<Image>()->color = Color{1, 1, 1, 0.5f};
        auto* s = view.gameObject().AddComponent<ScrollRect>();
        s->content = Ref<RectTransform>(rt);
        s->horizontal = horizontal;
        s->vertical = vertical;
        return *s;
    }
    Vec2 Pos(const ScrollRect& s) const { return s.content->anchoredPosition; }
    // Press at `from`, move to `to` in `frames` equal steps, then lift there (or keep holding).
    void Drag(Vec2 from, Vec2 to, int frames, bool lift = true) {
        Input::PushPointer(from, true);
        Frame();
        for (int i = 1; i <= frames; ++i) {
            Input::PushPointer(from + (to - from) * (float(i) / float(frames)), true);
            Frame();
        }
        if (lift) {
            Input::PushPointer(to, false);
            Frame();
        }
    }
};

TEST_F(ScrollRectTest, ContentFollowsTheFingerInCanvasUnitsAlongItsAxesOnly) {
    ScrollRect& s = View(nullptr, {0, 0}, {600, 600}, {600, 1800}, false, true);
    s.inertia = false;
    // 60 pixels up are 120 canvas units; the sideways part is ignored by a vertical view.
    Drag({270, 400}, {300, 460}, 6);
    EXPECT_FLOAT_EQ(Pos(s).x, 0.f);
    EXPECT_NEAR(Pos(s).y, 120.f - 0.f, 1e-3f);
    EXPECT_FALSE(s.dragging);
}

TEST_F(ScrollRectTest, EdgesHoldTheContentInsideTheView) {
    struct Case {
        const char* name;
        ScrollRect::MovementType type;
        float heldLow, heldHigh;  // content y while still pulled down past its top
        float afterRest;          // a second after the release
    };
    // Pulling down 100 pixels (200 units) past the top edge.
    const Case cases[] = {
        {"clamped stops at the edge", ScrollRect::MovementType::Clamped, 0.f, 0.f, 0.f},
        {"elastic gives a little and springs back", ScrollRect::MovementType::Elastic, -199.f, -20.f, 0.f},
        {"unrestricted goes where it is pulled", ScrollRect::MovementType::Unrestricted, -200.f, -200.f,
         -200.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScrollRect& s = View(nullptr, {0, 0}, {600, 600}, {600, 1800}, false, true, c.name);
        s.movementType = c.type;
        s.inertia = false;
        Drag({270, 500}, {270, 400}, 5, false);
        EXPECT_GE(Pos(s).y, c.heldLow - 1e-3f);
        EXPECT_LE(Pos(s).y, c.heldHigh + 1e-3f);
        Input::PushPointer({270, 400}, false);
        for (int i = 0; i < 60; ++i) Frame();
        EXPECT_NEAR(Pos(s).y, c.afterRest, 0.5f);
        Destroy(&s.gameObject());
        Frame();
    }
}

TEST_F(ScrollRectTest, AFlingKeepsGlidingAfterReleaseAndSlowsToAStop) {
    ScrollRect& s = View(nullptr, {0, 0}, {600, 600}, {600, 6000}, false, true);
    Drag({270, 340}, {270, 600}, 10);  // 26 pixels a frame, up
    const float atRelease = Pos(s).y;
    EXPECT_GT(s.velocity.y, 0.f);
    Frame();
    const float oneFrameLater = Pos(s).y;
    EXPECT_GT(oneFrameLater, atRelease) << "the content glides on without the finger";
    for (int i = 0; i < 600 && s.velocity.y != 0.f; ++i) Frame();
    EXPECT_EQ(s.velocity.y, 0.f) << "the glide ends";
    const float rest = Pos(s).y;
    Frame();
    EXPECT_EQ(Pos(s).y, rest);
    // Without inertia the content stops where the finger left it.
    ScrollRect& still = View(nullptr, {0, 0}, {600, 600}, {600, 6000}, false, true, "Still");
    still.inertia = false;
    Destroy(&s.gameObject());
    Frame();
    Drag({270, 340}, {270, 600}, 10);
    const float left = Pos(still).y;
    Frame();
    EXPECT_EQ(Pos(still).y, left);
}

TEST_F(ScrollRectTest, TheWheelScrollsAndNormalizedPositionReadsTheRange) {
    ScrollRect& s = View(nullptr, {0, 0}, {600, 600}, {600, 1800}, false, true);
    s.movementType = ScrollRect::MovementType::Clamped;
    EXPECT_NEAR(s.normalizedPosition().y, 1.f, 1e-4f) << "top edge showing";
    InputFrame f;
    f.mousePosition = {270, 480};
    f.scroll = -3.f;  // towards the user: further down the list
    Input::PushScriptedFrame(f);
    Frame();
    EXPECT_NEAR(Pos(s).y, 3.f * s.scrollSensitivity, 1e-3f);
    s.SetNormalizedPosition({0.f, 0.f});
    EXPECT_NEAR(Pos(s).y, 1200.f, 1e-3f) << "bottom edge showing";
    EXPECT_NEAR(s.normalizedPosition().y, 0.f, 1e-4f);
}

TEST_F(ScrollRectTest, NestedViewsHandTheCrossAxisDragToTheViewAbove) {
    ScrollRect& outer = View(nullptr, {0, 0}, {600, 600}, {600, 1800}, false, true, "Outer");
    outer.inertia = false;
    // A horizontal strip across the outer content, 200 units tall near its top (screen y 505..605).
    GameObject& outerContent = outer.content->gameObject();
    ScrollRect& strip = View(&outerContent, {0, 750}, {600, 200}, {1800, 200}, true, false, "Strip");
    strip.inertia = false;
    strip.movementType = ScrollRect::MovementType::Unrestricted;
    ASSERT_EQ(strip.ParentScroll(), &outer);
    // The strip's centre on screen: x 270, y 630 - 75 = 555.
    struct Case {
        const char* name;
        Vec2 to;
        Vec2 outerMoved, stripMoved;
    };
    const Case cases[] = {
        {"a sideways drag scrolls the strip", {210, 558}, {0, 0}, {-120, 0}},
        {"an upward drag scrolls the list", {272, 595}, {0, 80}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Vec2 o0 = Pos(outer), s0 = Pos(strip);
        Drag({270, 555}, c.to, 4);
        EXPECT_NEAR(Pos(outer).y - o0.y, c.outerMoved.y, 1e-3f);
        EXPECT_NEAR(Pos(strip).x - s0.x, c.stripMoved.x, 1e-3f);
        EXPECT_FALSE(outer.dragging);
        EXPECT_FALSE(strip.dragging);
    }
}

}  // namespace
