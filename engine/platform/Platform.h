#pragma once
// Where the game keeps its files, and app-level requests (quit, frame rate, scene reload).
#include <string>

namespace engine {

class Platform {
public:
    // Settings and analytics live here. Default: $XDG_DATA_HOME/lootloop or ~/.local/share/lootloop.
    static const std::string& DataDir();
    // Creates the folder if needed; false (with a logged error) when it cannot be made.
    static bool SetDataDir(const std::string& dir);

    static int targetFrameRate;  // -1 = platform default (vsync)
    static void Quit() { quitRequested_ = true; }
    static bool quitRequested() { return quitRequested_; }
    // The main loop reloads the main scene at the end of the frame when asked.
    static void RequestSceneReload() { reloadRequested_ = true; }
    static bool TakeSceneReloadRequest() {
        const bool r = reloadRequested_;
        reloadRequested_ = false;
        return r;
    }
    static void ResetRequests() { quitRequested_ = reloadRequested_ = false; }

private:
    static inline bool quitRequested_ = false;
    static inline bool reloadRequested_ = false;
};

}  // namespace engine
