#pragma once
// One run of the game without its window: settings, assets, the main scene and the frame
// loop. The window loop and the headless loop both drive a GameSession.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include "engine/core/Scene.h"

namespace app {

struct GameOptions {
    std::string assetsDir;       // holds data/, templates/, levels/, scenes/
    std::string dataDir;         // settings and analytics; empty = the platform default
    std::string scene = "game";  // scene file name
    uint32_t seed = 1;
    std::optional<int> level;       // start at this saved level index
    std::string dumpPath;           // JSON snapshot of the scene at exit
    float fixedDelta = 1.f / 60.f;  // headless and replay frame time
    float renderScale = 1.f;        // the 3D scene's render scale at the start (0.1 to 1)
    bool quiet = false;
    // --watch: broken assets at the start leave an empty scene (startError) instead of no session.
    bool watch = false;
};

class GameSession {
public:
    // Null (with `error` set) when the settings or the main scene cannot be loaded.
    static std::unique_ptr<GameSession> Create(const GameOptions& options, std::string& error);
    ~GameSession();

    engine::Scene& scene() { return *scene_; }
    const GameOptions& options() const { return options_; }
    // Called at the start of every frame, before the scene steps (scripted input hooks here).
    std::function<void(int64_t frame)> beforeFrame;
    // One frame of `delta` seconds; false once the game asked to quit.
    bool Frame(float delta);
    int64_t frames() const { return frames_; }
    // A fresh read of every asset and a new main scene (the saved level plays again); false
    // (with `error`) when they cannot be loaded, leaving an empty scene.
    bool ReloadAssets(std::string& error);
    // --watch: why the assets could not be loaded at the start (empty when they were).
    const std::string& startError() const { return startError_; }
    // Quit callbacks, then the dump if one was asked for; true when all went well.
    bool Shutdown();

private:
    GameSession() = default;
    bool LoadMainScene(std::string& error);

    GameOptions options_;
    std::unique_ptr<engine::Scene> scene_;
    int64_t frames_ = 0;
    bool shutDown_ = false;
    std::string startError_;
};

// The assets folder: LL_ASSETS_DIR if set, else next to the sources the binary was built from.
std::string DefaultAssetsDir();

}  // namespace app
