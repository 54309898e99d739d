/*
 * Runs one game session from creation to shutdown and turns the outcome into an exit code. Two
 * adapters put a recorded replay and a solution script behind the InputSource interface, so the
 * headless loop never asks which one feeds the game. The order is Configure, Start, repeated Step,
 * then Stop: Configure edits the options the session is created from, while Attach needs the
 * created session to hook into. Stop collects the verdicts of source, recorder and session instead
 * of returning at the first bad one.
 */
#include "app/SessionDriver.h"

#include <iostream>
#include <sstream>
#include "app/AssetWatch.h"
#include "app/Replay.h"
#include "app/Solve.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"

namespace app {

namespace {

// Headless runs with nothing to play stop after this many frames unless --frames says otherwise.
constexpr int kDefaultHeadlessFrames = 600;

// A replay reports no failure while it runs. A frame that differs from the recording is held back
// until Finish, so the remaining frames still play.
class ReplaySource : public InputSource {
public:
    ReplaySource(Replay replay, std::string path) : player_(std::move(replay)), path_(std::move(path)) {}

    bool Configure(GameOptions& options, std::string&) const override {
        player_.ApplyTo(options);
        return true;
    }
    void UseHeadlessScreen() const override { player_.UseRecordedScreen(); }
    void Attach(GameSession& session) override { player_.Attach(session); }
    // Recorded frame times win over the caller's. Once the recording is used up the caller's value
    // takes over, so NextDelta is not asked for a frame beyond the last.
    float NextDelta(float fallback) const override {
        return player_.finished() ? fallback : player_.NextDelta();
    }
    bool finished() const override { return player_.finished(); }
    std::optional<std::string> failure() const override { return std::nullopt; }
    std::optional<std::string> Finish(int64_t, bool, bool) override {
        // Has to come before the mismatch test, or a difference in the very last frame would go
        // unreported.
        player_.CheckLastFrame();
        if (!player_.mismatch()) return std::nullopt;
        return "replay " + path_ + " went differently: " + *player_.mismatch();
    }
    std::string Describe() const override { return "replay " + path_; }

private:
    ReplayPlayer player_;
    std::string path_;
};

// The script lives in script_ until Attach moves it into the runner. Configure reads *script_, so
// it must be called before Attach.
class SolveSource : public InputSource {
public:
    SolveSource(SolveScript script, std::string path, SolveOverrides given)
        : script_(std::move(script)), path_(std::move(path)), given_(given) {}

    bool Configure(GameOptions& options, std::string& error) const override {
        return ApplySolveOptions(*script_, options, given_, error);
    }
    void Attach(GameSession& session) override {
        // The runner works on a reference to this world and already counts events in its
        // constructor, so the world is made first. It is also declared before runner_, which makes
        // it the later of the two to be destroyed.
        world_ = MakeSceneSolveWorld();
        runner_ = std::make_unique<SolveRunner>(std::move(*script_), *world_, session.options().fixedDelta);
        script_.reset();
        runner_->Attach(session);
    }
    bool finished() const override { return runner_ && runner_->done(); }
    std::optional<std::string> failure() const override {
        if (runner_ && runner_->failed()) return runner_->error();
        return std::nullopt;
    }
    std::optional<std::string> Finish(int64_t frames, bool quit, bool mustHaveEnded) override {
        // A failure is the more precise reason, so it is reported ahead of the general message
        // about a script that had not ended.
        if (std::optional<std::string> f = failure()) return f;
        if (finished() || !mustHaveEnded) return std::nullopt;
        return path_ + ": the script had not ended after " + std::to_string(frames) + " frames" +
               (quit ? " (the game quit)" : "");
    }
    std::string Describe() const override { return "solution script " + path_; }

private:
    std::optional<SolveScript> script_;
    std::unique_ptr<SolveWorld> world_;
    std::unique_ptr<SolveRunner> runner_;
    std::string path_;
    SolveOverrides given_;
};

void PrintProblem(const std::string& message) {
    std::cerr << "lootloop: " << message << "\n";
}

}  // namespace

std::unique_ptr<InputSource> LoadReplaySource(const std::string& path, std::string& error) {
    auto replay = Replay::Load(path, error);
    if (!replay) return nullptr;
    return std::make_unique<ReplaySource>(std::move(*replay), path);
}

std::unique_ptr<InputSource> LoadSolveSource(const std::string& path, const SolveOverrides& given,
                                             std::string& error) {
    auto script = SolveScript::Load(path, error);
    if (!script) return nullptr;
    return std::make_unique<SolveSource>(std::move(*script), path, given);
}

// ---- The session's life: start, frames, stop ----

SessionDriver::SessionDriver(SessionPlan plan) : plan_(std::move(plan)) {}
SessionDriver::~SessionDriver() = default;

bool SessionDriver::Start(std::string& error) {
    session_ = GameSession::Create(plan_.options, error);
    if (!session_) return false;
    if (plan_.options.watch) {
        watcher_ = std::make_unique<AssetWatcher>(plan_.options.assetsDir);
        if (!session_->startError().empty()) {
            engine::Log::Error("watch: " + session_->startError());
            // Indented lines of the start error are the single problems. A heading followed by "
            // a" and "  b" yields {"a", "b"}; with no indented line the whole text is shown as one
            // problem.
            std::vector<std::string> lines;
            std::istringstream in(session_->startError());
            for (std::string line; std::getline(in, line);)
                if (line.rfind("  ", 0) == 0) lines.push_back(line.substr(2));
            ShowWatchProblems(*session_,
                              lines.empty() ? std::vector<std::string>{session_->startError()} : lines);
        }
    }
    if (plan_.source) plan_.source->Attach(*session_);
    if (!plan_.recordPath.empty() && !(recorder_ = ReplayRecorder::Start(*session_, plan_.recordPath, error)))
        return false;
    return true;
}

bool SessionDriver::Step(float delta) {
    InputSource* source = plan_.source.get();
    if (watcher_) watcher_->BeforeFrame(*session_);
    // Remembered so that Stop can tell the source that the game itself ended the run.
    if (!session_->Frame(source ? source->NextDelta(delta) : delta)) {
        quit_ = true;
        return false;
    }
    // Asked after the frame, because a source does its work inside the frame through the hook it
    // attached.
    if (source && source->failure()) return false;
    // A source ends the run once it has played everything, unless a frame limit or a
    // screenshot keeps it going.
    return !(source && source->finished() && stopOnSourceEnd_);
}

bool SessionDriver::Stop() {
    bool ok = true;
    const int64_t frames = session_ ? session_->frames() : 0;
    if (plan_.source && session_) {
        if (std::optional<std::string> problem = plan_.source->Finish(frames, quit_, sourceMustEnd_)) {
            PrintProblem(*problem);
            ok = false;
        }
    }
    engine::Log::Info((plan_.source ? plan_.source->Describe() : std::string("run")) + " ended after " +
                      std::to_string(frames) + " frames");
    // Finish stands left of the && so that it runs even when ok is already false. Shutdown below
    // is placed the same way.
    if (recorder_) ok = recorder_->Finish() && ok;
    ok = (session_ ? session_->Shutdown() : true) && ok;
    session_.reset();
    engine::Input::SetScriptedOnly(false);
    return ok;
}

// ---- The two loops ----

int SessionDriver::RunHeadless() {
    InputSource* source = plan_.source.get();
    std::string error;
    if (source) {
        if (!source->Configure(plan_.options, error)) {
            PrintProblem(error);
            return 1;
        }
        source->UseHeadlessScreen();
    }
    if (!Start(error)) {
        PrintProblem(error);
        return 1;
    }
    // An explicit frame count wins, 0 included, which runs no frame at all. Without one a source
    // plays until it ends, and a run without a source gets 600 frames. With a source the count is
    // an upper bound, since the loop also stops when the source is finished.
    const int limit = plan_.frames >= 0 ? plan_.frames : source ? -1 : kDefaultHeadlessFrames;
    stopOnSourceEnd_ = true;
    sourceMustEnd_ = true;
    const float delta = plan_.options.fixedDelta;
    // The source is asked before every frame: a script may be done (or broken) at once.
    while ((limit < 0 || session_->frames() < limit) &&
           !(source && (source->finished() || source->failure())))
        if (!Step(delta)) break;
    return Stop() ? 0 : 1;
}

}  // namespace app
