#pragma once
// The windowed run: a window with its GL context, then one frame after another (SDL events
// to the window and the input, the caller's frame, an optional screenshot, the swap) until
// the window closes, the game quits or a frame limit is reached.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include "app/GameSession.h"
#include "engine/render/Window.h"

union SDL_Event;

namespace engine {
class PresentPacing;
}

namespace app {

struct WindowRunOptions {
    engine::WindowOptions window;
    std::string screenshotPath;  // write a PNG of frame `screenshotFrame` (then stop)
    int screenshotFrame = 1;     // counted from 1, as Time::frameCount
    int maxFrames = -1;          // stop after this many frames; -1 runs until quit
    // Every frame gets `fixedDelta` seconds instead of the real time since the last one
    // (screenshots and replays: the run is then a function of its inputs).
    bool useFixedDelta = false;
    float fixedDelta = 1.f / 60.f;
    // Keep to real time (vsync, or sleeping to 60 frames a second where vsync is missing).
    bool paced = true;
};

struct WindowRunCallbacks {
    // Once the window and its context exist, before the first frame; false (with `error`
    // set) ends the run with an error.
    std::function<bool(std::string& error)> start;
    // One frame of `delta` seconds; false ends the run (the game asked to quit).
    std::function<bool(float delta)> frame;
    // Every SDL event, after the window and the input have seen it.
    std::function<void(const SDL_Event&)> event;
    // Before the window closes, while the context still exists; false marks the run failed.
    std::function<bool()> stop;
    // The app went to the background (true) or came back, outside any frame (the browser).
    std::function<void(bool background)> background;
};

// 0 when the run ended normally; 1 when the window, the start, the screenshot or the stop
// failed (the reason is printed as one line to stderr). In the browser it returns once the
// first frame is scheduled: the page's animation frames run the loop from then on.
int RunWindow(const WindowRunOptions& options, const WindowRunCallbacks& callbacks);

// The frames of a windowed run, one call each, and its end.
class WindowLoop {
public:
    WindowLoop(const WindowRunOptions& options, const WindowRunCallbacks& callbacks,
               std::unique_ptr<engine::Window> window, std::unique_ptr<engine::PresentPacing> pacing);
    ~WindowLoop();
    // False when the run is over (then call Stop once).
    bool Frame();
    // The run's result (see RunWindow); closes the audio device.
    int Stop();
    // Passes the app's trip to the background (or back) to the callbacks at once.
    void Background(bool background) {
        if (callbacks_.background) callbacks_.background(background);
    }
    engine::Window& window() { return *window_; }

private:
    using Clock = std::chrono::steady_clock;
    WindowRunOptions options_;
    WindowRunCallbacks callbacks_;
    std::unique_ptr<engine::Window> window_;
    std::unique_ptr<engine::PresentPacing> pacing_;
    Clock::time_point last_;
    int frames_ = 0;
    int result_ = 0;
};

}  // namespace app
