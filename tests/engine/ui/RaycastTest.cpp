/*
 * Asks what lies under a screen point, as a yes or no through UI and as the topmost element
 * through EventSystem. The tests place elements in canvas units, half a pixel each on the 540 x
 * 960 screen, and query in pixels. Changes to elements are queried without stepping a frame, so
 * the answers must come from their current state; the scripted touches do need one.
 */
#include "UiTestScene.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"

using namespace engine;

namespace {

class RaycastTest : public uitest::UiTestScene {};

// The UI blocks the pointer where a raycast target lies under it, and only there.
TEST_F(RaycastTest, TheUiBlocksThePointerOverRaycastTargets) {
    Image& button = ImageAt("Button", {0, 0}, {200, 100});  // screen 220..320 x 455..505
    // Its centre is at y 480 + 400 / 2 = 680 and it spans 170..370 x 655..705, so the point 270,
    // 680 below does fall on it.
    Text& label = *Element("Label", {0, 400}, {400, 100}).AddComponent<Text>();
    label.text = "~ Room 1 ~";

    struct Case {
        const char* what;
        Vec2 point;
        bool over;
    };
    const Case cases[] = {
        {"inside the button", {270, 480}, true},
        {"on its corner", {220, 455}, true},
        {"just outside", {219, 480}, false},
        {"over the label, which lets the pointer through", {270, 680}, false},
        {"empty screen", {50, 50}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(UI::IsOverUI(c.point), c.over) << c.what;

    // Per finger: a touch over the button, another beside it.
    Input::multiTouchEnabled = true;
    InputFrame f;
    f.touches = {Touch{0, TouchPhase::Began, {270, 480}, {}}, Touch{1, TouchPhase::Began, {50, 50}, {}}};
    Input::PushScriptedFrame(f);
    Frame();
    EXPECT_TRUE(UI::IsPointerOverUI(0));
    EXPECT_FALSE(UI::IsPointerOverUI(1));
    EXPECT_FALSE(UI::IsPointerOverUI(2));  // no such finger
    EXPECT_TRUE(UI::IsPointerOverUI());    // the pointer is the first finger

    // The finger is still down at the same point, so this flag alone turns the answer.
    button.raycastTarget = false;
    EXPECT_FALSE(UI::IsPointerOverUI(0));
}

TEST_F(RaycastTest, WhatStopsAnElementFromCatchingThePointer) {
    const Vec2 p{270, 480};
    GameObject& panel = Element("Panel", {0, 0}, {400, 400});
    Image& image = ImageAt("Image", {0, 0}, {200, 100}, &panel);
    auto* group = panel.AddComponent<CanvasGroup>();
    ASSERT_TRUE(UI::IsOverUI(p));

    image.color.a = 0.f;
    EXPECT_TRUE(UI::IsOverUI(p)) << "a transparent image still catches the pointer";
    group->alpha = 0.f;
    EXPECT_TRUE(UI::IsOverUI(p)) << "so does a transparent group";
    group->blocksRaycasts = false;
    EXPECT_FALSE(UI::IsOverUI(p)) << "unless the group lets the pointer through";
    group->blocksRaycasts = true;

    // From here each switch is put back before the next is tried, so every miss has a single
    // cause. Both alphas stay 0, and the last check still expects a hit.
    image.SetEnabled(false);
    EXPECT_FALSE(UI::IsOverUI(p)) << "disabled image";
    image.SetEnabled(true);
    panel.SetActive(false);
    EXPECT_FALSE(UI::IsOverUI(p)) << "inactive parent";
    panel.SetActive(true);
    canvas->SetEnabled(false);
    EXPECT_FALSE(UI::IsOverUI(p)) << "hidden canvas";
    canvas->SetEnabled(true);
    auto* nested = panel.AddComponent<Canvas>();
    nested->SetEnabled(false);
    EXPECT_FALSE(UI::IsOverUI(p)) << "hidden nested canvas";
    nested->SetEnabled(true);
    EXPECT_TRUE(UI::IsOverUI(p));
}

TEST_F(RaycastTest, TheTopmostElementIsHit) {
    // In pixels Back spans 220..320 x 430..530 and Front 245..295 x 455..505, so x 230 meets Back
    // alone.
    Image& back = ImageAt("Back", {0, 0}, {200, 200});
    Image& front = ImageAt("Front", {0, 0}, {100, 100});
    EventSystem& es = scene.GetSystem<EventSystem>();
    EXPECT_EQ(es.Raycast({270, 480}), &front.gameObject());  // later siblings are above
    EXPECT_EQ(es.RaycastAll({270, 480}).size(), 2u);
    EXPECT_EQ(es.Raycast({230, 480}), &back.gameObject());  // outside the front one

    // A second canvas with a higher order is above the first, whatever the creation order.
    GameObject& overlayObject = scene.CreateGameObject("Overlay");
    auto* overlay = overlayObject.AddComponent<Canvas>();
    overlay->sortingOrder = 10;
    // Zero size between opposite corner anchors stretches the cover over its whole canvas.
    Image& cover = *Element("Cover", {0, 0}, {0, 0}, &overlayObject, {0, 0}, {1, 1}).AddComponent<Image>();
    ASSERT_EQ(es.RootCanvases().size(), 2u);
    EXPECT_EQ(es.Raycast({270, 480}), &cover.gameObject());
    overlay->sortingOrder = -10;
    EXPECT_EQ(es.Raycast({270, 480}), &front.gameObject());
}

}  // namespace
