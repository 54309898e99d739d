#pragma once
// The one driver of a game session, for the window and without it. Where the input comes
// from beyond the player's own hands is an InputSource (a replay, a solution script); the
// driver's two loops (windowed, headless) treat every source alike, so recording, dumps,
// screenshots and the closing log line work the same whatever feeds the game.
#include <memory>
#include <optional>
#include <string>
#include "app/GameSession.h"
#include "app/Solve.h"
#include "app/WindowRun.h"

namespace app {

class ReplayRecorder;
class AssetWatcher;

class InputSource {
public:
    virtual ~InputSource() = default;
    // What the source fixes before the session exists (seed, level, scene); false (with
    // `error`) when it cannot (a script whose room the catalogue does not hold).
    virtual bool Configure(GameOptions&, std::string& /*error*/) const { return true; }
    // Without a window nothing sizes the screen: the source may (a replay's recorded size).
    virtual void UseHeadlessScreen() const {}
    // Hooks the source into the session's frames (it feeds the input path from then on).
    virtual void Attach(GameSession& session) = 0;
    // The frame time of the next frame; `fallback` where the source keeps none of its own.
    virtual float NextDelta(float fallback) const { return fallback; }
    // Everything played: the run ends (unless a frame limit keeps it going).
    virtual bool finished() const = 0;
    // Set once the source went wrong: the run ends with this message.
    virtual std::optional<std::string> failure() const = 0;
    // After the last frame: the source's last checks; the reason when the run failed.
    // `frames` is what the session ran, `quit` whether the game asked to quit, and
    // `mustHaveEnded` whether a source that has not played everything fails the run
    // (headless: yes; in a window the person watching ends the run).
    virtual std::optional<std::string> Finish(int64_t frames, bool quit, bool mustHaveEnded) = 0;
    // What the closing log line calls the run ("replay", "solution script ...").
    virtual std::string Describe() const = 0;
};

// --replay FILE and --solve FILE; null (with `error`) when the file cannot be read.
std::unique_ptr<InputSource> LoadReplaySource(const std::string& path, std::string& error);
std::unique_ptr<InputSource> LoadSolveSource(const std::string& path, const SolveOverrides& given,
                                             std::string& error);

struct SessionPlan {
    GameOptions options;
    std::unique_ptr<InputSource> source;  // null: the player's own input (or none, headless)
    std::string recordPath;               // --record
    int frames = -1;                      // --frames; -1: none given
};

class SessionDriver {
public:
    explicit SessionDriver(SessionPlan plan);
    ~SessionDriver();

    // Both return the process's exit code; problems are printed as one line each to stderr.
    int RunHeadless();
    int RunWindowed(WindowRunOptions run);

private:
    // The session, with the source and the recorder attached.
    bool Start(std::string& error);
    // One frame of `delta` seconds (or the source's own); false once the run should end.
    bool Step(float delta);
    // The source's and the recorder's last words, the dump; false when the run failed.
    bool Stop();

    SessionPlan plan_;
    std::unique_ptr<GameSession> session_;
    std::unique_ptr<ReplayRecorder> recorder_;
    std::unique_ptr<AssetWatcher> watcher_;  // --watch
    bool quit_ = false;
    bool stopOnSourceEnd_ = true;
    bool sourceMustEnd_ = true;
};

}  // namespace app
