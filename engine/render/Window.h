#pragma once
// The game's window: SDL2 with an OpenGL 3.3 core context (or OpenGL ES 3.0 on request),
// resizable, vsynced, high-DPI aware, opening phone-shaped. While it lives it keeps
// GraphicsContext current (size, profile) and owns the Dear ImGui overlay's back ends.
#include <memory>
#include <string>

struct SDL_Window;
union SDL_Event;

namespace engine {

struct WindowOptions {
    std::string title = "Loot Loop";
    int width = 0;  // window points; 0 = phone-shaped default (see DefaultWindowSize)
    int height = 0;
    bool gles = false;    // ask for OpenGL ES 3.0 instead of OpenGL 3.3 core
    bool vsync = true;    // swap on the display's refresh
    int msaaSamples = 4;  // 0 turns multisampling off; falls back to none when refused
    bool hidden = false;  // no visible window (tests)
    bool imgui = true;    // set up the Dear ImGui back ends for the debug overlay
};

struct WindowSize {
    int width = 0, height = 0;
};

// The size a window opens at: the requested one when both sides are given; one side given
// keeps the 9:16 portrait shape; none gives 720x1280, shrunk (keeping its shape) to fit a
// screen whose usable area is `usable` (ignored when its sides are 0).
WindowSize DefaultWindowSize(int requestedWidth, int requestedHeight, WindowSize usable);

class Window {
public:
    // Null with `error` set when no window can be made. Without a display the error is one
    // line that says so and points to --headless and SDL_VIDEODRIVER=offscreen.
    static std::unique_ptr<Window> Create(const WindowOptions& options, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // The window alive now (there is at most one).
    static Window* Current();

    SDL_Window* sdlWindow() const { return window_; }
    int drawableWidth() const { return drawableW_; }
    int drawableHeight() const { return drawableH_; }
    float dpiScale() const { return dpiScale_; }
    bool isGLES() const { return gles_; }
    // True when swaps wait for the display (otherwise the caller paces frames itself).
    bool vsyncActive() const { return vsync_; }
    // "OpenGL ES 3.2 Mesa ... (llvmpipe ...)": version and renderer of the context.
    const std::string& glDescription() const { return description_; }
    const std::string& videoDriver() const { return driver_; }

    // Resize and the overlay's input; every SDL event of the frame goes through here.
    void HandleEvent(const SDL_Event& e);
    // Reads the drawable size again and republishes it (after a resize).
    void RefreshSize();
    void Swap();
    // The back buffer bound and cleared to black (colour and depth) at the drawable size.
    void ClearBackBuffer();
    // Turns vsync on or off; false when the driver refuses.
    bool SetVsync(bool on);
    // Swaps wait for `interval` display refreshes (2 on a 60 Hz display gives 30 frames a
    // second; 0 waits for none); false when the driver refuses, and then swaps do not wait.
    bool SetSwapInterval(int interval);
    int swapInterval() const { return swapInterval_; }
    // Refreshes a second of the display the window is on; 0 when unknown.
    int refreshRate() const;

    // Dear ImGui frame around the components' OnGUI calls (only when guiReady()).
    bool guiReady() const { return gui_; }
    // True while the pointer is over an overlay window (the debug console): the game should
    // not take the press as its own.
    bool guiWantsPointer() const;
    void BeginGui();
    void EndGui();

private:
    Window() = default;
    bool InitGui();

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    int drawableW_ = 0, drawableH_ = 0;
    float dpiScale_ = 1.f;
    bool gles_ = false;
    bool vsync_ = false;
    int swapInterval_ = 0;
    bool gui_ = false;
    bool guiFrameOpen_ = false;
    std::string description_;
    std::string driver_;
};

}  // namespace engine
