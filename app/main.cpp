// lootloop: play in a window, or run headless for tests, replays, solution scripts and checks.
#include <CLI/CLI.hpp>
#include <filesystem>
#include <iostream>
#include <memory>
#include "app/BrowserArgs.h"
#include "app/FieldReference.h"
#include "app/SessionDriver.h"
#include "app/Solve.h"
#ifdef __EMSCRIPTEN__
#include "app/WebRun.h"
#endif
#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/render/GraphicsContext.h"
#include "game/levels/LevelsBank.h"

namespace {

// The assets folder must exist and hold authored files; an empty or mistyped one is not "valid".
bool AssetsFolderUsable(const std::string& assetsDir, std::string& error) {
    namespace fs = std::filesystem;
    // With an error code passed in, the filesystem queries below report failure through it instead
    // of throwing, so a path that cannot be examined counts as missing.
    std::error_code ec;
    if (!fs::exists(assetsDir, ec)) {
        error = assetsDir + ": no such assets folder";
        return false;
    }
    if (!fs::is_directory(assetsDir, ec)) {
        error = assetsDir +
                ": not a folder (--assets names the folder holding data/, templates/, levels/, scenes/)";
        return false;
    }
    // One .json file in any of the four folders is enough, and the search stops there; whether the
    // files are valid is left to CheckAll. A missing subfolder sets ec, which ends its loop at
    // once, and the next folder gets its turn.
    for (const char* sub : {"data", "templates", "levels", "scenes"})
        for (auto it = fs::recursive_directory_iterator(fs::path(assetsDir) / sub, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
            if (it->is_regular_file() && it->path().extension() == ".json") return true;
    error = assetsDir + ": no assets (no .json file under data/, templates/, levels/ or scenes/)";
    return false;
}

// Problems go to stdout, one per line; an unusable folder goes to stderr before anything is
// loaded. The result becomes the process's exit status: 0 only when the list of problems stays
// empty.
int RunCheck(const std::string& assetsDir, bool scripts) {
    std::string error;
    if (!AssetsFolderUsable(assetsDir, error)) {
        std::cerr << "lootloop --check: " << error << "\n";
        return 1;
    }
    engine::Assets& a = engine::Assets::Get();
    // The root is set before checking because validators read it: the material check in
    // WindowRun.cpp builds its texture path from assets.root().
    a.SetRoot(assetsDir);
    auto problems = a.CheckAll();
    // Script problems join the same list, so one count and one exit status cover both kinds.
    if (scripts)
        for (auto& p : app::CheckSolutionScripts(assetsDir + "/solutions")) problems.push_back(p);
    for (auto& p : problems) std::cout << p << "\n";
    if (problems.empty()) {
        std::cout << "lootloop --check: every asset under " << assetsDir << " is valid\n";
        return 0;
    }
    std::cout << problems.size() << " problem(s) found\n";
    return 1;
}

// The command line's choices that do not belong in GameOptions. An empty path means that mode was
// not asked for.
struct Modes {
    std::string record, replay, solve;
    app::SolveOverrides given;  // what the command line set, against the script's own
    int frames = -1;            // -1: no limit given
    bool watch = false;
};

// Combinations that would do something other than what was asked; empty when all is well.
std::string ArgumentError(bool headless, bool check, const Modes& m, const std::string& screenshot,
                          int atFrame) {
    // A check returns from main before it plays, records or draws anything, so these combinations
    // do not matter to it.
    if (check) return "";
    // The message names whichever of the two is set; main has already refused the pair together.
    if (m.watch && (!m.replay.empty() || !m.solve.empty()))
        return std::string("--watch reloads the room while you play; it does not go with ") +
               (m.replay.empty() ? "--solve" : "--replay");
    if (!screenshot.empty()) {
        if (headless)
            return "--screenshot needs the window (drop --headless; SDL_VIDEODRIVER=offscreen works)";
        if (atFrame < 1) return "--at-frame counts from 1, got " + std::to_string(atFrame);
        // The picture's frame may be the last one, since WindowLoop takes the picture before it
        // tests the limit: with --frames 100, --at-frame 100 passes and 101 is refused. Without
        // --frames the value is -1 and there is nothing to compare.
        if (m.frames >= 0 && atFrame > m.frames)
            return "--at-frame " + std::to_string(atFrame) + " is after the last frame (--frames " +
                   std::to_string(m.frames) + "): no picture would be taken";
    }
    if (headless && !m.record.empty() && (!m.replay.empty() || !m.solve.empty()))
        return std::string("--record cannot record a headless ") +
               (m.replay.empty() ? "--solve" : "--replay") +
               " run (record in the window, or play the script or replay again)";
    return "";
}

}  // namespace

// Parses the options, refuses bad combinations, then takes the first mode that applies: field
// reference, check, headless run, window. The last two share one SessionDriver built from the same
// plan.
int main(int argc, char** argv) {
    CLI::App cli{"Loot Loop: lead the robber crowd past the guards to the safe door."};
    app::GameOptions options;
    // Set before parsing, so that it stands unless --assets replaces it; the browser's argument
    // filter needs it too.
    options.assetsDir = app::DefaultAssetsDir();
#ifdef __EMSCRIPTEN__
    // The page's command line comes from its URL: only the options that cannot reach saves or paths.
    std::string argsError;
    const auto pageArgs =
        app::BrowserArguments(std::vector<std::string>(argv, argv + argc), options.assetsDir, argsError);
    if (!pageArgs) {
        std::cerr << "lootloop: " << argsError << "\n";
        return 2;
    }
    // These pointers refer to the strings held by pageArgs, which must therefore stay alive and
    // unchanged while argv is in use.
    std::vector<char*> pageArgv;
    for (const std::string& a : *pageArgs) pageArgv.push_back(const_cast<char*>(a.c_str()));
    argc = static_cast<int>(pageArgv.size());
    argv = pageArgv.data();
#endif
    Modes modes;
    bool headless = false, check = false, gles = false, noScriptCheck = false, fieldReference = false;
    int level = 0, width = 0, height = 0, atFrame = 1;
    std::string screenshot;
    cli.add_flag("--headless", headless, "run without a window");
    // Negative numbers are refused, so the initial -1 can only mean that no limit was given.
    cli.add_option("--frames", modes.frames,
                   "frames to run (headless default 600; in a window, stop after N)")
        ->check(CLI::NonNegativeNumber);
    cli.add_flag("--check", check, "load and validate every asset, print problems, exit non-zero on any");
    cli.add_flag("--no-script-check", noScriptCheck,
                 "with --check: the assets alone, not the solution scripts (what --watch runs)");
    cli.add_flag("--field-reference", fieldReference,
                 "print the reference of every authored field (Markdown) and exit");
    cli.add_flag("--watch", modes.watch,
                 "reload the room when a file under the assets folder is saved; problems on screen");
    cli.add_option("--dump", options.dumpPath, "write a JSON snapshot of the scene at exit");
    cli.add_option("--replay", modes.replay, "feed recorded pointer input (works with --headless)");
    cli.add_option("--record", modes.record, "record the pointer input of a play session");
    cli.add_option("--solve", modes.solve, "play a level's solution script through the input path");
    cli.add_option("--screenshot", screenshot, "write a PNG of frame --at-frame and exit");
    cli.add_option("--at-frame", atFrame, "frame of the screenshot (from 1)");
    // The option itself is kept, here and for --level, because the parsed value cannot show
    // whether it was typed: 0 is also a valid level.
    auto* seedOpt = cli.add_option("--seed", options.seed, "seed of the random generator");
    cli.add_option("--data-dir", options.dataDir, "folder for settings, analytics and the log");
    auto* levelOpt = cli.add_option("--level", level, "start at this saved level index (-1 = tutorial)");
    cli.add_option("--assets", options.assetsDir, "folder of the authored assets");
    cli.add_option("--width", width, "window (or headless screen) width in pixels")
        ->check(CLI::NonNegativeNumber);
    cli.add_option("--height", height, "window (or headless screen) height in pixels")
        ->check(CLI::NonNegativeNumber);
    cli.add_flag("--gles", gles, "ask for an OpenGL ES 3.0 context");
    cli.add_option("--render-scale", options.renderScale,
                   "draw the 3D scene at this fraction of the screen (0.1 to 1; the UI stays sharp)")
        ->check(CLI::Range(0.1f, 1.f));
    // On bad input or --help this macro returns from main with CLI11's own exit status.
    CLI11_PARSE(cli, argc, argv);
    if (fieldReference) {
        std::cout << app::FieldReferenceMarkdown();
        return 0;
    }
    if (*levelOpt) {
        options.level = level;
        modes.given.level = true;
    }
    // The parser has already stored the seed in options; this copy marks it as given, so that it
    // can override a script's own.
    if (*seedOpt) modes.given.seed = options.seed;
    if (!modes.replay.empty() && !modes.solve.empty()) {
        std::cerr << "lootloop: --replay and --solve cannot be used together\n";
        return 2;
    }
    if (const std::string error = ArgumentError(headless, check, modes, screenshot, atFrame);
        !error.empty()) {
        std::cerr << "lootloop: " << error << "\n";
        return 1;
    }
    // The catalogue plays an index below the tutorial's as the first level: log and save that.
    if (options.level && *options.level < game::LevelsBank::kTutorialIndex) {
        // For example, --level -3 becomes 0, while -1 still starts the tutorial.
        engine::Log::Warning("--level " + std::to_string(*options.level) + " is below -1; playing level 0");
        options.level = 0;
    }

    if (check) return RunCheck(options.assetsDir, !noScriptCheck);
    options.watch = modes.watch;

    app::SessionPlan plan;
    std::string error;
    if (!modes.replay.empty()) plan.source = app::LoadReplaySource(modes.replay, error);
    if (!modes.solve.empty()) plan.source = app::LoadSolveSource(modes.solve, modes.given, error);
    // No source is normal when neither option was given; otherwise it means that loading failed
    // and error holds the reason.
    if ((!modes.replay.empty() || !modes.solve.empty()) && !plan.source) {
        std::cerr << "lootloop: " << error << "\n";
        return 1;
    }
    // Copied only now, after the level has been corrected and watch set; later changes to options
    // would not reach the driver.
    plan.options = options;
    plan.recordPath = modes.record;
    plan.frames = modes.frames;
#ifdef __EMSCRIPTEN__
    // The page runs the frames after main returns: the driver stays.
    static app::SessionDriver driver(std::move(plan));
#else
    // The plan is moved from here, so the code below reads modes and the local variables instead.
    app::SessionDriver driver(std::move(plan));
#endif
    if (headless) {
        // The screen a headless run converts the pointer on: the one asked for, as a window of
        // that size would, so that a script plays the same with and without a window.
        if (width > 0 || height > 0) {
            // One size alone is refused: --width 1280 leaves the height at 0. With neither given,
            // the screen size is left as it is.
            if (width <= 0 || height <= 0) {
                std::cerr << "lootloop: --width and --height go together for a headless run\n";
                return 2;
            }
            engine::GraphicsContext::Set(false, false, width, height, 1.f);
            // The input gets the same size and a scale of 1, where a windowed run passes the
            // window's drawable size and DPI scale.
            engine::Input::SetScreenSize(width, height, 1.f);
        }
#ifdef __EMSCRIPTEN__
        const int result = driver.RunHeadless();
        app::WebRunEnded(result);
        return result;
#else
        return driver.RunHeadless();
#endif
    }

    app::WindowRunOptions run;
    run.window.width = width;
    run.window.height = height;
    run.window.gles = gles;
#ifdef __EMSCRIPTEN__
    run.window.gles = true;  // WebGL 2 is OpenGL ES 3.0
#endif
    run.screenshotPath = screenshot;
    // ArgumentError refuses a frame below 1 only when a screenshot is asked for, so --at-frame 0
    // on its own can still arrive here and becomes 1.
    run.screenshotFrame = atFrame > 0 ? atFrame : 1;
    run.maxFrames = modes.frames;
    // RunWindowed fills in the frame timing itself, from the plan and the screenshot path. In the
    // browser it returns once the first frame is scheduled, not when the run ends.
    return driver.RunWindowed(run);
}
