/*
 * Draws a scene's cameras into the window and keeps the lists of components that take part.
 * OnRender sorts the enabled cameras by depth and runs RenderCamera on each, which collects and
 * batches draw items, draws them to the screen or a pooled target, and then chains the image
 * effects. One lighting state is computed per frame and shared by the cameras. A ring of timer
 * queries brackets the GPU work, and its results arrive in later frames. The component pointers
 * are not owned, so a component has to be removed before it dies.
 */
#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include "engine/render/BaseRenderer.h"
#include "engine/render/Camera.h"
#include "engine/render/Gl.h"
#include "engine/render/Graphics.h"
#include "engine/render/GraphicsContext.h"
#include "engine/render/ImageEffect.h"
#include "engine/render/Light.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Window.h"

namespace engine {
namespace {

// Keeps the list sorted by id with no duplicates, so re-enabling a component puts it back in its
// old place: adding id 5 to 3, 7 gives 3, 5, 7. CurrentLighting and the camera order rely on this.
template <class T>
void InsertById(std::vector<T*>& v, T& item) {
    if (std::find(v.begin(), v.end(), &item) != v.end()) return;
    auto at =
        std::upper_bound(v.begin(), v.end(), &item, [](const T* a, const T* b) { return a->id() < b->id(); });
    v.insert(at, &item);
}
template <class T>
void Erase(std::vector<T*>& v, const T* item) {
    v.erase(std::remove(v.begin(), v.end(), item), v.end());
}

Vec3 Rgb(const Color& c) {
    return {c.r, c.g, c.b};
}

}  // namespace

Renderer::Renderer(Scene& scene) : scene_(scene) {}

Renderer::~Renderer() {
    // Renderers can outlive this object, so their stored index is reset to the value that means
    // "not listed".
    for (BaseRenderer* r : renderers_) r->rendererIndex = SIZE_MAX;
#if !defined(__EMSCRIPTEN__)
    if (gl::Alive(queryGeneration_) && timerSupport_ > 0) glDeleteQueries(4, queries_);
#endif
}

void Renderer::AddRenderer(BaseRenderer& r) {
    // The index alone proves nothing, since it may be stale; the slot must also point back at this
    // renderer. The same test guards removal.
    if (r.rendererIndex < renderers_.size() && renderers_[r.rendererIndex] == &r) return;
    r.rendererIndex = renderers_.size();
    renderers_.push_back(&r);
}
// Removes in constant time by moving the last renderer into the freed slot, so the order of
// renderers_ is not stable.
void Renderer::RemoveRenderer(BaseRenderer& r) {
    const size_t i = r.rendererIndex;
    if (i >= renderers_.size() || renderers_[i] != &r) return;
    renderers_[i] = renderers_.back();
    renderers_[i]->rendererIndex = i;
    renderers_.pop_back();
    // Must come last: when r is itself the last element, the move above has just written i into
    // its index.
    r.rendererIndex = SIZE_MAX;
}
void Renderer::AddCamera(Camera& c) {
    InsertById(cameras_, c);
}
void Renderer::RemoveCamera(Camera& c) {
    Erase(cameras_, &c);
}
void Renderer::AddLight(Light& l) {
    InsertById(lights_, l);
}
void Renderer::RemoveLight(Light& l) {
    Erase(lights_, &l);
}
void Renderer::AddSettings(RenderSettings& s) {
    InsertById(settings_, s);
}
void Renderer::RemoveSettings(RenderSettings& s) {
    Erase(settings_, &s);
}
void Renderer::AddHook(const std::shared_ptr<RenderHook>& hook) {
    if (!hook) return;
    for (const auto& h : hooks_)
        if (h.lock() == hook) return;
    hooks_.push_back(hook);
}
void Renderer::RemoveHook(const RenderHook* hook) {
    // Uses the chance to drop expired hooks as well. Comparing raw pointers lets a caller remove a
    // hook without holding a shared_ptr.
    std::erase_if(hooks_, [hook](const std::weak_ptr<RenderHook>& h) {
        const auto live = h.lock();
        return !live || live.get() == hook;
    });
}

void Renderer::OnComponentDestroyed(Component& c) {
    // Normally gone already through OnDisable; this covers components never disabled.
    if (auto* r = dynamic_cast<BaseRenderer*>(&c))
        RemoveRenderer(*r);
    else if (auto* cam = dynamic_cast<Camera*>(&c))
        RemoveCamera(*cam);
    else if (auto* l = dynamic_cast<Light*>(&c))
        RemoveLight(*l);
    else if (auto* s = dynamic_cast<RenderSettings*>(&c))
        RemoveSettings(*s);
}

// The lists are sorted by id, so the enabled light and the enabled settings with the lowest ids
// win. Whatever is not found keeps the defaults of LightingState.
LightingState Renderer::CurrentLighting() const {
    LightingState L;
    for (Light* l : lights_)
        if (l->isActiveAndEnabled()) {
            L.towardsLight = l->towardsLight();
            L.lightColor = Rgb(l->color) * l->intensity;
            break;
        }
    for (RenderSettings* s : settings_)
        if (s->isActiveAndEnabled()) {
            L.ambientSky = Rgb(s->ambientSkyColor);
            L.ambientGround = Rgb(s->ambientGroundColor);
            L.fog = s->fog;
            L.fogColor = s->currentFogColor();
            L.fogStart = s->fogStartDistance;
            L.fogEnd = s->fogEndDistance;
            break;
        }
    return L;
}

// Makes no GL calls itself, which lets BuildDrawList share it with RenderCamera. Expired hooks are
// pruned here before the live ones add their items.
void Renderer::Collect(const CameraView& view, DrawList& out) {
    for (BaseRenderer* r : renderers_)
        if (r->isActiveAndEnabled() && view.cullingMask.Contains(r->gameObject().layer()))
            r->Collect(view, out);
    std::erase_if(hooks_, [](const std::weak_ptr<RenderHook>& h) { return h.expired(); });
    for (const auto& h : hooks_)
        if (const auto live = h.lock()) live->CollectCameraPass(view, out);
}

void Renderer::BuildDrawList(const Camera& camera, DrawList& out) {
    out.Clear();
    Collect(camera.MakeView(), out);
    out.Build();
}

void Renderer::OnRender(Scene&) {
    if (!GraphicsContext::available() || !GraphicsContext::drawsFrame()) return;
    // Taken at the start of the frame, so the reported CPU time runs from one frame's start to the
    // next and includes the work done between renders.
    const auto now = std::chrono::steady_clock::now();
    BeginGpuTimer();
    RenderDevice& dev = RenderDevice::Get();
    dev.frameStats() = RenderStats{};
    stats_.depthTextures = 0;
    dev.ResetState();

    std::vector<Camera*> order;
    for (Camera* c : cameras_)
        if (c->isActiveAndEnabled()) order.push_back(c);
    // Stable, so cameras of equal depth keep their id order: depths 0, -1, 0 for ids 1, 2, 3 draw
    // as 2, 1, 3.
    std::stable_sort(order.begin(), order.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    const LightingState lighting = CurrentLighting();
    for (Camera* c : order) RenderCamera(*c, lighting);

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, GraphicsContext::width(), GraphicsContext::height());
    glDisable(GL_SCISSOR_TEST);
    dev.ResetState();
    // Runs once after the last camera, so idle ages count frames and not cameras.
    RenderTexture::EndFrame();
    // RenderCamera counts depth textures in stats_, while the device counts the rest. The value is
    // saved here because the next assignment overwrites the whole struct.
    const int depthTextures = stats_.depthTextures;
    stats_ = dev.frameStats();
    stats_.cameras = static_cast<int>(order.size());
    stats_.depthTextures = depthTextures;
    EndGpuTimer();

    FrameTiming t;
    t.cpuFrameTime =
        haveLastFrame_ ? std::chrono::duration<double, std::milli>(now - lastFrame_).count() : 0.0;
    // The latest finished query's time, which belongs to an earlier frame than the CPU time beside
    // it.
    t.gpuFrameTime = lastGpuMs_;
    if (haveLastFrame_) FrameTimingManager::Report(t);
    lastFrame_ = now;
    haveLastFrame_ = true;
}

void Renderer::RenderCamera(Camera& camera, const LightingState& lighting) {
    RenderDevice& dev = RenderDevice::Get();
    const CameraView view = camera.MakeView();
    const Vec4 px = camera.pixelRect();
    const int x = static_cast<int>(std::lround(px.x)), y = static_cast<int>(std::lround(px.y));
    // A rectangle that rounds to nothing still gets one pixel, so the viewport and target sizes
    // stay at least 1.
    const int w = std::max(1, static_cast<int>(std::lround(px.z))),
              h = std::max(1, static_cast<int>(std::lround(px.w)));

    std::vector<ImageEffect*> effects;
    for (ImageEffect* e : camera.gameObject().GetComponents<ImageEffect>())
        if (e->isActiveAndEnabled()) effects.push_back(e);
    const float sx = ScalableBufferManager::widthScaleFactor(),
                sy = ScalableBufferManager::heightScaleFactor();
    // A depth texture is only made for a camera that asks for one.
    const bool offscreen = !effects.empty() || sx < 1.f || sy < 1.f || camera.depthTexture;

    RenderTexture* target = nullptr;
    if (offscreen) {
        target = RenderTexture::GetTemporary(ScalableBufferManager::ScaledWidth(w),
                                             ScalableBufferManager::ScaledHeight(h), 24, camera.depthTexture,
                                             GraphicsContext::msaaSamples());
        if (!target->BindForDrawing()) {
            // If the target cannot be bound, the camera draws straight to the screen at full size
            // and its image effects are skipped by the early return below.
            RenderTexture::ReleaseTemporary(target);
            target = nullptr;
        }
    }
    if (!target) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(x, y, w, h);
    }

    // Clear (only the camera's rectangle of the screen).
    const bool partial =
        !target && (x != 0 || y != 0 || w != GraphicsContext::width() || h != GraphicsContext::height());
    // glClear ignores the viewport but obeys the scissor box. Without it, a camera covering the
    // right half of the window would also wipe the left half.
    if (partial) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(x, y, w, h);
    }
    GLbitfield clear = 0;
    // An offscreen target starts with leftovers of an earlier frame: always clear it.
    if (camera.clearFlags == CameraClearFlags::SolidColor || target) {
        const Color c = camera.clearColor();
        // In an offscreen target whose camera does not ask for a solid colour, alpha is cleared to
        // 0, so pixels nothing draws on stay transparent.
        glClearColor(c.r, c.g, c.b, target && camera.clearFlags != CameraClearFlags::SolidColor ? 0.f : c.a);
        clear |= GL_COLOR_BUFFER_BIT;
    }
    if (camera.clearFlags != CameraClearFlags::Nothing || target) clear |= GL_DEPTH_BUFFER_BIT;
    if (clear) {
        // glClear obeys the depth mask, so a mask left off by earlier drawing would keep the old
        // depth values.
        glDepthMask(GL_TRUE);
        glClear(clear);
    }
    if (partial) glDisable(GL_SCISSOR_TEST);

    list_.Clear();
    Collect(view, list_);
    list_.Build();
    dev.ResetState();
    dev.BeginPass(view, lighting);
    dev.Draw(list_, dev.frameStats());

    if (!target) return;
    // Effects sample the readable textures, which hold nothing of this pass until the multisampled
    // side is copied over.
    target->Resolve();
    // Image effects: each one's destination is the next one's source; the last writes the screen.
    RenderTexture& screen = RenderTexture::BackBuffer();
    // The back buffer is one shared object, so its rectangle has to be set again for each camera
    // before the final write.
    screen.SetViewport(x, y, w, h);
    dev.ResetState();
    if (target->hasDepthTexture()) {
        camera.activeDepthTexture = target;
        dev.SetCameraDepthTexture(
            TextureOverride{target->depthTextureId(), target->width(), target->height()});
        ++stats_.depthTextures;
    }
    if (effects.empty()) {
        Graphics::Blit(*target, screen);
    } else {
        RenderTexture* src = target;
        for (size_t i = 0; i < effects.size(); ++i) {
            const bool last = i + 1 == effects.size();
            // Intermediate targets have the scaled size and no depth; the last write covers the
            // camera's full rectangle. With four effects the chain can run target, A, B, A,
            // screen, since A is free again once the second effect has read it.
            RenderTexture* dst =
                last ? &screen : RenderTexture::GetTemporary(target->width(), target->height(), 0);
            effects[i]->OnRenderImage(*src, *dst);
            dev.ResetState();
            // The first source is kept until the end because its depth texture may be read by
            // later effects too.
            if (src != target) RenderTexture::ReleaseTemporary(src);
            src = dst;
        }
    }
    // The depth texture is withdrawn before the target goes back to the pool, where the next
    // camera may take it and draw over it.
    camera.activeDepthTexture = nullptr;
    dev.SetCameraDepthTexture(TextureOverride{});
    RenderTexture::ReleaseTemporary(target);
}

void Renderer::OnOverlay(Scene& scene) {
    if (!GraphicsContext::available() || !GraphicsContext::drawsFrame()) return;
    Window* w = Window::Current();
    if (!w || !w->guiReady()) return;
    w->BeginGui();
    scene.ForEachActive([](Component& c) { c.OnGUI(); });
    w->EndGui();
    RenderDevice::Get().ResetState();
}

// Timer queries: core in OpenGL 3.3, GL_EXT_disjoint_timer_query on ES. WebGL 2 has neither
// entry point (its extension is a JavaScript object), so the web build compiles them out and
// reports GPU times as not available.
#if defined(__EMSCRIPTEN__)
#define LL_GPU_TIMER_QUERIES 0
#else
#define LL_GPU_TIMER_QUERIES 1
#endif

void Renderer::BeginGpuTimer() {
#if LL_GPU_TIMER_QUERIES
    // Runs on first use and again after a context change. The old queries vanished with their
    // context, so new ones are generated and the pending flags are dropped.
    if (timerSupport_ < 0 || !gl::Alive(queryGeneration_)) {
        if (epoxy_is_desktop_gl())
            timerSupport_ = epoxy_gl_version() >= 33 ? 1 : 0;
        else
            timerSupport_ = epoxy_has_gl_extension("GL_EXT_disjoint_timer_query") ? 2 : 0;
        if (timerSupport_ == 1) glGenQueries(4, queries_);
        if (timerSupport_ == 2) glGenQueriesEXT(4, queries_);
        queryGeneration_ = gl::ContextGeneration();
        for (bool& p : queryPending_) p = false;
    }
    FrameTimingManager::SetGpuTimesAvailable(timerSupport_ != 0);
    if (timerSupport_ == 0) return;
    // Read back whichever earlier queries have finished, without waiting.
    for (int k = 0; k < 4; ++k) {
        if (!queryPending_[k]) continue;
        GLuint available = 0;
        GLuint64 ns = 0;
        if (timerSupport_ == 1) {
            glGetQueryObjectuiv(queries_[k], GL_QUERY_RESULT_AVAILABLE, &available);
            if (available) glGetQueryObjectui64v(queries_[k], GL_QUERY_RESULT, &ns);
        } else {
            glGetQueryObjectuivEXT(queries_[k], GL_QUERY_RESULT_AVAILABLE_EXT, &available);
            if (available) glGetQueryObjectui64vEXT(queries_[k], GL_QUERY_RESULT_EXT, &ns);
        }
        if (available) {
            queryPending_[k] = false;
            // The result is in nanoseconds: 16,700,000 becomes 16.7 ms.
            lastGpuMs_ = static_cast<double>(ns) / 1e6;
        }
    }
    // This slot is the oldest in the ring. If it is still pending, timerRunning_ stays false, so
    // EndGpuTimer neither ends a query that was never begun nor advances the ring.
    if (queryPending_[queryIndex_]) return;  // still busy: skip timing this frame
    if (timerSupport_ == 1)
        glBeginQuery(GL_TIME_ELAPSED, queries_[queryIndex_]);
    else
        glBeginQueryEXT(GL_TIME_ELAPSED_EXT, queries_[queryIndex_]);
    queryPending_[queryIndex_] = true;
    timerRunning_ = true;
#else
    timerSupport_ = 0;
    FrameTimingManager::SetGpuTimesAvailable(false);
#endif
}

void Renderer::EndGpuTimer() {
    if (!timerRunning_) return;
    timerRunning_ = false;
#if LL_GPU_TIMER_QUERIES
    if (timerSupport_ == 1)
        glEndQuery(GL_TIME_ELAPSED);
    else
        glEndQueryEXT(GL_TIME_ELAPSED_EXT);
    // Advances only after a query was really ended: 0, 1, 2, 3, then 0 again. That gives the GPU
    // several frames to deliver a result before its slot is needed.
    queryIndex_ = (queryIndex_ + 1) % 4;
#endif
}

}  // namespace engine
