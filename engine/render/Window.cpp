/*
 * Opens the one SDL window with its GL context and runs it until destruction. Create rules out a
 * missing display, starts SDL video, tries a multisampled context and then a plain one, and
 * publishes the resulting size and sample count through GraphicsContext. After that, events lead
 * to RefreshSize, and a frame goes through ClearBackBuffer, the optional BeginGui and EndGui pair,
 * and Swap. The overlay is optional: when its setup fails the window still works and the GUI calls
 * do nothing.
 */
#include "engine/render/Window.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include "engine/core/Log.h"
#include "engine/render/Gl.h"
#include "engine/render/GraphicsContext.h"

namespace engine {
namespace {

// Does not own the window; the caller of Create does. It is set once a context exists and cleared
// by the destructor, which is what lets another window be opened later.
Window* g_current = nullptr;
constexpr int kPhoneWidth = 720, kPhoneHeight = 1280;

std::string NoDisplayMessage(const std::string& detail) {
    return "no display to open a window on (" + detail +
           "): run with --headless, or set SDL_VIDEODRIVER=offscreen to render without a display";
}

// SDL falls back to its offscreen or dummy driver when no display answers; a window there is
// invisible, so unless that driver was asked for by name it means "no display".
bool IsHeadlessDriver(const char* driver) {
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 ||
                      std::strcmp(driver, "evdev") == 0);
}
bool DriverRequested(const char* driver) {
    const char* env = std::getenv("SDL_VIDEODRIVER");
    // A substring match, because the variable may hold a list: "x11,offscreen" counts as asking
    // for offscreen.
    return env && driver && std::strstr(env, driver) != nullptr;
}

void SetContextAttributes(bool gles, int samples) {
    // Attributes persist between calls. Without the reset, the forward-compatible flag of a
    // desktop request would carry over into an ES one, which does not set it.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
    if (!gles) SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples > 0 ? samples : 0);
}

}  // namespace

WindowSize DefaultWindowSize(int requestedWidth, int requestedHeight, WindowSize usable) {
    if (requestedWidth > 0 && requestedHeight > 0) return {requestedWidth, requestedHeight};
    // One side given: a width of 450 yields a height of 800, and the other way round.
    if (requestedWidth > 0)
        return {requestedWidth, std::max(1, static_cast<int>(std::lround(requestedWidth * 16.0 / 9.0)))};
    if (requestedHeight > 0)
        return {std::max(1, static_cast<int>(std::lround(requestedHeight * 9.0 / 16.0))), requestedHeight};
    // Starting at 1 means the default is never enlarged. A usable area of 1280x800 allows 1.69 by
    // width but 0.5625 by height, so the window opens at 405x720.
    double scale = 1.0;
    // Leave room for the title bar and the task bar.
    if (usable.width > 0) scale = std::min(scale, usable.width * 0.95 / kPhoneWidth);
    if (usable.height > 0) scale = std::min(scale, usable.height * 0.9 / kPhoneHeight);
    return {std::max(1, static_cast<int>(kPhoneWidth * scale)),
            std::max(1, static_cast<int>(kPhoneHeight * scale))};
}

std::unique_ptr<Window> Window::Create(const WindowOptions& options, std::string& error) {
    if (g_current) {
        error = "a window is already open";
        return nullptr;
    }
#if defined(__linux__)
    // Without an X or Wayland display SDL would try each driver in turn (noisily) and end up
    // on its invisible offscreen one; say so at once instead.
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* requested = std::getenv("SDL_VIDEODRIVER");
    // A variable that is set but empty counts as unset. Any value in SDL_VIDEODRIVER skips this
    // check and leaves the decision to SDL.
    if ((!x11 || !*x11) && (!wayland || !*wayland) && (!requested || !*requested)) {
        error = NoDisplayMessage("neither DISPLAY nor WAYLAND_DISPLAY is set");
        return nullptr;
    }
#endif
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = NoDisplayMessage(SDL_GetError());
        return nullptr;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (IsHeadlessDriver(driver) && !DriverRequested(driver)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        error = NoDisplayMessage(std::string("SDL found only its ") + driver + " video driver");
        return nullptr;
    }
    // The constructor is private, so std::make_unique could not call it.
    std::unique_ptr<Window> w(new Window());
    w->driver_ = driver ? driver : "";
    w->gles_ = options.gles;

    WindowSize usable;
    SDL_Rect bounds;
    // An invisible driver has no real screen to fit, so `usable` stays zero and the default size
    // is not shrunk.
    if (!IsHeadlessDriver(driver) && SDL_GetDisplayUsableBounds(0, &bounds) == 0)
        usable = {bounds.w, bounds.h};
    const WindowSize size = DefaultWindowSize(options.width, options.height, usable);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    // Multisampling first; drivers that refuse it get a plain context.
    for (int samples : {options.msaaSamples, 0}) {
        SetContextAttributes(options.gles, samples);
        w->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                      size.width, size.height, flags);
        if (w->window_) w->context_ = SDL_GL_CreateContext(w->window_);
        if (w->context_) break;
        if (w->window_) SDL_DestroyWindow(w->window_);
        w->window_ = nullptr;
        if (samples == 0) break;
    }
    if (!w->context_) {
        error = std::string("cannot create an ") + (options.gles ? "OpenGL ES 3.0" : "OpenGL 3.3 core") +
                " context: " + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_GL_MakeCurrent(w->window_, w->context_);
    // Follows MakeCurrent and precedes the other GL calls, so that what they create or query
    // belongs to this context.
    gl::BeginNewContext();
    g_current = w.get();
    w->description_ = std::string(reinterpret_cast<const char*>(glGetString(GL_VERSION))) + " (" +
                      reinterpret_cast<const char*>(glGetString(GL_RENDERER)) + ")";
    w->SetVsync(options.vsync);
    GLint samples = 0;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Asks the default framebuffer what it really has, since the driver may have given a different
    // sample count from the requested one.
    glGetIntegerv(GL_SAMPLES, &samples);
    GraphicsContext::SetMsaaSamples(std::max(0, static_cast<int>(samples)));
    w->RefreshSize();
    if (options.imgui) w->gui_ = w->InitGui();
    return w;
}

// The order matters: the overlay's GL back end frees its objects while the context still exists,
// GraphicsContext is told the context is gone before it is deleted, and the context goes before
// its window.
Window::~Window() {
    if (gui_) {
        ImGui_ImplOpenGL3_Shutdown();
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext();
    }
    GraphicsContext::Set(false, gles_, drawableW_, drawableH_, dpiScale_);
    GraphicsContext::SetMsaaSamples(0);
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (g_current == this) g_current = nullptr;
}

Window* Window::Current() {
    return g_current;
}

void Window::RefreshSize() {
    int w = 0, h = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(window_, &w, &h);
    SDL_GL_GetDrawableSize(window_, &pw, &ph);
    // A minimised window can report a zero drawable. Keeping at least 1 protects code that divides
    // by the size, such as an aspect ratio.
    drawableW_ = std::max(1, pw);
    drawableH_ = std::max(1, ph);
    // Pixels per window point: 1440 drawable pixels across 720 points give 2.
    dpiScale_ = w > 0 ? static_cast<float>(pw) / static_cast<float>(w) : 1.f;
    GraphicsContext::Set(true, gles_, drawableW_, drawableH_, dpiScale_);
    glViewport(0, 0, drawableW_, drawableH_);
}

void Window::HandleEvent(const SDL_Event& e) {
    if (gui_) ImGui_ImplSDL2_ProcessEvent(&e);
    // SDL can send both events for one resize. Refreshing twice is harmless because the sizes are
    // read afresh and simply overwritten.
    if (e.type == SDL_WINDOWEVENT && e.window.windowID == SDL_GetWindowID(window_) &&
        (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED))
        RefreshSize();
}

void Window::Swap() {
    SDL_GL_SwapWindow(window_);
}

void Window::ClearBackBuffer() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, drawableW_, drawableH_);
    // glClear obeys the scissor box and the depth mask, so either one left over from earlier
    // drawing would leave part of the buffer uncleared. None of the state set here is restored.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(0.f, 0.f, 0.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

bool Window::SetVsync(bool on) {
    return SetSwapInterval(on ? 1 : 0);
}

bool Window::SetSwapInterval(int interval) {
    const bool ok = SDL_GL_SetSwapInterval(interval) == 0;
    if (!ok && interval > 1) SDL_GL_SetSwapInterval(1);  // keep what vsync the driver allows
    // Records what is in force, not what was asked. If 2 is refused but 1 takes hold, this becomes
    // 1 and vsync can still be active, although the call returns false; a refused 1 becomes 0.
    swapInterval_ = ok ? interval : (interval > 1 && SDL_GL_GetSwapInterval() == 1 ? 1 : 0);
    // The offscreen driver accepts any interval and never waits.
    vsync_ = swapInterval_ > 0 && !IsHeadlessDriver(driver_.c_str());
    return ok;
}

int Window::refreshRate() const {
    SDL_DisplayMode mode;
    // SDL itself reports 0 for an unspecified rate, so both failure and an unknown rate reach the
    // caller as 0.
    if (!window_ || SDL_GetWindowDisplayMode(window_, &mode) != 0) return 0;
    return mode.refresh_rate;
}

bool Window::InitGui() {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;  // no imgui.ini next to the player's files
    ImGui::StyleColorsDark();
    if (!ImGui_ImplSDL2_InitForOpenGL(window_, context_)) {
        ImGui::DestroyContext();
        Log::Warning("the debug overlay is unavailable (Dear ImGui could not use the window)");
        return false;
    }
    // The shader version line has to match the profile of the context made in Create.
    if (!ImGui_ImplOpenGL3_Init(gles_ ? "#version 300 es" : "#version 330 core")) {
        // Undoes the finished steps in reverse. With false returned, gui_ stays false and the
        // destructor does not shut them down a second time.
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext();
        Log::Warning("the debug overlay is unavailable (Dear ImGui could not use the GL context)");
        return false;
    }
    return true;
}

bool Window::guiWantsPointer() const {
    // ImGui::GetIO needs a current ImGui context, hence the check before it.
    return gui_ && ImGui::GetCurrentContext() && ImGui::GetIO().WantCaptureMouse;
}

void Window::BeginGui() {
    // A second call before EndGui does nothing, as ImGui does not allow a new frame inside an open
    // one.
    if (!gui_ || guiFrameOpen_) return;
    // The back ends go first because they supply the display size, timing and input that
    // ImGui::NewFrame reads.
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    guiFrameOpen_ = true;
}

void Window::EndGui() {
    if (!guiFrameOpen_) return;
    guiFrameOpen_ = false;
    // Closes the ImGui frame even when nothing was drawn, so the next BeginGui can start a new
    // one.
    ImGui::Render();
    ImDrawData* data = ImGui::GetDrawData();
    if (data && data->CmdListsCount > 0) ImGui_ImplOpenGL3_RenderDrawData(data);
    // The packaged back end is built for desktop GL: on ES its state save and restore asks for
    // desktop-only state (it draws fine). Clear those errors so they are not taken for ours.
    if (gles_)
        while (glGetError() != GL_NO_ERROR) {
        }
}

}  // namespace engine
