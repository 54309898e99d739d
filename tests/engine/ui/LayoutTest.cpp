#include "UiTestScene.h"
#include "engine/render/Camera.h"
#include "engine/ui/UiLayout.h"

using namespace engine;

namespace {

TEST(CanvasScale, FollowsTheScreenFromTheReferenceResolution) {
    struct Case {
        Vec2 screen;
        float match;
        float expected;
    };
    const Case cases[] = {
        {{1080, 1920}, 0.5f, 1.f},
        {{540, 960}, 0.5f, 0.5f},
        {{720, 1280}, 0.f, 720.f / 1080.f},
        {{1920, 1080}, 0.f, 1920.f / 1080.f},  // landscape, matching the width
        {{1920, 1080}, 1.f, 1080.f / 1920.f},  // matching the height
        {{1080, 3840}, 0.5f, std::sqrt(2.f)},  // half-way blends in log space
    };
    Canvas c;
    for (const Case& k : cases) {
        c.matchWidthOrHeight = k.match;
        EXPECT_NEAR(c.ScaleFactor(k.screen), k.expected, 1e-5)
            << k.screen.x << "x" << k.screen.y << " match " << k.match;
    }
    c.scaleWithScreenSize = false;
    EXPECT_EQ(c.ScaleFactor({720, 1280}), 1.f);
}

class LayoutTest : public uitest::UiTestScene {
protected:
    static void ExpectRect(const GameObject& go, Vec2 min, Vec2 max) {
        Vec2 a, b;
        go.GetComponent<RectTransform>()->GetScreenRect(a, b);
        EXPECT_NEAR(a.x, min.x, 1e-3) << go.name();
        EXPECT_NEAR(a.y, min.y, 1e-3) << go.name();
        EXPECT_NEAR(b.x, max.x, 1e-3) << go.name();
        EXPECT_NEAR(b.y, max.y, 1e-3) << go.name();
    }
};

TEST_F(LayoutTest, AnchorsPivotAndSizeGiveScreenRects) {
    // Canvas units are half pixels: the canvas is 1080 x 1920 units on a 540 x 960 screen.
    GameObject& centred = Element("Centred", {100, -50}, {200, 100});
    ExpectRect(centred, {270 + 50 - 50, 480 - 25 - 25}, {270 + 50 + 50, 480 - 25 + 25});

    // Stretched along the bottom with margins of 40 units, 300 units high, pivot at its bottom.
    GameObject& bar = Element("Bar", {0, 20}, {-80, 300}, nullptr, {0, 0}, {1, 0});
    bar.GetComponent<RectTransform>()->pivot = {0.5f, 0.f};
    ExpectRect(bar, {20, 10}, {520, 160});

    // A child anchored to its parent's top right corner.
    GameObject& badge = Element("Badge", {0, 0}, {40, 40}, &centred, {1, 1}, {1, 1});
    ExpectRect(badge, {370 - 10, 480 - 10}, {370 + 10, 480 + 10});
}

TEST_F(LayoutTest, TransformScaleAndRotationApplyAboutThePivot) {
    GameObject& panel = Element("Panel", {0, 0}, {200, 100});
    panel.transform().SetLocalScale({2, 2, 1});
    ExpectRect(panel, {270 - 100, 480 - 50}, {270 + 100, 480 + 50});
    // Children are scaled with it.
    GameObject& child = Element("Child", {50, 0}, {20, 20}, &panel);
    ExpectRect(child, {270 + 50 - 10, 480 - 10}, {270 + 50 + 10, 480 + 10});
    // A quarter turn about the screen's normal swaps the extents.
    panel.transform().SetLocalScale({1, 1, 1});
    panel.transform().SetLocalEulerAngles({0, 0, 90});
    ExpectRect(panel, {270 - 25, 480 - 50}, {270 + 25, 480 + 50});
    // Mirrored (negative scale): the same box.
    panel.transform().SetLocalEulerAngles({0, 0, 0});
    panel.transform().SetLocalScale({-1, 1, 1});
    ExpectRect(panel, {270 - 50, 480 - 25}, {270 + 50, 480 + 25});
}

TEST_F(LayoutTest, ObjectsWithoutARectTransformSpanTheirParent) {
    GameObject& panel = Element("Panel", {0, 0}, {200, 100});
    GameObject& plain = scene.CreateGameObject("Plain", &panel);
    GameObject& inner = Element("Inner", {0, 0}, {0, 0}, &plain, {0, 0}, {1, 1});
    ExpectRect(inner, {220, 455}, {320, 505});
}

}  // namespace

namespace {

// A flat label placed in the world (money popups): the main camera projects it, so its
// elements sit where the camera shows its position, sized by the canvas object's scale.
class WorldCanvasTest : public uitest::UiTestScene {
protected:
    void SetUp() override {
        UiTestScene::SetUp();
        GameObject& cam = scene.CreateGameObject("Main Camera");
        cam.SetTag("MainCamera");
        cam.transform().SetPosition({0, 0, -10});
        camera = cam.AddComponent<Camera>();
        camera->fieldOfView = 60.f;
        canvas->renderMode = Canvas::RenderMode::WorldSpace;
        canvasObject->transform().SetLocalScale({0.01f, 0.01f, 0.01f});  // 100 units per world unit
        canvasObject->AddComponent<RectTransform>()->sizeDelta = {400, 200};
    }
    Camera* camera = nullptr;
};

TEST_F(WorldCanvasTest, ElementsSitWhereTheCameraSeesTheCanvas) {
    struct Case {
        Vec3 position;
        Vec2 anchoredPosition;
        Vec3 worldCentre;  // where the element's centre lies in the world
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0}, {0, 0, 0}},
        {{2, -1, 5}, {0, 0}, {2, -1, 5}},
        {{1, 1, 0}, {100, -50}, {2, 0.5f, 0}},  // canvas units scaled to world units
    };
    for (const Case& k : cases) {
        canvasObject->transform().SetPosition(k.position);
        GameObject& label = Element("Label", k.anchoredPosition, {50, 50});
        Vec2 a, b;
        label.GetComponent<RectTransform>()->GetScreenRect(a, b);
        const Vec3 expected = camera->WorldToScreenPoint(k.worldCentre);
        EXPECT_NEAR((a.x + b.x) / 2, expected.x, 0.5) << math::ToString(k.position);
        EXPECT_NEAR((a.y + b.y) / 2, expected.y, 0.5) << math::ToString(k.position);
        // 50 units = half a world unit across, seen from its distance.
        const Vec3 edge = camera->WorldToScreenPoint(k.worldCentre + Vec3{0.25f, 0, 0});
        EXPECT_NEAR((b.x - a.x) / 2, edge.x - expected.x, 0.5) << math::ToString(k.position);
        label.SetActive(false);
    }
}

TEST_F(WorldCanvasTest, IsDrawnOnlyInFrontOfAMainCamera) {
    Image& img = ImageAt("Img", {0, 0}, {100, 100});
    std::vector<UiNode> nodes;
    UiLayout::Collect(scene, nodes);
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes[0].graphic, &img);

    canvasObject->transform().SetPosition({0, 0, -20});  // behind the camera
    UiLayout::Collect(scene, nodes);
    EXPECT_TRUE(nodes.empty());
    UiFrame f;
    EXPECT_FALSE(UiLayout::ComputeFrame(img.gameObject(), f));

    canvasObject->transform().SetPosition({0, 0, 0});
    camera->gameObject().SetActive(false);
    UiLayout::Collect(scene, nodes);
    EXPECT_TRUE(nodes.empty()) << "no camera, nothing to see it";
}

}  // namespace
