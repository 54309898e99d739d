#include <cstdlib>
#include "UiTestScene.h"
#include "engine/core/Log.h"
#include "engine/render/Gl.h"
#include "engine/render/Window.h"
#include "engine/ui/Font.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRenderer.h"

using namespace engine;

namespace {

class UiGeometryTest : public uitest::UiTestScene {
protected:
    void Build() { UiRenderer::BuildGeometry(scene, vertices, indices, batches); }
    std::vector<UiRenderer::Vertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<UiRenderer::Batch> batches;
};

TEST_F(UiGeometryTest, ImagesBecomeQuadsAtTheirCornersInTheirGroupsAlpha) {
    GameObject& panel = Element("Panel", {0, 0}, {400, 400});
    panel.AddComponent<CanvasGroup>()->alpha = 0.5f;
    Image& image = ImageAt("Image", {0, 0}, {200, 100}, &panel);
    image.color = {1, 0, 0, 0.8f};
    Build();
    ASSERT_EQ(vertices.size(), 4u);
    ASSERT_EQ(indices.size(), 6u);
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(vertices[0].x, 220.f);
    EXPECT_EQ(vertices[0].y, 455.f);
    EXPECT_EQ(vertices[2].x, 320.f);
    EXPECT_EQ(vertices[2].y, 505.f);
    EXPECT_FLOAT_EQ(vertices[0].a, 0.4f);
    // Fully transparent graphics are not drawn (they may still catch the pointer).
    image.color.a = 0.f;
    Build();
    EXPECT_TRUE(vertices.empty());
}

TEST_F(UiGeometryTest, BackToFrontAcrossCanvasesAndBatchedByTexture) {
    GameObject& top = scene.CreateGameObject("Top");
    top.AddComponent<Canvas>()->sortingOrder = 5;
    ImageAt("OnTop", {0, 0}, {100, 100}, &top).color = {0, 0, 1, 1};
    ImageAt("First", {0, 0}, {100, 100}).color = {1, 0, 0, 1};
    ImageAt("Second", {0, 0}, {100, 100}).color = {0, 1, 0, 1};
    Build();
    ASSERT_EQ(vertices.size(), 12u);
    EXPECT_EQ(vertices[0].r, 1.f);
    EXPECT_EQ(vertices[4].g, 1.f);
    EXPECT_EQ(vertices[8].b, 1.f);
    EXPECT_EQ(batches.size(), 1u);  // all plain: one draw
}

TEST_F(UiGeometryTest, TextIsLaidOutInsideItsRectangle) {
    if (Font::Resolve("").empty()) GTEST_SKIP() << "no DejaVu Sans on this machine";
    Text& label = *Element("Label", {0, 0}, {800, 200}).AddComponent<Text>();
    label.text = "~ Room 12 ~";
    label.fontSize = 80;
    label.alignment = TextAnchor::MiddleCenter;
    Build();
    ASSERT_GT(vertices.size(), 0u);
    EXPECT_EQ(vertices.size(), 4u * 8u);  // one quad per visible glyph (no quads for spaces)
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (auto& v : vertices) {
        minX = std::min(minX, v.x);
        maxX = std::max(maxX, v.x);
        minY = std::min(minY, v.y);
        maxY = std::max(maxY, v.y);
    }
    // Centred on the element (270, 480) within a few pixels, inside its 400 x 100 pixels.
    EXPECT_NEAR((minX + maxX) / 2.f, 270.f, 3.f);
    EXPECT_NEAR((minY + maxY) / 2.f, 480.f, 6.f);
    EXPECT_GT(minX, 70.f);
    EXPECT_LT(maxX, 470.f);

    // Long text wraps at the width.
    label.alignment = TextAnchor::UpperLeft;
    label.text = "Surround robbers to select them !";
    label.fontSize = 60;
    label.GetComponent<RectTransform>()->sizeDelta = {400, 600};
    Build();
    maxX = -1e9f;
    minY = 1e9f;
    for (auto& v : vertices) {
        maxX = std::max(maxX, v.x);
        minY = std::min(minY, v.y);
    }
    EXPECT_LE(maxX, 270.f + 100.f + 1.f);
    EXPECT_LT(minY, 480.f + 150.f - 2.f * 30.f);  // at least three lines of 30 pixels
}

TEST(Fonts, AMissingFontIsReportedOnceAndDrawsNothing) {
    Log::StartRecording();
    EXPECT_EQ(Font::Get("NoSuchFontAnywhere"), nullptr);
    EXPECT_EQ(Font::Get("NoSuchFontAnywhere"), nullptr);
    int errors = 0;
    for (auto& l : Log::Recorded()) errors += l.find("\"NoSuchFontAnywhere\" not found") != std::string::npos;
    EXPECT_EQ(errors, 1);
}

// Real drawing, in both GL profiles, in a hidden window.
class UiDrawTest : public uitest::UiTestScene, public ::testing::WithParamInterface<bool> {};

TEST_P(UiDrawTest, CanvasesAreDrawnOverTheScene) {
    if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    WindowOptions o;
    o.width = 108;
    o.height = 192;
    o.gles = GetParam();
    o.hidden = true;
    o.imgui = false;
    o.msaaSamples = 0;
    o.vsync = false;
    std::string error;
    auto window = Window::Create(o, error);
    if (!window) GTEST_SKIP() << error;
    const int w = window->drawableWidth(), h = window->drawableHeight();
    // The left half red, a half-transparent white square in the middle of it.
    GameObject& left = Element("Left", {0, 0}, {0, 0}, nullptr, {0, 0}, {0.5f, 1});
    left.AddComponent<Image>()->color = {1, 0, 0, 1};
    Image& square = ImageAt("Square", {-270, 0}, {200, 200});
    square.color = {1, 1, 1, 0.5f};
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    Frame();
    auto pixel = [&](int x, int y) {
        uint8_t px[4] = {};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
        return std::array<int, 3>{px[0], px[1], px[2]};
    };
    EXPECT_EQ(pixel(w / 8, h / 8), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(pixel(w * 7 / 8, h / 8), (std::array<int, 3>{0, 0, 0}));
    const auto mid = pixel(w / 4, h / 2);
    EXPECT_EQ(mid[0], 255);
    EXPECT_NEAR(mid[1], 128, 2);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    scene.Clear();
}

INSTANTIATE_TEST_SUITE_P(Profiles, UiDrawTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "GLES3" : "GL33"; });

}  // namespace

#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/ui/EventSystem.h"

namespace {

// A camera-pass canvas covers the screen like an overlay one (it lays out and catches the
// pointer the same way) but is drawn in the main camera's pass: one item per graphic at its
// material's render queue, sorted with the scene's own draws, and none in the overlay pass.
TEST_F(UiGeometryTest, CameraPassCanvasesDrawInTheCamerasListByRenderQueue) {
    GameObject& camGo = scene.CreateGameObject("Main Camera");
    camGo.SetTag("MainCamera");
    Camera& cam = *camGo.AddComponent<Camera>();
    Renderer& renderer = scene.GetSystem<Renderer>();
    GameObject& pass = scene.CreateGameObject("Pass");
    pass.AddComponent<Canvas>()->renderMode = Canvas::RenderMode::ScreenSpaceCamera;
    Material overlayMat;
    overlayMat.renderQueue = 3005;
    Image& dark = ImageAt("Dark", {0, 0}, {1080, 1920}, &pass);
    dark.color = {0, 0, 0, 0.6f};
    dark.material = &overlayMat;
    ImageAt("Plain", {0, 0}, {100, 100}, &pass).raycastTarget = false;
    ImageAt("Overlay", {0, 0}, {100, 100});
    Frame();  // the UI renderer hooks into the camera's pass on its first frame

    Build();
    EXPECT_EQ(vertices.size(), 4u) << "only the overlay canvas's image in the overlay pass";
    DrawList list;
    renderer.BuildDrawList(cam, list);
    std::vector<int> queues;
    for (const DrawItem& d : list.items())
        if (d.custom >= 0) queues.push_back(d.queue);
    EXPECT_EQ(queues, (std::vector<int>{UiRenderer::kCameraPassQueue, 3005}));
    const EventSystem* ui = scene.FindSystem<EventSystem>();
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(ui->Raycast({10.f, 10.f}), &dark.gameObject()) << "the overlay catches the pointer";
    dark.raycastTarget = false;
    EXPECT_EQ(ui->Raycast({10.f, 10.f}), nullptr);
}

}  // namespace
