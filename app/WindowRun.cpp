#include "app/WindowRun.h"

#include <SDL2/SDL.h>
#include <algorithm>
#include <chrono>
#include <iostream>
#include "engine/assets/Assets.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/AppLifecycle.h"
#include "engine/platform/FramePacer.h"
#include "engine/platform/Platform.h"
#include "engine/render/AppEvents.h"
#include "engine/render/Gl.h"
#include "engine/render/Material.h"
#include "engine/render/PresentPacing.h"
#include "engine/render/Screenshot.h"
#include "engine/render/Texture.h"

namespace app {
namespace {

using Clock = std::chrono::steady_clock;
constexpr float kLongestFrame = 0.1f;  // a stall (window drag, debugger) is not simulated in one step

// `lootloop --check` also checks the materials: shader names and texture files.
[[maybe_unused]] const bool kMaterialCheck = [] {
    engine::Assets::AddValidator([](engine::Assets& assets, std::vector<std::string>& problems) {
        engine::Textures::AddSearchPath(assets.root() + "/textures");
        for (engine::Material* m : assets.All<engine::Material>()) engine::CheckMaterial(*m, problems);
    });
    return true;
}();

// A press that lands on the debug console is the console's, not the game's.
bool IsPress(const SDL_Event& e) { return e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_FINGERDOWN; }

void ClearBackBuffer(int w, int h) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, w, h);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(0.f, 0.f, 0.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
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
    engine::PresentPacing pacing(*window, engine::FramePacer::Real());
    if (callbacks.start && !callbacks.start(error)) {
        std::cerr << "lootloop: " << error << "\n";
        engine::Audio::CloseDevice();
        return 1;
    }

    int result = 0;
    int frames = 0;
    auto last = Clock::now();
    for (bool running = true; running;) {
        // Events
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            window->HandleEvent(e);
            if (!(IsPress(e) && window->guiWantsPointer())) engine::Input::HandleSdlEvent(e);
            if (callbacks.event) callbacks.event(e);
            if (e.type == SDL_QUIT) running = false;
        }
        if (!running) break;

        // The frame
        const auto now = Clock::now();
        const float real = std::min(std::chrono::duration<float>(now - last).count(), kLongestFrame);
        last = now;
        const float delta = options.useFixedDelta ? options.fixedDelta : real;
        ClearBackBuffer(window->drawableWidth(), window->drawableHeight());
        if (callbacks.frame && !callbacks.frame(delta)) running = false;
        ++frames;

        // The picture of this frame, read before the swap leaves the back buffer undefined.
        if (!options.screenshotPath.empty() && frames == std::max(1, options.screenshotFrame)) {
            if (!engine::Screenshot(options.screenshotPath, &error)) {
                std::cerr << "lootloop: screenshot: " << error << "\n";
                result = 1;
            } else {
                engine::Log::Info("screenshot of frame " + std::to_string(frames) + " written to " +
                                  options.screenshotPath);
            }
            running = false;
        }
        window->Swap();
        if (options.maxFrames > 0 && frames >= options.maxFrames) running = false;

        // The target frame rate: the swap interval, and our own pacing where that is not enough.
        if (running && options.paced) pacing.AfterSwap(engine::Platform::targetFrameRate);
    }
    if (callbacks.stop && !callbacks.stop()) result = 1;
    engine::AppLifecycle::SetAudioDevice(nullptr);
    engine::Audio::CloseDevice();
    return result;
}

int RunGameWindow(const GameOptions& options, int width, int height, const std::string& screenshot,
                  int atFrame, int frames) {
    WindowRunOptions run;
    run.window.width = width;
    run.window.height = height;
    run.maxFrames = frames;
    run.screenshotPath = screenshot;
    run.screenshotFrame = std::max(1, atFrame);
    return RunGameWindow(options, run);
}

int RunGameWindow(const GameOptions& options, WindowRunOptions run) {
    run.fixedDelta = options.fixedDelta;
    if (!run.screenshotPath.empty()) {
        // The same picture on every run: fixed frame times, as fast as it can go.
        run.useFixedDelta = true;
        run.paced = false;
    }
    engine::Textures::AddSearchPath(options.assetsDir + "/textures");

    std::unique_ptr<GameSession> session;
    WindowRunCallbacks cb;
    cb.start = [&](std::string& error) {
        session = GameSession::Create(options, error);
        return session != nullptr;
    };
    cb.frame = [&](float delta) { return session->Frame(delta); };
    cb.event = [&](const SDL_Event& e) { engine::HandleAppEvent(e, session->scene(), !run.useFixedDelta); };
    cb.stop = [&] {
        // While the context lives, so the scene's GL objects go with it cleanly.
        const bool ok = session ? session->Shutdown() : true;
        session.reset();
        return ok;
    };
    return RunWindow(run, cb);
}

}  // namespace app
