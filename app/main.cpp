// lootloop: play in a window, or run headless for tests, replays and checks.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <iostream>
#include "app/GameSession.h"
#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#if LL_HAVE_WINDOW
#include "app/WindowRun.h"
#endif

namespace {

int RunCheck(const std::string& assetsDir) {
    engine::Assets& a = engine::Assets::Get();
    a.SetRoot(assetsDir);
    const auto problems = a.CheckAll();
    for (auto& p : problems) std::cout << p << "\n";
    if (problems.empty()) {
        std::cout << "lootloop --check: every asset under " << assetsDir << " is valid\n";
        return 0;
    }
    std::cout << problems.size() << " problem(s) found\n";
    return 1;
}

int RunHeadless(const app::GameOptions& options, int frames) {
    std::string error;
    auto session = app::GameSession::Create(options, error);
    if (!session) {
        std::cerr << "lootloop: " << error << "\n";
        return 1;
    }
    for (int i = 0; i < frames; ++i)
        if (!session->Frame(options.fixedDelta)) break;
    engine::Log::Info("headless run ended after " + std::to_string(session->frames()) + " frames");
    return session->Shutdown() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"Loot Loop: lead the robber crowd past the guards to the safe door."};
    app::GameOptions options;
    options.assetsDir = app::DefaultAssetsDir();
    bool headless = false, check = false;
    int frames = 600;
    int level = 0;
    int width = 0, height = 0;
    std::string screenshot;
    int atFrame = -1;
    cli.add_flag("--headless", headless, "run without a window");
    cli.add_option("--frames", frames, "frames to run (headless; in a window, stop after N frames)")->check(CLI::NonNegativeNumber);
    cli.add_flag("--check", check, "load and validate every asset, print problems, exit non-zero on any");
    cli.add_option("--dump", options.dumpPath, "write a JSON snapshot of the scene at exit");
    cli.add_option("--seed", options.seed, "seed of the random generator");
    cli.add_option("--data-dir", options.dataDir, "folder for settings, analytics and the log");
    auto* levelOpt = cli.add_option("--level", level, "start at this saved level index (-1 = tutorial)");
    cli.add_option("--assets", options.assetsDir, "folder of the authored assets");
    cli.add_option("--width", width, "window width in pixels");
    cli.add_option("--height", height, "window height in pixels");
    cli.add_option("--screenshot", screenshot, "write a PNG of frame --at-frame and exit");
    cli.add_option("--at-frame", atFrame, "frame of the screenshot");
    CLI11_PARSE(cli, argc, argv);
    if (*levelOpt) options.level = level;

    if (check) return RunCheck(options.assetsDir);
    if (headless) return RunHeadless(options, frames);
#if LL_HAVE_WINDOW
    return app::RunGameWindow(options, width, height, screenshot, atFrame, cli.count("--frames") ? frames : -1);
#else
    (void)width;
    (void)height;
    (void)atFrame;
    std::cerr << "lootloop: this build has no window yet; running headless\n";
    return RunHeadless(options, frames);
#endif
}
