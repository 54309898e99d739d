// lootloop: play in a window, or run headless for tests, replays, solution scripts and checks.
#include <CLI/CLI.hpp>
#include <iostream>
#include "app/SessionDriver.h"
#include "app/Solve.h"
#include "engine/assets/Assets.h"

namespace {

int RunCheck(const std::string& assetsDir) {
    engine::Assets& a = engine::Assets::Get();
    a.SetRoot(assetsDir);
    auto problems = a.CheckAll();
    for (auto& p : app::CheckSolutionScripts(assetsDir + "/solutions")) problems.push_back(p);
    for (auto& p : problems) std::cout << p << "\n";
    if (problems.empty()) {
        std::cout << "lootloop --check: every asset under " << assetsDir << " is valid\n";
        return 0;
    }
    std::cout << problems.size() << " problem(s) found\n";
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"Loot Loop: lead the robber crowd past the guards to the safe door."};
    app::GameOptions options;
    options.assetsDir = app::DefaultAssetsDir();
    std::string record, replay, solve;
    int frames = -1;  // -1: no limit given
    bool headless = false, check = false, gles = false;
    int level = 0, width = 0, height = 0, atFrame = 1;
    std::string screenshot;
    cli.add_flag("--headless", headless, "run without a window");
    cli.add_option("--frames", frames, "frames to run (headless default 600; in a window, stop after N)")
        ->check(CLI::NonNegativeNumber);
    cli.add_flag("--check", check, "load and validate every asset, print problems, exit non-zero on any");
    cli.add_option("--dump", options.dumpPath, "write a JSON snapshot of the scene at exit");
    cli.add_option("--replay", replay, "feed recorded pointer input (works with --headless)");
    cli.add_option("--record", record, "record the pointer input of a play session");
    cli.add_option("--solve", solve, "play a level's solution script through the input path");
    cli.add_option("--screenshot", screenshot, "write a PNG of frame --at-frame and exit");
    cli.add_option("--at-frame", atFrame, "frame of the screenshot (from 1)");
    cli.add_option("--seed", options.seed, "seed of the random generator");
    cli.add_option("--data-dir", options.dataDir, "folder for settings, analytics and the log");
    auto* levelOpt = cli.add_option("--level", level, "start at this saved level index (-1 = tutorial)");
    cli.add_option("--assets", options.assetsDir, "folder of the authored assets");
    cli.add_option("--width", width, "window width in pixels");
    cli.add_option("--height", height, "window height in pixels");
    cli.add_flag("--gles", gles, "ask for an OpenGL ES 3.0 context");
    CLI11_PARSE(cli, argc, argv);
    if (*levelOpt) options.level = level;
    if (!replay.empty() && !solve.empty()) {
        std::cerr << "lootloop: --replay and --solve cannot be used together\n";
        return 2;
    }

    if (check) return RunCheck(options.assetsDir);

    app::SessionPlan plan;
    std::string error;
    if (!replay.empty()) plan.source = app::LoadReplaySource(replay, error);
    if (!solve.empty()) plan.source = app::LoadSolveSource(solve, static_cast<bool>(*levelOpt), error);
    if ((!replay.empty() || !solve.empty()) && !plan.source) {
        std::cerr << "lootloop: " << error << "\n";
        return 1;
    }
    if (headless && !screenshot.empty()) {
        std::cerr << "lootloop: --screenshot needs a window (without a display: SDL_VIDEODRIVER=offscreen)\n";
        return 2;
    }
    plan.options = options;
    plan.recordPath = record;
    plan.frames = frames;
    app::SessionDriver driver(std::move(plan));
    if (headless) return driver.RunHeadless();

    app::WindowRunOptions run;
    run.window.width = width;
    run.window.height = height;
    run.window.gles = gles;
    run.screenshotPath = screenshot;
    run.screenshotFrame = atFrame > 0 ? atFrame : 1;
    run.maxFrames = frames;
    return driver.RunWindowed(run);
}
