#include "app/WindowRun.h"

#include <SDL.h>
#include <algorithm>
#include <chrono>
#include <iostream>
#include "app/SessionDriver.h"
#include "engine/assets/Assets.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/AppLifecycle.h"
#include "engine/platform/FramePacer.h"
#include "engine/platform/Platform.h"
#include "engine/render/AppEvents.h"
#include "engine/render/GraphicsContext.h"
#include "engine/render/Material.h"
#include "engine/render/PresentPacing.h"
#include "engine/render/Screenshot.h"
#include "engine/render/Texture.h"
#ifdef __EMSCRIPTEN__
#include "app/WebRun.h"
#endif

namespace app {
namespace {

constexpr float kLongestFrame = 0.1f;        // a stall (window drag, debugger) is not simulated in one step
constexpr int kDrawnBeforeScreenshot = 120;  // frames drawn before a screenshot's frame

// `lootloop --check` also checks the materials: shader names and texture files.
[[maybe_unused]] const bool kMaterialCheck = [] {
    engine::Assets::AddValidator([](engine::Assets& assets, std::vector<std::string>& problems) {
        engine::Textures::AddSearchPath(assets.root() + "/textures");
        for (engine::Material* m : assets.All<engine::Material>()) engine::CheckMaterial(*m, problems);
    });
    return true;
}();

// A press that lands on the debug console is the console's, not the game's.
bool IsPress(const SDL_Event& e) {
    return e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_FINGERDOWN;
}

}  // namespace

int RunWindow(const WindowRunOptions& options, const WindowRunCallbacks& callbacks) {
    engine::Input::ConfigureSdlHints();
    std::string error;
    engine::WindowOptions wo = options.window;
    if (!options.paced) wo.vsync = false;
    std::unique_ptr<engine::Window> window = engine::Window::Create(wo, error);
    if (!window) {
        std::cerr << "lootloop: " << error << "\n";
        return 1;
    }
    engine::Input::SetScreenSize(window->drawableWidth(), window->drawableHeight(), window->dpiScale());
    engine::Log::Info("window: " + std::to_string(window->drawableWidth()) + "x" +
                      std::to_string(window->drawableHeight()) + ", " + window->glDescription() +
                      ", driver " + window->videoDriver());
    // Sound only where there is a window: headless runs and tests stay silent.
    engine::Audio::OpenDevice();
    // Going to the background pauses every voice.
    engine::AppLifecycle::SetAudioDevice([](bool paused) { engine::Audio::SetPaused(paused); });
    auto pacing = std::make_unique<engine::PresentPacing>(*window, engine::FramePacer::Real());
    if (callbacks.start && !callbacks.start(error)) {
        std::cerr << "lootloop: " << error << "\n";
        engine::Audio::CloseDevice();
        return 1;
    }

    // The loop's state lives on the heap: in the browser the frames run after this returns.
    auto loop = std::make_shared<WindowLoop>(options, callbacks, std::move(window), std::move(pacing));
#ifdef __EMSCRIPTEN__
    WebMainLoop(loop);
    return 0;
#else
    while (loop->Frame()) {
    }
    return loop->Stop();
#endif
}

WindowLoop::WindowLoop(const WindowRunOptions& options, const WindowRunCallbacks& callbacks,
                       std::unique_ptr<engine::Window> window, std::unique_ptr<engine::PresentPacing> pacing)
    : options_(options),
      callbacks_(callbacks),
      window_(std::move(window)),
      pacing_(std::move(pacing)),
      last_(Clock::now()) {}

WindowLoop::~WindowLoop() = default;

bool WindowLoop::Frame() {
    std::string error;
    bool running = true;
    // Events
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        window_->HandleEvent(e);
        if (!(IsPress(e) && window_->guiWantsPointer())) engine::Input::HandleSdlEvent(e);
        if (callbacks_.event) callbacks_.event(e);
        if (e.type == SDL_QUIT) running = false;
    }
    if (!running) return false;

    // The frame
    const auto now = Clock::now();
    const float real = std::min(std::chrono::duration<float>(now - last_).count(), kLongestFrame);
    last_ = now;
    const float delta = options_.useFixedDelta ? options_.fixedDelta : real;
    // A screenshot run draws only the frames just before its picture (enough for trails and
    // fades to have their history); the ones before are simulated alone, far faster.
    const bool draws = options_.screenshotPath.empty() ||
                       frames_ + 1 + kDrawnBeforeScreenshot >= std::max(1, options_.screenshotFrame);
    engine::GraphicsContext::SetDrawsFrame(draws);
    if (draws) window_->ClearBackBuffer();
    if (callbacks_.frame && !callbacks_.frame(delta)) running = false;
    engine::GraphicsContext::SetDrawsFrame(true);
    ++frames_;

    // The picture of this frame, read before the swap leaves the back buffer undefined.
    if (!options_.screenshotPath.empty() && frames_ == std::max(1, options_.screenshotFrame)) {
        if (!engine::Screenshot(options_.screenshotPath, &error)) {
            std::cerr << "lootloop: screenshot: " << error << "\n";
            result_ = 1;
        } else {
            engine::Log::Info("screenshot of frame " + std::to_string(frames_) + " written to " +
                              options_.screenshotPath);
        }
        running = false;
    }
    if (draws) window_->Swap();
    if (options_.maxFrames > 0 && frames_ >= options_.maxFrames) running = false;

        // The target frame rate: the swap interval, and our own pacing where that is not enough.
#ifndef __EMSCRIPTEN__  // the browser paces the frames itself (requestAnimationFrame)
    if (running && options_.paced) pacing_->AfterSwap(engine::Platform::targetFrameRate);
#endif
    return running;
}

int WindowLoop::Stop() {
    if (callbacks_.stop && !callbacks_.stop()) result_ = 1;
    engine::AppLifecycle::SetAudioDevice(nullptr);
    engine::Audio::CloseDevice();
    return result_;
}

// The session driver's windowed loop (here, beside the window's, so that headless users of the
// driver need no window code).
int SessionDriver::RunWindowed(WindowRunOptions run) {
    if (plan_.source) {
        std::string error;
        if (!plan_.source->Configure(plan_.options, error)) {
            std::cerr << "lootloop: " << error << "\n";
            return 1;
        }
        run.useFixedDelta = true;  // a replay or a script is a function of its inputs
    }
    run.fixedDelta = plan_.options.fixedDelta;
    if (!run.screenshotPath.empty()) {
        // The same picture on every run: fixed frame times, as fast as it can go.
        run.useFixedDelta = true;
        run.paced = false;
    }
    stopOnSourceEnd_ = plan_.frames < 0 && run.screenshotPath.empty();
    // In a window the person watching ends the run: a script still going is no failure.
    sourceMustEnd_ = false;
    engine::Textures::AddSearchPath(plan_.options.assetsDir + "/textures");

    WindowRunCallbacks cb;
    cb.start = [this](std::string& error) { return Start(error); };
    cb.frame = [this](float delta) { return Step(delta); };
    // Replays and scripts keep their fixed frame times: only a real trip to the background
    // pauses them, not a change of focus.
    cb.event = [this, followFocus = !run.useFixedDelta](const SDL_Event& e) {
        engine::HandleAppEvent(e, session_->scene(), followFocus);
    };
    // While the context lives, so the scene's GL objects go with it cleanly.
    cb.stop = [this] { return Stop(); };
    cb.background = [this](bool background) {
        if (!session_) return;
        if (background && !engine::AppLifecycle::paused()) engine::AppLifecycle::Pause(session_->scene());
        if (!background && engine::AppLifecycle::paused()) engine::AppLifecycle::Resume(session_->scene());
    };
    return RunWindow(run, cb);
}

}  // namespace app
