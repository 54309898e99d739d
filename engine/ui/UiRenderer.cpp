/*
 * Turns the laid-out UI nodes into textured quads and draws them with one shader and one set of
 * buffers. OnRender builds the overlay and world-space canvases into shared arrays and draws them
 * to the window, while CameraPass builds a part per camera-canvas graphic and queues a callback
 * that draws it later, within the camera's pass. Both paths go through AddNodeGeometry and then
 * Draw, which calls EnsureGpu first. Batches only borrow their textures, so these must live until
 * the draw.
 */
#include "engine/ui/UiRenderer.h"

#include <algorithm>
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/Gl.h"
#include "engine/render/GraphicsContext.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Font.h"
#include "engine/ui/UiLayout.h"

namespace engine {

namespace {

// Maps pixels to clip space: on a screen 1080 wide, x = 270 becomes 270 / 1080 * 2 - 1 = -0.5. No
// y flip is needed, as both spaces grow upward.
const char* kVertexBody = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUV;
out vec4 vColor;
void main() {
    vUV = aUV;
    vColor = aColor;
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kFragmentBody = R"(
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    fragColor = texture(uTexture, vUV) * vColor;
}
)";

// The version directive must open the source, and GLSL ES has no default float precision in
// fragment shaders, hence the two prefixes.
std::string Source(const char* body, bool gles) {
    return std::string(gles ? "#version 300 es\nprecision mediump float;\n" : "#version 330 core\n") + body;
}

// Corners come in the order of UiFrame::Corner, matching uv. A second quad has base 4 and adds
// indices 4, 5, 6, 4, 6, 7.
void AddQuad(const Vec2 corners[4], const Vec2 uvMin, const Vec2 uvMax, const Color& c, Texture* texture,
             std::vector<UiRenderer::Vertex>& vertices, std::vector<uint32_t>& indices,
             std::vector<UiRenderer::Batch>& batches) {
    const auto base = static_cast<uint32_t>(vertices.size());
    const Vec2 uv[4] = {uvMin, {uvMax.x, uvMin.y}, uvMax, {uvMin.x, uvMax.y}};
    for (int i = 0; i < 4; ++i)
        vertices.push_back({corners[i].x, corners[i].y, uv[i].x, uv[i].y, c.r, c.g, c.b, c.a});
    // Only neighbouring quads share a batch, which keeps the back-to-front order: textures A, B, A
    // make three batches. This must run before the indices are added, as firstIndex is the current
    // index count.
    if (batches.empty() || batches.back().texture != texture)
        batches.push_back({texture, static_cast<uint32_t>(indices.size()), 0});
    for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(base + k);
    batches.back().indexCount += 6;
}

// The part of a rectangle a sprite of that aspect fills, centred, without stretching.
void FitAspect(Vec2& min, Vec2& size, const Texture& t) {
    // Zero sides would lead to a division by zero, so they are left unchanged. A square texture in
    // a 200 by 100 rectangle gets 100 by 100, and min moves right by 50.
    if (t.width() <= 0 || t.height() <= 0 || size.x <= 0.f || size.y <= 0.f) return;
    const float aspect = static_cast<float>(t.width()) / static_cast<float>(t.height());
    Vec2 fitted = size;
    if (size.x / size.y > aspect)
        fitted.x = size.y * aspect;
    else
        fitted.y = size.x / aspect;
    min += (size - fitted) * 0.5f;
    size = fitted;
}

}  // namespace

struct UiRenderer::Gpu {
    std::unique_ptr<ShaderProgram> program;
    unsigned vao = 0, vbo = 0, ibo = 0;
    uint32_t generation = 0;
    int uScreen = -1;

    ~Gpu() {
        // Names from a lost context mean nothing in a new one and could match its live objects, so
        // they are dropped without a delete.
        if (!gl::Alive(generation)) return;
        if (vbo) glDeleteBuffers(1, &vbo);
        if (ibo) glDeleteBuffers(1, &ibo);
        if (vao) glDeleteVertexArrays(1, &vao);
    }
};

UiRenderer::UiRenderer(Scene& scene) {
    HookCameraPass(scene);
}
// Defined here because unique_ptr can only destroy Gpu where it is a complete type.
UiRenderer::~UiRenderer() = default;

void UiRenderer::BuildGeometry(Scene& scene, std::vector<Vertex>& vertices, std::vector<uint32_t>& indices,
                               std::vector<Batch>& batches) {
    vertices.clear();
    indices.clear();
    batches.clear();
    std::vector<UiNode> nodes;
    UiLayout::Collect(scene, nodes);
    for (const UiNode& n : nodes)
        if (!n.canvas || n.canvas->renderMode != Canvas::RenderMode::ScreenSpaceCamera)
            AddNodeGeometry(n, vertices, indices, batches);
}

void UiRenderer::AddNodeGeometry(const UiNode& n, std::vector<Vertex>& vertices,
                                 std::vector<uint32_t>& indices, std::vector<Batch>& batches) {
    const Color c = n.graphic->DrawColor(n.alpha);
    if (c.a <= 0.f) return;
    if (auto* image = dynamic_cast<Image*>(n.graphic)) {
        // White leaves just the tint, so an image with no sprite, or one that is not found,
        // becomes a plain rectangle. This fallback fills the whole frame even with preserveAspect.
        Texture* tex = &Textures::White();
        if (!image->sprite.empty())
            if (auto found = Textures::Find(image->sprite)) tex = found.get();
        Vec2 min = n.frame.rectMin, size = n.frame.rectSize;
        if (image->preserveAspect && tex != &Textures::White()) FitAspect(min, size, *tex);
        UiFrame f = n.frame;
        f.rectMin = min;
        f.rectSize = size;
        const Vec2 corners[4] = {f.Corner(0), f.Corner(1), f.Corner(2), f.Corner(3)};
        AddQuad(corners, {0.f, 0.f}, {1.f, 1.f}, c, tex, vertices, indices, batches);
    } else if (auto* text = dynamic_cast<Text*>(n.graphic)) {
        if (text->text.empty()) return;
        std::vector<GlyphQuad> glyphs;
        uint64_t key = 0;
        // Layout is given the on-screen scale and returns glyph quads in local units plus the key
        // of the atlas their uvs refer to; ToScreen then places them.
        if (!text->Layout(n.frame.rectMin, n.frame.rectSize, n.frame.PixelsPerUnit(), glyphs, key)) return;
        Texture* atlas = Font::AtlasTexture(key);
        if (!atlas) return;
        for (const GlyphQuad& g : glyphs) {
            const Vec2 corners[4] = {n.frame.ToScreen(g.min), n.frame.ToScreen({g.max.x, g.min.y}),
                                     n.frame.ToScreen(g.max), n.frame.ToScreen({g.min.x, g.max.y})};
            AddQuad(corners, g.uvMin, g.uvMax, c, atlas, vertices, indices, batches);
        }
    }
}

// Camera-pass canvases: each graphic is one custom item of the camera's draw list, at its
// material's render queue, so the scene's own draws sort around it.
class UiRenderer::CameraPass : public RenderHook {
public:
    explicit CameraPass(UiRenderer& owner, Scene& scene) : owner_(owner), scene_(scene) {}
    void CollectCameraPass(const CameraView& view, DrawList& out) override {
        if (view.camera != Camera::main()) return;
        UiLayout::Collect(scene_, nodes_);
        parts_.clear();
        for (const UiNode& n : nodes_) {
            if (!n.canvas || n.canvas->renderMode != Canvas::RenderMode::ScreenSpaceCamera) continue;
            Part part;
            owner_.AddNodeGeometry(n, part.vertices, part.indices, part.batches);
            if (part.indices.empty()) continue;
            const int queue = n.graphic->material ? n.graphic->material->renderQueue : kCameraPassQueue;
            parts_.push_back(std::move(part));
            const size_t index = parts_.size() - 1;
            // The callback keeps an index, not a pointer, because push_back may move the parts
            // when the vector grows. The bounds check covers a callback that runs after a later,
            // shorter collection.
            out.AddCustom(queue, 0.f, [this, index](const CameraView&) {
                if (index < parts_.size())
                    owner_.Draw(parts_[index].vertices, parts_[index].indices, parts_[index].batches, false);
            });
        }
    }

private:
    struct Part {
        std::vector<Vertex> vertices;
        std::vector<uint32_t> indices;
        std::vector<Batch> batches;
    };
    UiRenderer& owner_;
    Scene& scene_;
    std::vector<UiNode> nodes_;
    std::vector<Part> parts_;  // kept until the next collection: the draws read them later
};

void UiRenderer::OnRender(Scene& scene) {
    // Comes before the early returns, so the hook is retried each frame until a Renderer exists,
    // even when nothing goes to the window.
    HookCameraPass(scene);
    if (!GraphicsContext::available() || !GraphicsContext::drawsFrame()) return;
    BuildGeometry(scene, vertices_, indices_, batches_);
    if (indices_.empty()) return;
    Draw(vertices_, indices_, batches_, true);
}

void UiRenderer::HookCameraPass(Scene& scene) {
    if (hooked_) return;
    Renderer* renderer = scene.FindSystem<Renderer>();
    if (!renderer) return;
    cameraPass_ = std::make_shared<CameraPass>(*this, scene);
    renderer->AddHook(cameraPass_);
    hooked_ = true;
}

bool UiRenderer::EnsureGpu() {
    // GPU objects are made once per GL context (a shader that failed stays failed in it).
    if (!gpu_ || !gl::Alive(gpu_->generation)) {
        // Assigning destroys the old Gpu, whose destructor sees its dead generation. The new
        // generation is stored before the build, so after a failure later calls find a live Gpu
        // without a program and return false.
        gpu_ = std::make_unique<Gpu>();
        gpu_->generation = gl::ContextGeneration();
        std::string log;
        const bool gles = GraphicsContext::isGLES();
        gpu_->program = ShaderProgram::Build(Source(kVertexBody, gles), Source(kFragmentBody, gles), log);
        if (!gpu_->program) {
            Log::Error("the UI shader does not compile: " + log);
            return false;
        }
        gpu_->uScreen = gpu_->program->Location("uScreen");
        glGenVertexArrays(1, &gpu_->vao);
        glGenBuffers(1, &gpu_->vbo);
        glGenBuffers(1, &gpu_->ibo);
        // The vertex array records the index buffer binding and, per attribute, the array buffer
        // bound at the pointer call, so this order matters. Locations 0, 1 and 2 match
        // kVertexBody.
        glBindVertexArray(gpu_->vao);
        glBindBuffer(GL_ARRAY_BUFFER, gpu_->vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu_->ibo);
        const auto stride = static_cast<GLsizei>(sizeof(Vertex));
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, x)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, u)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, r)));
        glBindVertexArray(0);
    }
    return gpu_->program != nullptr;
}

void UiRenderer::Draw(const std::vector<Vertex>& vertices, const std::vector<uint32_t>& indices,
                      const std::vector<Batch>& batches, bool toWindow) {
    if (indices.empty() || !EnsureGpu()) return;
    // Our own state, drawn over whatever the scene left in the window (or, in the camera's
    // pass, in its target, whose viewport the pass has set).
    const GLboolean depth = glIsEnabled(GL_DEPTH_TEST), cull = glIsEnabled(GL_CULL_FACE),
                    blend = glIsEnabled(GL_BLEND), scissor = glIsEnabled(GL_SCISSOR_TEST);
    GLboolean depthMask = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    const int w = GraphicsContext::width(), h = GraphicsContext::height();
    if (toWindow) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, w, h);
    }
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    // Alpha uses GL_ONE so the target's alpha adds up as coverage: 0.5 drawn over 1 gives 0.5 + 1
    // * 0.5 = 1, where GL_SRC_ALPHA would give 0.25 + 0.5 = 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

    glUseProgram(gpu_->program->id());
    // The window's size is passed in both passes because the vertices are in window pixels; the
    // result fills whatever viewport is set.
    glUniform2f(gpu_->uScreen, static_cast<float>(w), static_cast<float>(h));
    glBindVertexArray(gpu_->vao);
    glBindBuffer(GL_ARRAY_BUFFER, gpu_->vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(),
                 GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu_->ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
                 indices.data(), GL_STREAM_DRAW);
    // This code leaves uTexture at its initial value, 0, which is the unit made active here.
    glActiveTexture(GL_TEXTURE0);
    for (const Batch& b : batches) {
        glBindTexture(GL_TEXTURE_2D, b.texture->glId());
        // The offset is in bytes: firstIndex 12 becomes 48.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<uintptr_t>(b.firstIndex) * sizeof(uint32_t)));
    }
    glBindVertexArray(0);
    glUseProgram(0);

    // Puts back the flags and depth mask read above. The blend function and texture binding keep
    // the values set here, as do the framebuffer and viewport after a window draw.
    if (depth) glEnable(GL_DEPTH_TEST);
    if (cull) glEnable(GL_CULL_FACE);
    if (!blend) glDisable(GL_BLEND);
    if (scissor) glEnable(GL_SCISSOR_TEST);
    glDepthMask(depthMask);
}

}  // namespace engine
