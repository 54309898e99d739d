#pragma once
// Replays: the pointer input of a session, frame by frame, so that a run can be played again
// exactly (same seed, same level, same screen, same frame times, same input).
//
// A replay file is JSON lines. The first line is the header, every further line one frame:
//   {"lootloopReplay": 1, "seed": 1, "level": 2, "scene": "game", "screen": [1080, 1920]}
//   {"dt": 0.016666668, "pointer": {"pos": [540, 960], "pressed": true, "held": true, "released": false},
//    "input": {"touches": [{"id": 0, "phase": "Began", "pos": [540, 960], "delta": [0, 0]}], "mouse": [540,
//    960]}}
// "input" is the whole latched input frame (touches, mouse, keys, wheel); "pointer" repeats
// what the game read from it and is checked on playback, so a replay that no longer plays the
// same is reported instead of silently drifting. Each line is flushed when written, so a
// session that dies keeps everything it played; a cut-off last line is dropped on loading.
#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include "app/GameSession.h"
#include "engine/input/Input.h"

namespace app {

// Ranges of the header's integers (never cut to fit).
constexpr int kMinLevel = -1, kMaxLevel = 100000;
constexpr int kMaxScreen = 16384;

struct ReplayHeader {
    uint32_t seed = 1;
    std::optional<int> level;  // saved level index at the start; absent = whatever the settings held
    std::string scene = "game";
    int screenWidth = 1080;  // drawable pixels the positions were recorded in
    int screenHeight = 1920;
};

// What the game read of the pointer in one frame (button 0 and its position).
struct PointerState {
    engine::Vec2 position{0.f};
    bool pressed = false, held = false, released = false;
    bool operator==(const PointerState&) const = default;
    static PointerState Current();
};

struct ReplayFrame {
    float delta = 1.f / 60.f;  // unscaled seconds of the frame
    engine::InputFrame input;
    PointerState pointer;
};

struct Replay {
    ReplayHeader header;
    std::vector<ReplayFrame> frames;

    // Null (with `error` naming the file and line) when the file cannot be read: not a
    // regular file, larger than kMaxReplayBytes, or a line that is not a header or frame.
    static std::optional<Replay> Load(const std::string& path, std::string& error);
    // The same from the file's text; `path` names it in messages.
    static std::optional<Replay> Parse(const std::string& text, const std::string& path, std::string& error);
    // An hour of play is about 40 MB of frames.
    static constexpr size_t kMaxReplayBytes = 256u << 20;
    bool Save(const std::string& path, std::string& error) const;
};

// Writes a session's input as it is played.
class ReplayRecorder {
public:
    // The header's seed, level and screen come from the session: its options, the saved level
    // index at this moment and the drawable size. Null (with `error`) when the file cannot be made.
    static std::unique_ptr<ReplayRecorder> Start(GameSession& session, const std::string& path,
                                                 std::string& error);
    ~ReplayRecorder();

    // Every frame's latched input is written once the frame has run (the session's beforeFrame
    // hook writes the previous frame; Finish writes the last one). Call Finish before Shutdown.
    bool Finish();
    int64_t framesWritten() const { return written_; }

private:
    ReplayRecorder() = default;
    void WriteLatched();

    std::ofstream out_;
    std::string path_;
    int64_t written_ = 0;
    bool pending_ = false;  // a frame has run and is not written yet
    bool failed_ = false;
    bool finished_ = false;
};

// Plays a replay into a session through the same input path as the window's events.
class ReplayPlayer {
public:
    explicit ReplayPlayer(Replay replay) : replay_(std::move(replay)) {}

    // Seed, level and scene of the recording (call before GameSession::Create).
    void ApplyTo(GameOptions& options) const;
    // Headless runs: the camera and the input see the recorded screen size.
    void UseRecordedScreen() const;
    // From now on frame N of the session gets frame N of the replay; SDL input is ignored.
    // Positions are scaled when the drawable size differs from the recorded one.
    void Attach(GameSession& session);

    bool finished() const { return next_ >= replay_.frames.size(); }
    // Frame time of the next frame to play (what the caller passes to GameSession::Frame).
    float NextDelta() const;
    size_t frameCount() const { return replay_.frames.size(); }
    // Each fed frame is checked when the next one is fed; this checks the last one.
    void CheckLastFrame() { CheckPlayed(); }
    // The first frame whose pointer, as the game read it, differs from the recording.
    const std::optional<std::string>& mismatch() const { return mismatch_; }

private:
    void Feed();
    void CheckPlayed();

    Replay replay_;
    size_t next_ = 0;
    size_t checked_ = 0;  // frames compared with the recording
    engine::Vec2 scale_{1.f};
    std::optional<std::string> mismatch_;
};

}  // namespace app
