// Real GL contexts without a display (SDL's offscreen driver over EGL): both profiles build
// every shader, and a small scene renders the colours it should, in few draw calls.
#include <imgui.h>
#include <stb/stb_image.h>
#include <cstdlib>
#include <filesystem>
#include "RenderFixture.h"
#include "engine/assets/Assets.h"
#include "engine/render/Gl.h"
#include "engine/render/ShaderAsset.h"
#include "engine/render/ShaderGlobals.h"
#include "engine/render/Graphics.h"
#include "engine/render/ImageEffect.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Screenshot.h"
#include "engine/render/ShadowBlob.h"
#include "engine/render/Shader.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TrailRenderer.h"
#include "engine/render/Window.h"

// Mesa and libdbus keep a few hundred bytes until exit; that is not ours to report.
extern "C" const char* __asan_default_options() {
    return "detect_leaks=0";
}

namespace rendertest {
namespace {

struct Rgb {
    int r, g, b;
};
Rgb PixelAt(const RgbaImage& img, int x, int yFromBottom) {
    const uint32_t p = img.At(x, img.height - 1 - yFromBottom);
    return {static_cast<int>(p >> 24), static_cast<int>((p >> 16) & 255), static_cast<int>((p >> 8) & 255)};
}
std::string Str(const Rgb& c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

class GlTest : public RenderTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        RenderTest::SetUp();
        WindowOptions o;
        o.width = 360;
        o.height = 640;
        o.hidden = true;
        o.gles = GetParam();
        std::string error;
        window = Window::Create(o, error);
        ASSERT_TRUE(window) << error;
        LoadShippedShaders();
    }
    // The game's shader assets, from the source tree: compiled and drawn like the built-ins.
    static void LoadShippedShaders() {
        Assets& assets = Assets::Get();
        assets.SetRoot(std::string(LL_SOURCE_DIR) + "/assets");
        for (const auto& e : std::filesystem::directory_iterator(assets.root() + "/data/shaders")) {
            std::vector<std::string> problems;
            ASSERT_TRUE(assets.AddAssetJson(ReadJsonFile(e.path().string(), problems), e.path().string()));
        }
        ASSERT_TRUE(assets.problems().empty()) << assets.problems().front();
    }
    void TearDown() override {
        scene.reset();
        RenderTexture::ClearPool();
        window.reset();
    }
    // One frame into the back buffer, read back before any swap.
    RgbaImage Frame(const std::string& saveAs = "") {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        scene->Step(1.f / 60.f);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        RgbaImage img = ReadBackBuffer();
        // LL_RENDER_TEST_OUT=dir keeps the pictures for a look.
        if (const char* dir = std::getenv("LL_RENDER_TEST_OUT"); dir && !saveAs.empty())
            WritePng(img, std::string(dir) + "/" + saveAs + (GetParam() ? "_es" : "_core") + ".png");
        return img;
    }
    Rgb PixelOf(const RgbaImage& img, const Camera& cam, const Vec3& world) {
        const Vec3 s = cam.WorldToScreenPoint(world);
        return PixelAt(img, static_cast<int>(s.x), static_cast<int>(s.y));
    }

    std::unique_ptr<Window> window;
};

TEST_P(GlTest, ContextIsPublishedAndEveryShaderCompiles) {
    EXPECT_TRUE(GraphicsContext::available());
    EXPECT_EQ(GraphicsContext::isGLES(), GetParam());
    EXPECT_EQ(GraphicsContext::width(), 360);
    EXPECT_EQ(GraphicsContext::height(), 640);
    EXPECT_EQ(window->glDescription().find("OpenGL ES") != std::string::npos, GetParam())
        << window->glDescription();
    // The shader assets are compiled too.
    for (const char* asset : {"VignetteShader", "BlurShader", "GroundShader", "WormHoleShader"})
        EXPECT_TRUE(FindShader(asset)) << asset;
    const std::vector<std::string> failures = ShaderCache::Get().CompileAll();
    EXPECT_TRUE(failures.empty()) << failures.front();
    window.reset();
    EXPECT_FALSE(GraphicsContext::available());
}

// Floor, walls and three capsules with outlines, seen from above.
TEST_P(GlTest, SmallSceneShowsFloorWallsAndOutlinedCapsules) {
    Camera& cam = TopDownCamera();
    cam.backgroundColor = Color{0.1f, 0.1f, 0.3f, 1.f};
    cam.fieldOfView = 40.f;
    Material& floor = MakeMaterial("Lit", 2000, Color{0.3f, 0.85f, 0.3f, 1.f});
    Material& wall = MakeMaterial("Lit", 2000, Color{0.25f, 0.35f, 0.95f, 1.f});
    // The robbers' queues: selected ones draw the outline just before the body, late; the
    // unselected one draws its outline first of all, under the floor.
    Material& body = MakeMaterial("Lit", 3010, Color{1.f, 0.3f, 0.1f, 1.f});
    Material& outline = MakeMaterial("Outline", 3009, Color{0.05f, 0.02f, 0.05f, 1.f});
    outline.SetFloat("_OutlineWidth", 0.12f);
    Material& plainBody = MakeMaterial("Lit", 3008, Color{1.f, 0.3f, 0.1f, 1.f});
    Material& hiddenOutline = MakeMaterial("Outline", 0, Color{0.05f, 0.02f, 0.05f, 1.f});
    hiddenOutline.SetFloat("_OutlineWidth", 0.12f);
    MakeMesh("Plane", {0, 0, 0}, {&floor}).transform().SetLocalScale({0.8f, 1, 0.8f});
    for (float x : {-3.5f, 3.5f}) MakeMesh("Box", {x, 0.5f, 0}, {&wall}).transform().SetLocalScale({1, 1, 7});
    std::vector<Vec3> robbers{{-1.5f, 1, -1}, {0, 1, 1.5f}, {1.5f, 1, -1}};
    const bool selected[] = {true, false, true};
    for (size_t i = 0; i < robbers.size(); ++i) {
        MeshRenderer& r =
            MakeMesh("Capsule", robbers[i],
                     {selected[i] ? &body : &plainBody, selected[i] ? &outline : &hiddenOutline});
        r.transform().SetLocalScale(Vec3{0.8f});
        r.gameObject().AddComponent<ShadowBlob>();
    }
    const RgbaImage img = Frame("small_scene");
    ASSERT_EQ(img.width, 360);
    std::vector<int> darkAround;

    const Rgb bg = PixelAt(img, 2, 2);
    EXPECT_NEAR(bg.r, 26, 2) << Str(bg);
    EXPECT_NEAR(bg.b, 77, 2) << Str(bg);
    // A background material, repainted, repaints the clear colour.
    Material& background = MakeMaterial("Unlit", 2000, Color{1, 1, 0, 1});
    cam.backgroundMaterial = &background;
    background.color = Color{0, 1, 0, 1};
    const Rgb repainted = PixelAt(Frame(), 2, 2);
    EXPECT_EQ(repainted.g, 255) << Str(repainted);
    EXPECT_EQ(repainted.r, 0) << Str(repainted);
    const Rgb ground = PixelOf(img, cam, {-1.5f, 0, 2.5f});
    EXPECT_GT(ground.g, ground.r + 60) << Str(ground);
    EXPECT_GT(ground.g, ground.b + 60) << Str(ground);
    const Rgb wallTop = PixelOf(img, cam, {3.5f, 1, 2});
    EXPECT_GT(wallTop.b, wallTop.r + 80) << Str(wallTop);
    for (size_t i = 0; i < robbers.size(); ++i) {
        const Vec3& p = robbers[i];
        const Rgb c = PixelOf(img, cam, p + Vec3{0, 1.f, 0});
        EXPECT_GT(c.r, 150) << "capsule top " << Str(c);
        EXPECT_LT(c.b, 80) << "capsule top " << Str(c);
        // Just past the capsule's radius (0.4) lies its outline (0.12 x 0.8 wide), widest
        // on screen at the top of the straight part: dark when selected, the floor otherwise.
        const Rgb o = PixelOf(img, cam, p + Vec3{0.45f, 0.4f, 0});
        if (selected[i]) {
            EXPECT_LT(o.r + o.g + o.b, 90) << "outline " << i << " " << Str(o);
        } else {
            EXPECT_GT(o.g, o.r + 60) << "no outline but the floor " << Str(o);
        }
        // The whole ring: dark pixels in a box around the capsule, seen from above.
        const Vec3 lo = cam.WorldToScreenPoint(p + Vec3{-0.7f, 0.4f, -0.7f});
        const Vec3 hi = cam.WorldToScreenPoint(p + Vec3{0.7f, 0.4f, 0.7f});
        int dark = 0;
        for (int y = static_cast<int>(std::min(lo.y, hi.y)); y <= static_cast<int>(std::max(lo.y, hi.y)); ++y)
            for (int x = static_cast<int>(std::min(lo.x, hi.x)); x <= static_cast<int>(std::max(lo.x, hi.x));
                 ++x)
                if (const Rgb q = PixelAt(img, x, y); q.r + q.g + q.b < 90) ++dark;
        darkAround.push_back(dark);
    }
    // Measured: about 610 dark pixels around each selected capsule, none around the other.
    EXPECT_GT(darkAround[0], 500) << "a clear outline around a selected robber";
    EXPECT_GT(darkAround[2], 500) << "a clear outline around a selected robber";
    EXPECT_LT(darkAround[1], 10) << "no outline around the unselected robber";
    // The shadow blob darkens the floor beside the capsule, below its outline.
    const Rgb shadow = PixelOf(img, cam, robbers[0] + Vec3{0, -1.f, 0.45f});
    const Rgb open = PixelOf(img, cam, robbers[0] + Vec3{0, -1.f, 1.2f});
    EXPECT_LT(shadow.g, open.g - 10) << Str(shadow) << " vs " << Str(open);
    // floor, walls (1 batch), the hidden outline, the plain body, blobs, the selected
    // outlines, the selected bodies
    EXPECT_EQ(renderer().stats().drawCalls, 7);
}

TEST_P(GlTest, TranslucentConeBlendsOverTheFloorAndFogTintsTheDistance) {
    Camera& cam = TopDownCamera();
    Material& floor = MakeMaterial("Unlit", 2000, Color{0, 0, 1, 1});
    Material& cone = MakeMaterial("Transparent", 3000, Color{1, 1, 0, 0.5f});
    MakeMesh("Plane", {0, 0, 0}, {&floor});
    MakeMesh("FlatQuad", {0, 0.1f, 0}, {&cone}).transform().SetLocalScale({4, 1, 4});
    auto* settings = scene->CreateGameObject("Settings").AddComponent<RenderSettings>();
    settings->fog = false;
    RgbaImage img = Frame("blend");
    const Rgb mixed = PixelOf(img, cam, {0, 0, 0});
    EXPECT_NEAR(mixed.r, 128, 4) << Str(mixed);
    EXPECT_NEAR(mixed.b, 128, 4) << Str(mixed);
    // Fog all the way: the floor takes the fog colour of the fog material's tint.
    Material& fogMat = MakeMaterial("Fog");
    fogMat.SetColor("_Tint", Color{1, 0, 0, 1});
    settings->fog = true;
    settings->fogMaterial = &fogMat;
    settings->fogStartDistance = 0.f;
    settings->fogEndDistance = 1.f;
    img = Frame("fog");
    const Rgb fogged = PixelOf(img, cam, {3, 0, 3});
    EXPECT_GT(fogged.r, 240) << Str(fogged);
    EXPECT_LT(fogged.b, 15) << Str(fogged);
}

// Every kind of renderer draws in one frame without GL errors; lines and sprites show up.
TEST_P(GlTest, LinesTrailsSpritesAndParticlesDraw) {
    Camera& cam = TopDownCamera(true);
    cam.orthographicSize = 6.f;
    cam.backgroundColor = Color::Black();
    auto* line = scene->CreateGameObject("Cable").AddComponent<LineRenderer>();
    line->positions = {{-4, 0, -3}, {4, 0, -3}};
    line->SetWidth(0.6f);
    line->SetColor(Color{0, 1, 0, 1});
    Material& cable = MakeMaterial("Line", 2600);
    cable.mainTexture = "Arrow";
    cable.SetFloat("_ScrollSpeed", 1.f);
    auto* arrows = scene->CreateGameObject("Arrows").AddComponent<LineRenderer>();
    arrows->positions = {{-4, 0, 3}, {4, 0, 3}};
    arrows->SetWidth(0.6f);
    arrows->textureMode = LineTextureMode::Tile;
    arrows->materials = {&cable};
    GameObject& s = scene->CreateGameObject("Sprite");
    s.transform().SetPosition({0, 0, 0});
    s.transform().SetEulerAngles({90, 0, 0});  // lying on the ground, facing the camera above
    auto* sprite = s.AddComponent<SpriteRenderer>();
    sprite->color = Color{1, 0, 1, 1};
    sprite->size = {2, 2};
    GameObject& mover = scene->CreateGameObject("Mover");
    mover.AddComponent<TrailRenderer>();
    auto* particles = scene->CreateGameObject("Sparks").AddComponent<ParticleSystem>();
    particles->bursts = {ParticleBurst{0.f, 20, 1, 0.1f}};
    particles->transform().SetPosition({3, 0, 0});
    for (int i = 0; i < 3; ++i) {
        mover.transform().SetPosition({-3.f + static_cast<float>(i), 0, 0});
        Frame();
    }
    const RgbaImage img = Frame("renderers");
    const Rgb green = PixelOf(img, cam, {0, 0, -3});
    EXPECT_GT(green.g, 200) << Str(green);
    EXPECT_LT(green.r, 30) << Str(green);
    const Rgb magenta = PixelOf(img, cam, {0.5f, 0, 0.5f});
    EXPECT_GT(magenta.r, 200) << Str(magenta);
    EXPECT_GT(magenta.b, 200) << Str(magenta);
    EXPECT_LT(magenta.g, 30) << Str(magenta);
    // The arrow texture leaves gaps between its chevrons: both lit and dark texels on the row.
    int lit = 0, dark = 0;
    const Vec3 left = cam.WorldToScreenPoint({-4, 0, 3}), right = cam.WorldToScreenPoint({4, 0, 3});
    for (int x = static_cast<int>(left.x) + 2; x < static_cast<int>(right.x) - 2; ++x)
        (PixelAt(img, x, static_cast<int>(left.y)).r > 128 ? lit : dark)++;
    EXPECT_GT(lit, 10);
    EXPECT_GT(dark, 10);
}

// Two glows sharing one material with a translucent quad drawn between them (far to near): the
// second glow still samples its own soft texture, not the quad's white one.
TEST_P(GlTest, GlowsOfOneMaterialKeepTheirTextureAcrossOtherDraws) {
    Camera& cam = TopDownCamera(true);
    cam.orthographicSize = 6.f;
    cam.backgroundColor = Color::Black();
    auto glow = [&](const std::string& name, Vec3 at) {
        GameObject& g = scene->CreateGameObject(name);
        g.transform().SetPosition(at);
        g.transform().SetEulerAngles({90, 0, 0});
        auto* sprite = g.AddComponent<SpriteRenderer>();
        sprite->sprite = "SoftCircle";
        sprite->size = {2, 2};
        sprite->color = Color{1, 0.8f, 0.2f, 1};
    };
    glow("FarGlow", {-1.6f, 0.1f, 0});
    Material& cone = MakeMaterial("Transparent", 3000, Color{0, 0, 1, 0.5f});
    MakeMesh("FlatQuad", {0, 0.2f, -3}, {&cone});
    glow("NearGlow", {1.6f, 0.3f, 0});
    const RgbaImage img = Frame("glows");
    for (const float x : {-1.6f, 1.6f}) {
        const Rgb centre = PixelOf(img, cam, {x, 0, 0});
        EXPECT_GT(centre.r, 150) << x << " " << Str(centre);
        // The quad's corner lies outside the soft circle: dark.
        const Rgb corner = PixelOf(img, cam, {x + 0.85f, 0, 0.85f});
        EXPECT_LT(corner.r, 40) << x << ": the glow draws as a square " << Str(corner);
    }
}

// An image effect gets the frame and writes the screen; its temporaries go back to the pool.
class TintCorners : public ImageEffect {
public:
    Material* vignette = nullptr;
    void OnRenderImage(RenderTexture& src, RenderTexture& dst) override {
        RenderTexture* mid = RenderTexture::GetTemporary(src.width() / 2, src.height() / 2);
        Graphics::Blit(src, *mid);
        Graphics::Blit(*mid, dst, vignette);
        RenderTexture::ReleaseTemporary(mid);
    }
};

TEST_P(GlTest, ImageEffectsReceiveTheFrameAndWriteTheScreen) {
    Camera& cam = TopDownCamera();
    cam.backgroundColor = Color{0, 0, 1, 1};
    Material& vignette = MakeMaterial("VignetteShader");
    vignette.SetFloat("_VignettePower", 1.f);
    vignette.SetColor("_VignetteColor", Color{1, 0, 0, 1});
    auto* effect = cam.gameObject().AddComponent<TintCorners>();
    effect->vignette = &vignette;
    const RgbaImage img = Frame("vignette");
    const Rgb corner = PixelAt(img, 1, 1), centre = PixelAt(img, 180, 320);
    EXPECT_GT(corner.r, 200) << Str(corner);
    EXPECT_LT(corner.b, 60) << Str(corner);
    EXPECT_LT(centre.r, 40) << Str(centre);
    EXPECT_GT(centre.b, 200) << Str(centre);
    EXPECT_EQ(RenderTexture::temporariesInUse(), 0);
    // A render scale below 1 draws offscreen too and still fills the screen.
    effect->SetEnabled(false);
    ScalableBufferManager::ResizeBuffers(0.5f, 0.5f);
    const RgbaImage scaled = Frame();
    ScalableBufferManager::ResizeBuffers(1.f, 1.f);
    EXPECT_GT(PixelAt(scaled, 1, 1).b, 240);
    EXPECT_GT(PixelAt(scaled, 358, 638).b, 240);
}

TEST_P(GlTest, ScreenshotWritesRowsTopFirstAndCamerasClearOnlyTheirRect) {
    Camera& top = TopDownCamera();
    top.rect = {0, 0.5f, 1, 0.5f};
    top.backgroundColor = Color{1, 0, 0, 1};
    Camera& bottom = TopDownCamera();
    bottom.rect = {0, 0, 1, 0.5f};
    bottom.backgroundColor = Color{0, 0, 1, 1};
    Frame();
    const std::string path = ::testing::TempDir() + "/lootloop-shot-" + std::to_string(GetParam()) + ".png";
    std::string error;
    ASSERT_TRUE(Screenshot(path, &error)) << error;
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(path.c_str(), &w, &h, &n, 3);
    ASSERT_NE(px, nullptr);
    EXPECT_EQ(w, 360);
    EXPECT_EQ(h, 640);
    EXPECT_EQ(px[0], 255);  // first row: the top of the screen, red
    EXPECT_EQ(px[2], 0);
    const size_t lastRow = static_cast<size_t>(h - 1) * static_cast<size_t>(w) * 3;
    EXPECT_EQ(px[lastRow], 0);
    EXPECT_EQ(px[lastRow + 2], 255);
    stbi_image_free(px);
    std::filesystem::remove(path);
}

// A thousand robbers with their own colours stay a handful of draw calls.
TEST_P(GlTest, AThousandRobbersTakeAHandfulOfDrawCalls) {
    Camera& cam = TopDownCamera(true);
    cam.orthographicSize = 40.f;
    Material& body = MakeMaterial("Lit");
    Material& outline = MakeMaterial("Outline", 2000, Color::Black());
    Material& head = MakeMaterial("Lit", 2000, Color{1, 0.8f, 0.6f, 1});
    for (int i = 0; i < 1000; ++i) {
        const Vec3 p{static_cast<float>(i % 40) - 20.f, 0.5f, static_cast<float>(i / 40) * 2.f - 25.f};
        MeshRenderer& r = MakeMesh("Capsule", p, {&body, &outline});
        r.transform().SetLocalScale(Vec3{0.5f});
        r.material()->color = Color{static_cast<float>(i % 7) / 7.f, 0.4f, 0.2f, 1};
        MakeMesh("Sphere", {0, 0, 0}, {&head}, &r.gameObject()).transform().SetLocalPosition({0, 1.6f, 0});
        r.gameObject().AddComponent<ShadowBlob>();
    }
    Frame("crowd");
    EXPECT_EQ(renderer().stats().instances, 4000);
    EXPECT_EQ(renderer().stats().drawCalls, 4);
}

// Records what a camera hands its effects: the frame's size and its depth texture.
class Probe : public ImageEffect {
public:
    Material* material = nullptr;
    int sourceW = 0, sourceH = 0;
    unsigned depthId = 0;
    bool sawDepth = false;
    void OnRenderImage(RenderTexture& src, RenderTexture& dst) override {
        sourceW = src.width();
        sourceH = src.height();
        const Camera* cam = GetComponent<Camera>();
        sawDepth = cam && cam->activeDepthTexture;
        depthId = sawDepth ? cam->activeDepthTexture->depthTextureId() : 0;
        Graphics::Blit(src, dst, material);
    }
};

TEST_P(GlTest, TheDepthTextureIsRenderedOnlyWhenTheCameraAsksForIt) {
    Camera& cam = TopDownCamera();
    cam.backgroundColor = Color{0, 0, 1, 1};
    Material& box = MakeMaterial("Unlit", 2000, Color{1, 0, 0, 1});
    MakeMesh("Box", {0, 0, 0}, {&box}).transform().SetLocalScale({4, 4, 4});
    // Shows the depth as grey: the far plane white, the box's top darker.
    static const char* kDepthFragment = R"(
uniform sampler2D _MainTex;
uniform sampler2D _CameraDepthTexture;
in vec2 vUV;
void main() { fragColor = vec4(vec3(texture(_CameraDepthTexture, vUV).r), 1.0); }
)";
    ShaderInfo info;
    info.name = "TestDepthView";
    info.cull = CullMode::Off;
    info.zWrite = info.zTest = false;
    RegisterShader(info, std::string(BuiltinVertexBody("Screen")), kDepthFragment);
    Material& view = MakeMaterial("TestDepthView");
    auto* probe = cam.gameObject().AddComponent<Probe>();
    probe->material = &view;
    RgbaImage img = Frame();
    EXPECT_FALSE(probe->sawDepth) << "a depth texture nobody asked for";
    EXPECT_EQ(renderer().stats().depthTextures, 0);
    cam.depthTexture = true;
    img = Frame("depth");
    EXPECT_TRUE(probe->sawDepth);
    EXPECT_NE(probe->depthId, 0u);
    EXPECT_EQ(renderer().stats().depthTextures, 1);
    EXPECT_EQ(cam.activeDepthTexture, nullptr) << "kept past the camera's effects";
    const Rgb far = PixelAt(img, 4, 4), nearer = PixelAt(img, 180, 320);
    EXPECT_GT(far.r, 250) << Str(far);
    EXPECT_LT(nearer.r, far.r - 2) << Str(nearer) << " vs " << Str(far);
    EXPECT_EQ(RenderTexture::temporariesInUse(), 0);
}

TEST_P(GlTest, TheSceneIsDrawnAtTheRenderScaleAndFillsTheScreen) {
    Camera& cam = TopDownCamera();
    cam.backgroundColor = Color{0, 1, 0, 1};
    auto* probe = cam.gameObject().AddComponent<Probe>();
    struct Case {
        float scale;
        int w, h;
    };
    // Rounded up in float, like the render-scale report: 0.3 as a float times 360 lands a hair
    // above 108 (109), times 640 exactly on 192.
    for (const Case c :
         {Case{1.f, 360, 640}, Case{0.5f, 180, 320}, Case{0.75f, 270, 480}, Case{0.3f, 109, 192}}) {
        ScalableBufferManager::ResizeBuffers(c.scale, c.scale);
        const RgbaImage img = Frame();
        EXPECT_EQ(probe->sourceW, c.w) << c.scale;
        EXPECT_EQ(probe->sourceH, c.h) << c.scale;
        EXPECT_EQ(ScalableBufferManager::ScaledWidth(360), c.w);
        EXPECT_EQ(ScalableBufferManager::ScaledHeight(640), c.h);
        EXPECT_GT(PixelAt(img, 358, 638).g, 240) << "the scaled frame does not reach the corner";
    }
    ScalableBufferManager::ResizeBuffers(1.f, 1.f);
}

// The floor's shader bends around the published displacement points and lies flat where
// there are none (radius 0 is an empty slot); the swirl shows only within the worm hole's range.
TEST_P(GlTest, TheGroundBendsAroundDisplacementPointsAndTheSwirlAroundTheWormHole) {
    Camera& cam = TopDownCamera();
    cam.backgroundColor = Color{0, 0, 0, 1};
    Material& ground = MakeMaterial("GroundShader", 2000, Color{0.8f, 0.85f, 0.9f, 1});
    MakeMesh("Plane", {0, 0, 0}, {&ground});
    auto spread = [&](const RgbaImage& img, const Vec3& at) {
        int lo = 255, hi = 0;
        const Vec3 c = cam.WorldToScreenPoint(at);
        for (int dy = -25; dy <= 25; ++dy)
            for (int dx = -25; dx <= 25; ++dx) {
                const Rgb p = PixelAt(img, static_cast<int>(c.x) + dx, static_cast<int>(c.y) + dy);
                lo = std::min(lo, p.g);
                hi = std::max(hi, p.g);
            }
        return hi - lo;
    };
    std::vector<Vec4> points(20, Vec4{0.f});
    points[3] = Vec4{2, 0, 2, 0};  // a slot emptied: no bend
    ShaderGlobals::SetVectorArray("GLOBAL_Points", points);
    ShaderGlobals::SetInt("GLOBAL_PointsNumber", 20);
    const RgbaImage flat = Frame("ground_flat");
    EXPECT_LE(spread(flat, {2, 0, 2}), 2) << "the floor bends around an empty slot";
    points[3].w = 0.8f;
    ShaderGlobals::SetVectorArray("GLOBAL_Points", points);
    const RgbaImage bent = Frame("ground_bent");
    EXPECT_GT(spread(bent, {2, 0, 2}), 12) << "no rings around the point";
    EXPECT_LE(spread(bent, {-3, 0, -3}), 2) << "the rings reach far from the point";

    Material& swirl = MakeMaterial("WormHoleShader", 2990, Color{1, 0.9f, 0.3f, 1});
    MakeMesh("FlatQuad", {0, 0.05f, 0}, {&swirl}).transform().SetLocalScale({8, 1, 8});
    ShaderGlobals::SetVector("GLOBAL_WormHolePos", Vec4{-2, 0, 0, 0});
    ShaderGlobals::SetFloat("GLOBAL_WormHoleRange", 1.5f);
    ShaderGlobals::SetFloat("GLOBAL_WormHolePower", 1.f);
    const RgbaImage swirled = Frame("swirl");
    const Rgb outside = PixelOf(swirled, cam, {2.5f, 0, -2.5f});
    const Rgb plain = PixelOf(bent, cam, {2.5f, 0, -2.5f});
    EXPECT_GT(spread(swirled, {-2, 0, 0}), 30) << "no swirl at the worm hole";
    EXPECT_EQ(outside.r, plain.r) << "the swirl reaches beyond its range " << Str(outside);
}

// Components' OnGUI draws the Dear ImGui overlay over the frame.
class Overlay : public Component {
public:
    void OnGUI() override {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(200, 100));
        ImGui::Begin("Frame time");
        ImGui::Text("16.7 ms");
        ImGui::End();
    }
};

TEST_P(GlTest, OnGuiDrawsTheOverlayOverTheScene) {
    ASSERT_TRUE(window->guiReady());
    Camera& cam = TopDownCamera();
    cam.backgroundColor = Color{1, 1, 1, 1};
    Frame();  // the overlay's font texture is made on its first frame
    cam.gameObject().AddComponent<Overlay>();
    const RgbaImage img = Frame("overlay");
    const Rgb inside = PixelAt(img, 100, 600), outside = PixelAt(img, 300, 100);
    EXPECT_LT(inside.r, 200) << Str(inside);  // the dark window of the overlay
    EXPECT_EQ(outside.r, 255) << Str(outside);
}

INSTANTIATE_TEST_SUITE_P(Profiles, GlTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Es30" : "Core33"; });

}  // namespace
}  // namespace rendertest
