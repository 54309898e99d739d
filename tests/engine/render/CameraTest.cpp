// Camera conversions (headless: the screen is GraphicsContext's size), the orientation the
// game relies on, and which camera is the main one.
#include "RenderFixture.h"

namespace rendertest {
namespace {

// Tolerance for world positions and directions; the pixel comparisons use a wider 0.05.
constexpr float kEps = 1e-3f;

void ExpectNear(const Vec3& a, const Vec3& b, float eps, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, eps) << what;
    EXPECT_NEAR(a.y, b.y, eps) << what;
    EXPECT_NEAR(a.z, b.z, eps) << what;
}

struct CameraCase {
    const char* name;
    Vec3 position, euler;
    bool ortho;
    // Viewport as x, y, width and height in fractions of the screen. On the 1080 x 1920 screen,
    // HalfViewport covers 540 x 960 pixels starting at (540, 480).
    Vec4 rect;
};

class CameraMathTest : public RenderTest, public ::testing::WithParamInterface<CameraCase> {};

// World -> screen -> world, the ray through the screen point, and agreement with the
// projection matrix the renderer draws with.
TEST_P(CameraMathTest, ScreenAndWorldPointsRoundTrip) {
    const CameraCase& c = GetParam();
    Camera& cam = MakeCamera(c.position, c.euler, c.ortho);
    // The rect and the size are set before the matrices are read, since the projection is derived
    // from them.
    cam.rect = c.rect;
    cam.orthographicSize = 8.f;
    const Mat4 viewProj = cam.projectionMatrix() * cam.worldToCameraMatrix();
    const Vec4 px = cam.pixelRect();
    for (const Vec3 world : {Vec3{0, 0, 0}, Vec3{3, 0, -2}, Vec3{-4, 1, 5}, Vec3{1.5f, 0.5f, 2}}) {
        const std::string what = std::string(c.name) + " at " + math::ToString(world);
        const Vec3 screen = cam.WorldToScreenPoint(world);
        // The z of a screen point is its distance in front of the camera. ScreenToWorldPoint needs
        // that depth to undo the projection, so a point behind the camera would make the rest
        // meaningless.
        ASSERT_GT(screen.z, 0.f) << what;
        ExpectNear(cam.ScreenToWorldPoint(screen), world, kEps, what);

        const Ray ray = cam.ScreenPointToRay(screen);
        // Measured from the ray's own origin and not from the camera, because orthographic rays
        // start at a different place for each pixel.
        const Vec3 toPoint = world - ray.origin;
        ExpectNear(math::Normalized(toPoint), ray.direction, kEps, what + " (ray)");

        const Vec4 clip = viewProj * Vec4(world, 1.f);
        const Vec3 ndc = Vec3(clip) / clip.w;
        // Maps -1..1 onto the pixel rectangle. In HalfViewport an ndc.x of 0 lands at 540 + 0.5 *
        // 540 = 810, so a conversion that forgot the viewport's offset would fail here.
        EXPECT_NEAR(screen.x, px.x + (ndc.x * 0.5f + 0.5f) * px.z, 0.05f) << what;
        EXPECT_NEAR(screen.y, px.y + (ndc.y * 0.5f + 0.5f) * px.w, 0.05f) << what;

        // The same point by way of viewport coordinates must give the same pixel and the same ray
        // as the screen route.
        const Vec3 vp = cam.WorldToViewportPoint(world);
        ExpectNear(cam.ViewportToScreenPoint(vp), screen, 0.05f, what + " (viewport)");
        const Ray vray = cam.ViewportPointToRay(vp);
        ExpectNear(vray.direction, ray.direction, kEps, what + " (viewport ray)");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cameras, CameraMathTest,
    ::testing::Values(CameraCase{"TopDown", {0, 20, 0}, {90, 0, 0}, false, {0, 0, 1, 1}},
                      CameraCase{"Tilted", {2, 15, -12}, {55, 10, 0}, false, {0, 0, 1, 1}},
                      CameraCase{"OrthoTopDown", {0, 20, 0}, {90, 0, 0}, true, {0, 0, 1, 1}},
                      CameraCase{"OrthoTilted", {1, 12, -8}, {60, -20, 0}, true, {0, 0, 1, 1}},
                      CameraCase{"HalfViewport", {0, 20, 0}, {90, 0, 0}, false, {0.5f, 0.25f, 0.5f, 0.5f}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RenderTest, TopDownCameraShowsPlusXRightAndPlusZUp) {
    for (bool ortho : {false, true}) {
        Camera& cam = TopDownCamera(ortho);
        // The camera looks straight down at the origin, which must fall on the middle of the 1080
        // x 1920 screen.
        const Vec3 centre = cam.WorldToScreenPoint({0, 0, 0});
        EXPECT_NEAR(centre.x, 540.f, 0.01f);
        EXPECT_NEAR(centre.y, 960.f, 0.01f);
        EXPECT_NEAR(centre.z, 20.f, 1e-4f);  // distance in front of the camera
        // Only the direction matters here; the margin of one pixel keeps rounding from passing as
        // movement.
        EXPECT_GT(cam.WorldToScreenPoint({1, 0, 0}).x, centre.x + 1.f);
        EXPECT_GT(cam.WorldToScreenPoint({0, 0, 1}).y, centre.y + 1.f);  // origin is bottom left: up is +y
        const Ray down = cam.ScreenPointToRay({540, 960, 0});
        ExpectNear(down.direction, {0, -1, 0}, 1e-5f, ortho ? "ortho" : "perspective");
        scene->Destroy(&cam.gameObject());
        // The old camera goes before the next pass makes its own, and a step of zero length runs
        // the scene without advancing time.
        scene->Step(0.f);
    }
}

TEST_F(RenderTest, OrthographicScreenToWorldSpansOrthographicSize) {
    Camera& cam = TopDownCamera(true);
    cam.orthographicSize = 10.f;
    // Top edge of the screen is +orthographicSize along +z; the right edge is size x aspect.
    ExpectNear(cam.ScreenToWorldPoint({540, 1920, 20}), {0, 0, 10}, 1e-3f, "top");
    // The half width is 10 * 1080 / 1920 = 5.625. The depth of 20 equals the camera's height, so
    // both points land on the ground at y = 0.
    ExpectNear(cam.ScreenToWorldPoint({1080, 960, 20}), {10.f * 1080.f / 1920.f, 0, 0}, 1e-3f, "right");
    // Every ray of an orthographic camera runs along its forward.
    ExpectNear(cam.ScreenPointToRay({0, 0, 0}).direction, {0, -1, 0}, 1e-5f, "corner ray");
}

TEST_F(RenderTest, ScreenSizeFollowsTheGraphicsContext) {
    Camera& cam = TopDownCamera();
    // The screen is resized under an existing camera, so a width or aspect cached at creation
    // would fail the checks that follow.
    GraphicsContext::Set(false, false, 720, 1280, 1.f);
    EXPECT_FLOAT_EQ(cam.pixelWidth(), 720.f);
    EXPECT_NEAR(cam.WorldToScreenPoint({0, 0, 0}).x, 360.f, 0.01f);
    GraphicsContext::Set(false, false, 1280, 720, 1.f);
    EXPECT_FLOAT_EQ(cam.aspect(), 1280.f / 720.f);
}

TEST_F(RenderTest, MainCameraPrefersTheMainCameraTagThenCreationOrder) {
    EXPECT_EQ(Camera::main(), nullptr);
    // Both cameras share a pose and have no tag, which leaves creation order as the only thing
    // that decides.
    Camera& a = MakeCamera({0, 10, 0}, {90, 0, 0}, false, "A");
    Camera& b = MakeCamera({0, 10, 0}, {90, 0, 0}, false, "B");
    EXPECT_EQ(Camera::main(), &a);
    b.gameObject().SetTag("MainCamera");
    EXPECT_EQ(Camera::main(), &b);
    // The tag gives priority only among usable cameras: with B inactive the choice falls back to
    // A, and with A disabled as well there is none.
    b.gameObject().SetActive(false);
    EXPECT_EQ(Camera::main(), &a);
    a.SetEnabled(false);
    EXPECT_EQ(Camera::main(), nullptr);
    b.gameObject().SetActive(true);
    // B kept its tag while inactive and is chosen again. A is still disabled, so allCameras()
    // lists B alone.
    EXPECT_EQ(Camera::main(), &b);
    EXPECT_EQ(Camera::allCameras().size(), 1u);
}

}  // namespace
}  // namespace rendertest
