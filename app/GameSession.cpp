/*
 * Sets up the engine's global state, owns the main scene and steps it. Create applies the options
 * in a fixed order and then loads the scene; Frame steps it and swaps in a new one on request;
 * Shutdown runs the quit callbacks and writes the dump. The assets, settings, random state and
 * time are process-wide, so a new session resets or reseeds them for the whole program.
 */
#include "app/GameSession.h"

#include <cstdlib>
#include <filesystem>
#include "engine/assets/Assets.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/assets/SceneDump.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Graphics.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/platform/AppLifecycle.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Prefs.h"

namespace app {

std::string DefaultAssetsDir() {
    // A variable that is set but empty counts as unset.
    if (const char* e = std::getenv("LL_ASSETS_DIR"); e && *e) return e;
    return LL_DEFAULT_ASSETS_DIR;
}

std::unique_ptr<GameSession> GameSession::Create(const GameOptions& options, std::string& error) {
    std::unique_ptr<GameSession> s(new GameSession());
    s->options_ = options;
    engine::Log::SetQuiet(options.quiet);
    if (!options.dataDir.empty() && !engine::Platform::SetDataDir(options.dataDir)) {
        error = "cannot use data directory " + options.dataDir;
        return nullptr;
    }
    engine::Platform::SetDataDir(engine::Platform::DataDir());
    // Added once the data folder is settled, so that the log lands in the chosen one.
    engine::Log::AddFileSink(engine::Platform::DataDir() + "/lootloop.log");
    engine::Random::InitState(options.seed);
    engine::Time::Reset();
    engine::Platform::ResetRequests();
    engine::AppLifecycle::Reset();
    engine::ScalableBufferManager::ResizeBuffers(options.renderScale, options.renderScale);
    if (std::string prefsError; !engine::Prefs::Load(&prefsError)) {
        error = prefsError;
        return nullptr;
    }
    // Written after Load, so the option wins over the saved level.
    if (options.level) engine::Prefs::SetInt("CurrentLevelID", *options.level);
    if (!s->LoadMainScene(error)) {
        if (!options.watch) return nullptr;
        // The designer mends the files while the game waits.
        s->startError_ = error;
        // The failed load may have left no scene or a half-filled one; scene() dereferences the
        // pointer, so an empty scene takes its place.
        s->scene_ = std::make_unique<engine::Scene>();
        error.clear();
    }
    return s;
}

bool GameSession::LoadMainScene(std::string& error) {
    engine::Assets& assets = engine::Assets::Get();
    // A scene reload with the same folder skips SetRoot; ReloadAssets calls it regardless, to have
    // the files read afresh.
    if (assets.root() != options_.assetsDir) assets.SetRoot(options_.assetsDir);
    assets.ClearProblems();
    if (!assets.LoadDataAssets()) {
        error = "the data assets have problems:";
        for (auto& p : assets.problems()) error += "\n  " + p;
        return false;
    }
    // Reset first, so that the old scene is gone before the new one is built; assignment alone
    // would have both alive for a moment.
    scene_.reset();
    scene_ = std::make_unique<engine::Scene>();
    // Input is read first in every frame, whatever the scene holds.
    scene_->GetSystem<engine::InputSystem>();
    scene_->GetSystem<engine::AnimationSystem>();
    if (!assets.LoadScene(*scene_, options_.scene)) {
        error = "the scene \"" + options_.scene + "\" cannot be loaded:";
        for (auto& p : assets.problems()) error += "\n  " + p;
        return false;
    }
    return true;
}

bool GameSession::ReloadAssets(std::string& error) {
    // The old scene goes first: its objects point into the assets about to be read again.
    scene_.reset();
    engine::Assets::Get().SetRoot(options_.assetsDir);
    if (LoadMainScene(error)) return true;
    scene_ = std::make_unique<engine::Scene>();
    return false;
}

GameSession::~GameSession() {
    if (!shutDown_) Shutdown();
}

bool GameSession::Frame(float delta) {
    if (beforeFrame) beforeFrame(frames_);
    scene_->Step(delta);
    ++frames_;
    // Handled after Step, so the scene is not destroyed while it is still running its own frame.
    if (engine::Platform::TakeSceneReloadRequest()) {
        std::string error;
        if (!LoadMainScene(error)) {
            engine::Log::Error(error);
            return false;
        }
    }
    return !engine::Platform::quitRequested();
}

bool GameSession::Shutdown() {
    if (shutDown_) return true;
    shutDown_ = true;
    bool ok = true;
    // There is no scene when Create failed before loading one; the destructor still comes through
    // here.
    if (scene_) {
        scene_->SendApplicationQuit();
        engine::AppLifecycle::Quit();
        // The dump comes after the quit callbacks, so it shows what they left, and before the
        // scene is released.
        if (!options_.dumpPath.empty() &&
            !engine::WriteDump(*scene_, options_.dumpPath, {{"frames", frames_}})) {
            engine::Log::Error("cannot write the dump to " + options_.dumpPath);
            ok = false;
        }
        scene_.reset();
    }
    return ok;
}

}  // namespace app
