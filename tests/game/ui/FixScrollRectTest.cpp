// An element inside an inner scroll view that hands its drags and the wheel to the outer view.
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiTestScene.h"
#include "game/ui/FixScrollRect.h"

namespace {

using namespace engine;

class FixScrollRectTest : public uitest::UiTestScene {
protected:
    ScrollRect& View(GameObject* parent, Vec2 at, Vec2 size, Vec2 contentSize, const std::string& name) {
        Image& view = ImageAt(name, at, size, parent);
        GameObject& content =
            Element(name + "Content", {0, 0}, contentSize, &view.gameObject(), {0, 1}, {0, 1});
        content.GetComponent<RectTransform>()->pivot = {0, 1};
        content.AddComponent<Image>();
        auto* s = view.gameObject().AddComponent<ScrollRect>();
        s->content = Ref<RectTransform>(content.GetComponent<RectTransform>());
        s->inertia = false;
        s->movementType = ScrollRect::MovementType::Unrestricted;
        return *s;
    }
    void Drag(Vec2 from, Vec2 to) {
        Input::PushPointer(from, true);
        Frame();
        for (int i = 1; i <= 4; ++i) {
            Input::PushPointer(from + (to - from) * (float(i) / 4.f), true);
            Frame();
        }
        Input::PushPointer(to, false);
        Frame();
    }
};

TEST_F(FixScrollRectTest, DragsAndTheWheelOnTheElementScrollTheOuterViewOnly) {
    // Outer: screen 120..420 x 330..630, vertical. Inner: both axes, so it would take every drag
    // itself (screen 120..420 x 505..605); its content holds a handle (screen 220..320 x 555..605)
    // that passes them on.
    ScrollRect& outer = View(nullptr, {0, 0}, {600, 600}, {600, 1800}, "Outer");
    outer.horizontal = false;
    ScrollRect& inner = View(&outer.content->gameObject(), {0, 750}, {600, 200}, {1800, 1800}, "Inner");
    GameObject& handle =
        Element("Handle", {300, -50}, {200, 100}, &inner.content->gameObject(), {0, 1}, {0, 1});
    handle.AddComponent<Image>();
    auto* fix = handle.AddComponent<game::FixScrollRect>();
    fix->MainScroll = Ref<ScrollRect>(&outer);

    struct Case {
        const char* name;
        Vec2 from, to;
        Vec2 outerMoved, innerMoved;
    };
    const Case cases[] = {
        {"a drag on the handle scrolls the outer view", {270, 580}, {250, 620}, {0, 80}, {0, 0}},
        {"a drag beside it scrolls the inner view", {380, 580}, {360, 620}, {0, 0}, {-40, 80}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Vec2 o0 = outer.content->anchoredPosition, i0 = inner.content->anchoredPosition;
        Drag(c.from, c.to);
        const Vec2 o = outer.content->anchoredPosition - o0, in = inner.content->anchoredPosition - i0;
        EXPECT_NEAR(o.x, c.outerMoved.x, 1e-3f);
        EXPECT_NEAR(o.y, c.outerMoved.y, 1e-3f);
        EXPECT_NEAR(in.x, c.innerMoved.x, 1e-3f);
        EXPECT_NEAR(in.y, c.innerMoved.y, 1e-3f);
    }
    // The wheel over the handle (moved up 40 px with each view: screen 200..300 x 635..685).
    const Vec2 o0 = outer.content->anchoredPosition, i0 = inner.content->anchoredPosition;
    InputFrame f;
    f.mousePosition = {250, 660};
    f.scroll = 1.f;
    Input::PushScriptedFrame(f);
    Frame();
    EXPECT_NEAR(outer.content->anchoredPosition.y - o0.y, -outer.scrollSensitivity, 1e-3f);
    EXPECT_EQ(inner.content->anchoredPosition, i0);
}

}  // namespace
