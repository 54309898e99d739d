#pragma once
// `lootloop --watch`: the level designer's loop. The assets folder is polled a few times a
// second; after a save the whole folder is checked in a child process (`--check
// --no-script-check`, so a broken file can never take the running game down), and only a clean
// folder is reloaded: the scene is rebuilt on fresh assets and plays the saved room again. The
// problems of a broken folder go to the log and on screen, and the game plays on until the
// next save mends them.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>
#include "engine/core/Component.h"

namespace app {

class GameSession;

// Files under a folder, with their size and time of last change.
class FolderSnapshot {
public:
    explicit FolderSnapshot(std::string root);
    // The files added, removed or changed since the last call (sorted); the first call sees none.
    std::vector<std::string> Changes();
    // The latest time of change among `files` still there (the save that is being answered).
    std::filesystem::file_time_type LatestChange(const std::vector<std::string>& files) const;

private:
    struct Stamp {
        std::filesystem::file_time_type time;
        uintmax_t size = 0;
        bool operator!=(const Stamp& o) const { return time != o.time || size != o.size; }
    };
    std::map<std::string, Stamp> Scan() const;

    std::string root_;
    std::map<std::string, Stamp> seen_;
};

// What `lootloop --check --no-script-check --assets DIR` said, run as a child process.
struct CheckResult {
    bool ran = false;                   // false: the child could not be started (see problems)
    std::vector<std::string> problems;  // one line each; empty when the folder is valid
};
CheckResult CheckInChildProcess(const std::string& assetsDir);

// The problems of the last save, drawn over the game (the Dear ImGui overlay of the window) and
// kept in --dump.
class WatchProblemsOverlay : public engine::Component {
public:
    std::vector<std::string> problems;
    void OnGUI() override;
};

class AssetWatcher {
public:
    explicit AssetWatcher(std::string assetsDir);
    // Once per frame, before it runs: polls the folder (at most every kPollSeconds of real time)
    // and reloads or reports. `frame` is the session's frame count.
    void BeforeFrame(GameSession& session);

    static constexpr float kPollSeconds = 0.2f;

private:
    void Answer(GameSession& session, const std::vector<std::string>& changed);

    std::string assetsDir_;
    FolderSnapshot snapshot_;
    std::chrono::steady_clock::time_point lastPoll_{};
    int64_t lastPollFrame_ = 0;
};

// Shows `problems` on the session's scene (an empty list takes the overlay away).
void ShowWatchProblems(GameSession& session, const std::vector<std::string>& problems);

}  // namespace app
