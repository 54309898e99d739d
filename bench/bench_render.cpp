// The rendered frame of a real room (the first heist room in the main scene, crowd spawned):
// frame times at render scale 1.0 and 0.5 with the camera's effects on (the vignette, as in play;
// and the vignette with the blur, as behind the pause panel) and off. Drawn for real through an
// offscreen GL context (SDL's offscreen driver; llvmpipe is fine), each frame finished with
// glFinish so the GPU's share counts. Every case builds its own scene, warms it up and times a
// fixed number of frames; scripts/bench_render_table.py prints each as a ratio to the plain frame
// (scale 1.0, effects off) measured in the same run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include "engine/anim/AnimationSystem.h"
#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Prefs.h"
#include "engine/render/Gl.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/render/Window.h"
#include "game/rendering/PostProcessor.h"

namespace {

constexpr float kFrame = 1.f / 60.f;
constexpr int kWarmup = 150;  // the level's start move, the crowd spawned and settled
constexpr int kFrames = 90;   // timed frames per case
constexpr int kWidth = 540, kHeight = 960;

enum class Effects { Off, Vignette, VignetteAndBlur };

std::unique_ptr<engine::Window>& TheWindow() {
    static std::unique_ptr<engine::Window> window;
    return window;
}

void RenderFrame(benchmark::State& state, float scale, Effects effects) {
    engine::ProcessState::ResetAll();
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("lootloop-bench-render-" + std::to_string(::getpid()));
    std::filesystem::create_directories(data);
    engine::Platform::SetDataDir(data.string());
    engine::Prefs::Load();
    engine::Prefs::SetInt("CurrentLevelID", 0);
    engine::Random::InitState(1);
    engine::Time::Reset();
    engine::Assets& assets = engine::Assets::Get();
    assets.SetRoot(std::string(LL_SOURCE_DIR) + "/assets");
    engine::Textures::AddSearchPath(assets.root() + "/textures");
    if (!assets.LoadDataAssets()) {
        state.SkipWithError("the data assets do not load");
        return;
    }
    auto scene = std::make_unique<engine::Scene>();
    scene->GetSystem<engine::InputSystem>();
    scene->GetSystem<engine::AnimationSystem>();
    if (!assets.LoadScene(*scene, "game")) {
        state.SkipWithError("the main scene does not load");
        return;
    }
    engine::ScalableBufferManager::ResizeBuffers(scale, scale);
    auto* post = scene->FindObjectOfType<game::PostProcessor>();
    if (!post) {
        state.SkipWithError("no PostProcessor on the camera");
        return;
    }
    auto applyEffects = [&] {
        post->SetEnabled(effects != Effects::Off);
        post->BlurEnabled = effects == Effects::VignetteAndBlur;
    };
    for (int i = 0; i < kWarmup; ++i) {
        applyEffects();
        scene->Step(kFrame);
    }
    glFinish();
    for (auto _ : state) {
        applyEffects();
        scene->Step(kFrame);
        glFinish();
    }
    state.counters["scale"] = scale;
    state.counters["effects"] = static_cast<double>(effects);
    state.counters["draws"] = static_cast<double>(scene->GetSystem<engine::Renderer>().stats().drawCalls);
    scene.reset();
    engine::RenderTexture::ClearPool();
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
}

}  // namespace

int main(int argc, char** argv) {
    // Drawn for real but without a display; the game's own log lines stay out of the table.
    if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    engine::Log::SetQuiet(true);
    engine::WindowOptions o;
    o.width = kWidth;
    o.height = kHeight;
    o.hidden = true;
    o.vsync = false;
    o.imgui = false;
    std::string error;
    TheWindow() = engine::Window::Create(o, error);
    if (!TheWindow()) {
        std::fprintf(stderr, "bench_render: %s\n", error.c_str());
        return 1;
    }
    struct Case {
        const char* name;
        float scale;
        Effects effects;
    };
    const Case cases[] = {
        {"RenderFrame/scale:1.0/effects:off", 1.f, Effects::Off},
        {"RenderFrame/scale:1.0/effects:vignette", 1.f, Effects::Vignette},
        {"RenderFrame/scale:1.0/effects:vignette+blur", 1.f, Effects::VignetteAndBlur},
        {"RenderFrame/scale:0.5/effects:off", 0.5f, Effects::Off},
        {"RenderFrame/scale:0.5/effects:vignette", 0.5f, Effects::Vignette},
        {"RenderFrame/scale:0.5/effects:vignette+blur", 0.5f, Effects::VignetteAndBlur},
    };
    for (const Case& c : cases)
        benchmark::RegisterBenchmark(c.name, RenderFrame, c.scale, c.effects)
            ->Iterations(kFrames)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    engine::ProcessState::ResetAll();
    TheWindow().reset();
    return 0;
}
