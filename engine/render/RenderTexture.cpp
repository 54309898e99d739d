/*
 * Manages offscreen framebuffers and a shared pool that lends them out as temporaries. A target
 * starts as plain sizes; BindForDrawing, colorTexture and depthTextureId build its GL objects
 * through Create whenever gl::Alive rejects the stored context generation. A multisampled target
 * owns two framebuffers: drawing goes to the renderbuffer side, and Resolve has to run before the
 * textures hold that image. EndFrame ages the free pool entries and drops those left idle too
 * long.
 */
#include "engine/render/RenderTexture.h"

#include <algorithm>
#include <vector>
#include "engine/core/Log.h"
#include "engine/render/Gl.h"
#include "engine/render/GraphicsContext.h"

namespace engine {
namespace {

// The unique_ptr keeps a texture at a fixed address while the vector grows or erases other
// entries, so a pointer from GetTemporary stays valid until its own entry is removed.
struct PoolEntry {
    std::unique_ptr<RenderTexture> texture;
    bool inUse = false;
    int idleFrames = 0;
};
std::vector<PoolEntry>& Pool() {
    static std::vector<PoolEntry> pool;
    return pool;
}
// A target released during a frame counts 1 at that frame's EndFrame, survives the count of 15 and
// is erased when it reaches 16.
constexpr int kIdleFramesKept = 15;

}  // namespace

// Makes no GL calls. A depth texture without depth bits is dropped, and sample counts of 0 and 1
// are both stored as 0, so samples_ > 0 means multisampled everywhere else.
RenderTexture::RenderTexture(int width, int height, int depthBits, bool depthTexture, int samples)
    : width_(std::max(1, width)),
      height_(std::max(1, height)),
      depthBits_(depthBits),
      depthTexture_(depthTexture && depthBits > 0),
      samples_(samples > 1 ? samples : 0),
      requestedSamples_(samples_) {}

// The 1x1 size is a placeholder until SetViewport sets the camera's rectangle. No GL names are
// created for it, so the destructor has nothing to delete.
RenderTexture::RenderTexture(BackBufferTag) : width_(1), height_(1), depthBits_(24), backBuffer_(true) {}

RenderTexture::~RenderTexture() {
    DestroyGl();
}

RenderTexture& RenderTexture::BackBuffer() {
    static RenderTexture screen{BackBufferTag{}};
    return screen;
}

void RenderTexture::SetViewport(int x, int y, int w, int h) {
    vx_ = x;
    vy_ = y;
    width_ = std::max(1, w);
    height_ = std::max(1, h);
}

RenderTexture* RenderTexture::GetTemporary(int width, int height, int depthBits, bool depthTexture,
                                           int samples) {
    // Normalises the request exactly as the constructor does. Otherwise a request for 0x0 would
    // never match the pooled 1x1 target and would add a new entry on every call.
    width = std::max(1, width);
    height = std::max(1, height);
    depthTexture = depthTexture && depthBits > 0;
    samples = samples > 1 ? samples : 0;
    // The match is exact, not "large enough". It compares the requested sample count: a target
    // asked for 4 samples that fell back to 0 still serves the next request for 4, instead of
    // another one being built and refused again.
    for (PoolEntry& e : Pool())
        if (!e.inUse && e.texture->width() == width && e.texture->height() == height &&
            e.texture->depthBits() == depthBits && e.texture->hasDepthTexture() == depthTexture &&
            e.texture->requestedSamples_ == samples) {
            e.inUse = true;
            e.idleFrames = 0;
            return e.texture.get();
        }
    Pool().push_back(
        PoolEntry{std::make_unique<RenderTexture>(width, height, depthBits, depthTexture, samples), true, 0});
    return Pool().back().texture.get();
}

void RenderTexture::ReleaseTemporary(RenderTexture* texture) {
    if (!texture) return;
    for (PoolEntry& e : Pool())
        if (e.texture.get() == texture) {
            if (!e.inUse) Log::Error("a temporary render texture was released twice");
            e.inUse = false;
            return;
        }
    Log::Error("ReleaseTemporary was given a render texture that is not a temporary");
}

int RenderTexture::temporariesInUse() {
    return static_cast<int>(
        std::count_if(Pool().begin(), Pool().end(), [](const PoolEntry& e) { return e.inUse; }));
}
int RenderTexture::temporariesPooled() {
    return static_cast<int>(Pool().size());
}

void RenderTexture::EndFrame() {
    auto& pool = Pool();
    for (PoolEntry& e : pool)
        if (!e.inUse) ++e.idleFrames;
    // Entries in use are spared however long they are held, because their idle count does not
    // move.
    pool.erase(std::remove_if(pool.begin(), pool.end(),
                              [](const PoolEntry& e) { return !e.inUse && e.idleFrames > kIdleFramesKept; }),
               pool.end());
}

// This also destroys temporaries still in use, so no pointer from GetTemporary may be used
// afterwards.
void RenderTexture::ClearPool() {
    Pool().clear();
}

void RenderTexture::DestroyGl() {
    // GL names belong to the context that made them. Once that context is gone the same numbers
    // may name other objects, so they are forgotten rather than deleted.
    if (gl::Alive(generation_)) {
        if (fbo_) glDeleteFramebuffers(1, &fbo_);
        if (color_) glDeleteTextures(1, &color_);
        // depth_ holds either a texture or a renderbuffer name; depthTexture_ tells which, so it
        // must not change while the GL objects exist.
        if (depth_ && depthTexture_) glDeleteTextures(1, &depth_);
        if (depth_ && !depthTexture_) glDeleteRenderbuffers(1, &depth_);
        if (msFbo_) glDeleteFramebuffers(1, &msFbo_);
        if (msColor_) glDeleteRenderbuffers(1, &msColor_);
        if (msDepth_) glDeleteRenderbuffers(1, &msDepth_);
    }
    fbo_ = color_ = depth_ = 0;
    msFbo_ = msColor_ = msDepth_ = 0;
    generation_ = 0;
}

// Builds the readable side first and the multisampled side after it. On failure everything is
// released again and false is returned.
bool RenderTexture::Create() {
    DestroyGl();
    // Recorded before any name is generated, so that DestroyGl can recognise the context and free
    // a half-built target on the failure paths.
    generation_ = gl::ContextGeneration();
    glGenTextures(1, &color_);
    glBindTexture(GL_TEXTURE_2D, color_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The default minifying filter expects mipmaps; with its single level the texture would be
    // incomplete when sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
    // Multisampled, the readable side holds no depth buffer of its own unless it is a texture:
    // the scene's depth lives in the multisampled buffers.
    if (depthTexture_) {
        // Depth textures are sampled unfiltered: ES 3.0 makes a filtered one incomplete.
        glGenTextures(1, &depth_);
        glBindTexture(GL_TEXTURE_2D, depth_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH24_STENCIL8, width_, height_, 0, GL_DEPTH_STENCIL,
                     GL_UNSIGNED_INT_24_8, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, depth_, 0);
    } else if (depthBits_ > 0 && samples_ == 0) {
        glGenRenderbuffers(1, &depth_);
        glBindRenderbuffer(GL_RENDERBUFFER, depth_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width_, height_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
    }
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        Log::Error("render texture " + std::to_string(width_) + "x" + std::to_string(height_) +
                   " is not usable");
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        DestroyGl();
        return false;
    }
    if (samples_ > 0 && !CreateMultisampled()) {
        // A driver that refuses the samples still gets a working target, without antialiasing.
        if (msFbo_) glDeleteFramebuffers(1, &msFbo_);
        if (msColor_) glDeleteRenderbuffers(1, &msColor_);
        if (msDepth_) glDeleteRenderbuffers(1, &msDepth_);
        msFbo_ = msColor_ = msDepth_ = 0;
        samples_ = 0;
        // The readable side may have been built without depth, for example with 24 depth bits, 4
        // samples and no depth texture. Without multisampling it needs its own depth buffer, so
        // everything is rebuilt; samples_ is now 0, so this recursion goes one level deep.
        DestroyGl();
        return Create();
    }
    return true;
}

bool RenderTexture::CreateMultisampled() {
    glGenFramebuffers(1, &msFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, msFbo_);
    glGenRenderbuffers(1, &msColor_);
    glBindRenderbuffer(GL_RENDERBUFFER, msColor_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_RGBA8, width_, height_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColor_);
    if (depthBits_ > 0) {
        glGenRenderbuffers(1, &msDepth_);
        glBindRenderbuffer(GL_RENDERBUFFER, msDepth_);
        // The format equals that of the depth texture, since a depth blit in Resolve requires
        // matching formats.
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_DEPTH24_STENCIL8, width_, height_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, msDepth_);
    }
    const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // A refused storage call leaves an error flag that a later, unrelated glGetError would report.
    // Completeness alone decides the result, so the flags are drained.
    while (glGetError() != GL_NO_ERROR) {
    }
    return ok;
}

void RenderTexture::Resolve() {
    if (samples_ == 0 || !gl::Alive(generation_) || !msFbo_) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, msFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo_);
    GLbitfield what = GL_COLOR_BUFFER_BIT;
    if (depthTexture_) what |= GL_DEPTH_BUFFER_BIT;
    // Source and destination rectangles are identical, as a multisample resolve cannot scale, and
    // a blit that includes depth permits only GL_NEAREST.
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, what, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

bool RenderTexture::BindForDrawing() {
    if (!GraphicsContext::available()) return false;
    if (backBuffer_) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(vx_, vy_, width_, height_);
        return true;
    }
    if (!gl::Alive(generation_) && !Create()) return false;
    glBindFramebuffer(GL_FRAMEBUFFER, samples_ > 0 ? msFbo_ : fbo_);
    glViewport(0, 0, width_, height_);
    return true;
}

unsigned RenderTexture::depthTextureId() {
    if (!depthTexture_ || backBuffer_ || !GraphicsContext::available()) return 0;
    if (!gl::Alive(generation_) && !Create()) return 0;
    return depth_;
}

unsigned RenderTexture::colorTexture() {
    if (backBuffer_ || !GraphicsContext::available()) return 0;
    if (!gl::Alive(generation_) && !Create()) return 0;
    return color_;
}

}  // namespace engine
