/*
 * Stores a run as lines of JSON, one header and then one line per frame, and plays it back through
 * the scripted input. Recorder and player both hook into the session's beforeFrame, running
 * whatever hook was there first. Both look back at that point: the input still holds the frame
 * just played, so the recorder writes it and the player compares its pointer with the recorded one
 * before feeding the next. Positions are stored in the recorded screen's pixels and scaled to the
 * current screen on playback.
 */
#include "app/Replay.h"

#include <algorithm>
#include <iostream>
#include "engine/core/JsonInput.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Prefs.h"
#include "engine/render/GraphicsContext.h"

namespace app {

using engine::Input;
using engine::InputFrame;
using engine::Vec2;
using json = nlohmann::json;

namespace {

// Written into the header and the one version ReadHeader accepts.
constexpr int kFormatVersion = 1;
// The same key that GameSession::Create sets from the level option; the two must stay equal.
constexpr const char* kLevelKey = "CurrentLevelID";

json Vec2Json(Vec2 v) {
    return json::array({v.x, v.y});
}

// The numbers are tested as doubles before they are narrowed, and out is left alone on failure.
bool ReadVec2(const json& j, Vec2& out) {
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number() ||
        !engine::FitsFloat(j[0].get<double>()) || !engine::FitsFloat(j[1].get<double>()))
        return false;
    out = {j[0].get<float>(), j[1].get<float>()};
    return true;
}

json HeaderJson(const ReplayHeader& h) {
    json j = {{"lootloopReplay", kFormatVersion},
              {"seed", h.seed},
              {"scene", h.scene},
              {"screen", {h.screenWidth, h.screenHeight}}};
    // A missing level stays out of the header, and ReadHeader then leaves the field unset.
    if (h.level) j["level"] = *h.level;
    return j;
}

// An integer of `j` from lo to hi, never cut to fit.
bool IntIn(const json& j, int64_t lo, int64_t hi) {
    // Unsigned values are compared as unsigned: 18446744073709551615 read as int64_t would turn
    // into -1 and could pass a negative lo. hi must not be negative, as it is cast here. A number
    // with a fraction part, even 3.0, is not an integer and fails.
    if (j.is_number_unsigned())
        return j.get<uint64_t>() <= static_cast<uint64_t>(hi) &&
               (lo <= 0 || j.get<uint64_t>() >= static_cast<uint64_t>(lo));
    return j.is_number_integer() && j.get<int64_t>() >= lo && j.get<int64_t>() <= hi;
}

// The first key of `j` not in `known`, if any.
std::optional<std::string> UnknownKey(const json& j, std::initializer_list<const char*> known) {
    // j must be an object, since key() throws for other values; the callers test that first.
    for (auto it = j.begin(); it != j.end(); ++it)
        if (std::none_of(known.begin(), known.end(), [&](const char* k) { return it.key() == k; }))
            return it.key();
    return std::nullopt;
}

bool ReadHeader(const json& j, ReplayHeader& h, std::string& error) {
    if (!j.is_object() || !j.contains("lootloopReplay")) {
        error = "not a replay (the first line must hold \"lootloopReplay\")";
        return false;
    }
    // The version is tested before the keys, so a file of another format is reported as such and
    // not as having an unknown key.
    if (!IntIn(j["lootloopReplay"], kFormatVersion, kFormatVersion)) {
        error = "lootloopReplay: unsupported format version " + engine::ShortDump(j["lootloopReplay"]);
        return false;
    }
    if (auto k = UnknownKey(j, {"lootloopReplay", "seed", "level", "scene", "screen"})) {
        error = *k + ": unknown key of the header (lootloopReplay, seed, level, scene, screen)";
        return false;
    }
    // The remaining keys are optional, and an absent one keeps the default of ReplayHeader. The
    // contains test has to come first, because [] on a const object needs the key to exist.
    if (j.contains("seed")) {
        if (!IntIn(j["seed"], 0, UINT32_MAX)) {
            error = "seed: expected an integer from 0 to " + std::to_string(UINT32_MAX) + ", got " +
                    engine::ShortDump(j["seed"]);
            return false;
        }
        h.seed = static_cast<uint32_t>(j["seed"].get<uint64_t>());
    }
    // A null level means the same as none.
    if (j.contains("level") && !j["level"].is_null()) {
        if (!IntIn(j["level"], kMinLevel, kMaxLevel)) {
            error = "level: expected a saved level index from " + std::to_string(kMinLevel) + " to " +
                    std::to_string(kMaxLevel) + ", got " + engine::ShortDump(j["level"]);
            return false;
        }
        h.level = static_cast<int>(j["level"].get<int64_t>());
    }
    if (j.contains("scene")) {
        if (!j["scene"].is_string()) {
            error = "scene: expected a scene name";
            return false;
        }
        h.scene = j["scene"].get<std::string>();
    }
    if (j.contains("screen")) {
        const json& s = j["screen"];
        // The lower bound of 1 matters later: Attach divides by both sizes.
        if (!s.is_array() || s.size() != 2 || !IntIn(s[0], 1, kMaxScreen) || !IntIn(s[1], 1, kMaxScreen)) {
            error = "screen: expected [width, height] in pixels, each from 1 to " +
                    std::to_string(kMaxScreen) + ", got " + engine::ShortDump(s);
            return false;
        }
        h.screenWidth = static_cast<int>(s[0].get<int64_t>());
        h.screenHeight = static_cast<int>(s[1].get<int64_t>());
    }
    return true;
}

json PointerJson(const PointerState& p) {
    return {
        {"pos", Vec2Json(p.position)}, {"pressed", p.pressed}, {"held", p.held}, {"released", p.released}};
}

bool ReadPointer(const json& j, PointerState& p, std::string& error) {
    if (!j.is_object() || !j.contains("pos") || !ReadVec2(j["pos"], p.position)) {
        error = "pointer: expected {\"pos\": [x, y], \"pressed\", \"held\", \"released\"}";
        return false;
    }
    if (auto k = UnknownKey(j, {"pos", "pressed", "held", "released"})) {
        error = "pointer." + *k + ": unknown key (pos, pressed, held, released)";
        return false;
    }
    for (auto [name, flag] :
         {std::pair{"pressed", &p.pressed}, {"held", &p.held}, {"released", &p.released}}) {
        // An absent flag keeps its default value.
        if (!j.contains(name)) continue;
        if (!j[name].is_boolean()) {
            error = std::string("pointer.") + name + ": expected true or false";
            return false;
        }
        *flag = j[name].get<bool>();
    }
    return true;
}

json FrameJson(const ReplayFrame& f) {
    return {{"dt", f.delta}, {"pointer", PointerJson(f.pointer)}, {"input", f.input.ToJson()}};
}

bool ReadFrame(const json& j, ReplayFrame& f, std::string& error) {
    if (!j.is_object()) {
        error = "a frame is an object";
        return false;
    }
    if (auto k = UnknownKey(j, {"dt", "pointer", "input"})) {
        error = *k + ": unknown key of a frame (dt, pointer, input)";
        return false;
    }
    // Written as a negated comparison so that NaN would be refused too. Both 0 and 10 are
    // accepted, 10.5 is not.
    if (!j.contains("dt") || !j["dt"].is_number() || !(j["dt"].get<float>() >= 0.f) ||
        j["dt"].get<float>() > 10.f) {
        error = "dt: expected the frame time in seconds (0 to 10)";
        return false;
    }
    f.delta = j["dt"].get<float>();
    if (!j.contains("input")) {
        error = "input: missing";
        return false;
    }
    std::string inputError;
    if (!InputFrame::FromJson(j["input"], f.input, inputError)) {
        error = "input: " + inputError;
        return false;
    }
    // The pointer may be left out of a frame; dt and input may not.
    if (j.contains("pointer")) return ReadPointer(j["pointer"], f.pointer, error);
    return true;
}

// Recorded at 1280x720 and played at 640x360, s is (0.5, 0.5) and a mouse at (400, 300) goes to
// (200, 150). Touch deltas are scaled as well, so a drag covers the same share of the screen. The
// frame is a copy; the recorded one is untouched.
InputFrame Scaled(InputFrame f, Vec2 s) {
    if (s == Vec2{1.f}) return f;
    f.mousePosition *= s;
    for (auto& t : f.touches) {
        t.position *= s;
        t.deltaPosition *= s;
    }
    return f;
}

}  // namespace

PointerState PointerState::Current() {
    return {Input::mousePosition(), Input::GetMouseButtonDown(0), Input::GetMouseButton(0),
            Input::GetMouseButtonUp(0)};
}

// ---- Files ----

std::optional<Replay> Replay::Load(const std::string& path, std::string& error) {
    // kMaxReplayBytes is handed to the read as its limit. Parse needs the path only for its
    // messages.
    std::string why;
    const std::optional<std::string> text = engine::ReadTextFile(path, why, kMaxReplayBytes);
    if (!text) {
        error = why;
        return std::nullopt;
    }
    return Parse(*text, path, error);
}

std::optional<Replay> Replay::Parse(const std::string& text, const std::string& path, std::string& error) {
    Replay r;
    size_t start = 0;
    int lineNo = 0;
    bool haveHeader = false;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        const bool terminated = end != std::string::npos;
        if (!terminated) end = text.size();
        const std::string line = text.substr(start, end - start);
        // For a last line without a newline this is one past the size, which ends the loop.
        start = end + 1;
        ++lineNo;
        // Blank lines are skipped but already counted, so the numbers in messages match an
        // editor's. The '\r' covers files with CRLF line ends.
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        json j;
        std::string why;
        if (!engine::ParseJson(line, j, why)) {
            // Both conditions are needed: a broken line that ends in a newline is an error, and so
            // is a cut-off header, which leaves nothing to play.
            if (!terminated && haveHeader) {
                // A session that died mid-write leaves half a line: everything before it still plays.
                engine::Log::Warning(path + ": line " + std::to_string(lineNo) +
                                     " is cut off; it is ignored");
                break;
            }
        } else if (!haveHeader) {
            if (ReadHeader(j, r.header, why)) {
                haveHeader = true;
                continue;
            }
        } else {
            ReplayFrame f;
            if (ReadFrame(j, f, why)) {
                r.frames.push_back(std::move(f));
                continue;
            }
        }
        // Bad JSON, a bad header and a bad frame all end here with their reason in why; the good
        // cases have left through continue.
        error = path + ": line " + std::to_string(lineNo) + ": " + why;
        return std::nullopt;
    }
    if (!haveHeader) {
        error = path + ": the replay is empty";
        return std::nullopt;
    }
    return r;
}

bool Replay::Save(const std::string& path, std::string& error) const {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        error = path + ": cannot write the replay";
        return false;
    }
    out << HeaderJson(header).dump() << '\n';
    for (const auto& f : frames) out << FrameJson(f).dump() << '\n';
    // The stream buffers its output, so a full disk may only show once it is flushed; the test
    // below must come after this.
    out.flush();
    if (!out) {
        error = path + ": writing the replay failed";
        return false;
    }
    return true;
}

// ---- Recording ----

std::unique_ptr<ReplayRecorder> ReplayRecorder::Start(GameSession& session, const std::string& path,
                                                      std::string& error) {
    std::unique_ptr<ReplayRecorder> r(new ReplayRecorder());
    r->path_ = path;
    r->out_.open(path, std::ios::binary | std::ios::trunc);
    if (!r->out_) {
        error = path + ": cannot write the replay";
        return nullptr;
    }
    ReplayHeader h;
    h.seed = session.options().seed;
    // Read from Prefs, where Create has already stored a level option, so the header names the
    // level whichever way it was set. Start therefore belongs before the first frame, which could
    // change it.
    if (engine::Prefs::HasKey(kLevelKey)) h.level = engine::Prefs::GetInt(kLevelKey);
    h.scene = session.options().scene;
    const Vec2 screen = Input::screenSize();
    // Without an input screen size the graphics context's is used.
    h.screenWidth = screen.x > 0 ? static_cast<int>(screen.x) : engine::GraphicsContext::width();
    h.screenHeight = screen.y > 0 ? static_cast<int>(screen.y) : engine::GraphicsContext::height();
    // Flushed at once, so that a run that dies early still leaves a header.
    r->out_ << HeaderJson(h).dump() << '\n' << std::flush;

    // The hook keeps a plain pointer and is not taken back, so the recorder must live as long as
    // the session runs frames.
    ReplayRecorder* raw = r.get();
    auto previous = std::move(session.beforeFrame);
    session.beforeFrame = [raw, previous = std::move(previous)](int64_t frame) {
        if (previous) previous(frame);
        raw->WriteLatched();
    };
    return r;
}

ReplayRecorder::~ReplayRecorder() {
    Finish();
}

void ReplayRecorder::WriteLatched() {
    if (finished_) return;
    // The first call comes before any frame has run and only sets pending_. In a run of three
    // frames the hook writes frames 0 and 1, and Finish writes frame 2.
    if (pending_ && !failed_) {
        ReplayFrame f;
        f.delta = engine::Time::unscaledDeltaTime;
        f.input = Input::currentFrame();
        f.pointer = PointerState::Current();
        // One flush per frame, so a crash costs little more than the frame in progress; Parse
        // drops a half-written last line.
        out_ << FrameJson(f).dump() << '\n' << std::flush;
        if (!out_) {
            failed_ = true;
            engine::Log::Error(path_ + ": writing the replay failed; recording stopped");
        }
        ++written_;
    }
    pending_ = true;
}

bool ReplayRecorder::Finish() {
    // A repeated call, such as the destructor's, gives the first result again and writes nothing.
    if (finished_) return !failed_;
    // Writes the last frame, which no further hook call will do. It must run before finished_ is
    // set, as WriteLatched returns at once after that, and while the input still holds that frame.
    WriteLatched();
    finished_ = true;
    out_.close();
    return !failed_;
}

// ---- Playback ----

void ReplayPlayer::ApplyTo(GameOptions& options) const {
    // To be applied before GameSession::Create, which seeds the random state and loads the scene
    // from these options. A replay without a level leaves the caller's.
    options.seed = replay_.header.seed;
    if (replay_.header.level) options.level = replay_.header.level;
    options.scene = replay_.header.scene;
}

void ReplayPlayer::UseRecordedScreen() const {
    const ReplayHeader& h = replay_.header;
    // Only the size changes; the other settings are passed back as they are. Done before Attach,
    // this makes both sizes equal and the scale 1.
    engine::GraphicsContext::Set(engine::GraphicsContext::available(), engine::GraphicsContext::isGLES(),
                                 h.screenWidth, h.screenHeight, engine::GraphicsContext::dpiScale());
    Input::SetScreenSize(h.screenWidth, h.screenHeight);
}

void ReplayPlayer::Attach(GameSession& session) {
    const Vec2 screen = Input::screenSize();
    const ReplayHeader& h = replay_.header;
    // Playing 1280x720 at 640x360 gives (0.5, 0.5). While the screen size is unknown, scale_ keeps
    // its value.
    if (screen.x > 0 && screen.y > 0)
        scale_ = {screen.x / static_cast<float>(h.screenWidth),
                  screen.y / static_cast<float>(h.screenHeight)};
    Input::SetScriptedOnly(true);
    auto previous = std::move(session.beforeFrame);
    // The hook holds this, so the player must neither move nor be destroyed while the session runs
    // frames.
    session.beforeFrame = [this, previous = std::move(previous)](int64_t frame) {
        if (previous) previous(frame);
        Feed();
    };
}

float ReplayPlayer::NextDelta() const {
    // The frame time of the input that Feed will push next; ask for it before calling Frame, since
    // Feed moves next_ on. After the end it falls back to 1/60 s.
    return finished() ? 1.f / 60.f : replay_.frames[next_].delta;
}

void ReplayPlayer::CheckPlayed() {
    // The frame fed last has been latched and played: the game must have read the pointer
    // as it did when recording.
    if (checked_ == next_) return;
    // Marks the fed frame as compared, so a later call with nothing new fed does no work.
    checked_ = next_;
    // The first difference is kept and logged; later ones are not looked at.
    if (mismatch_) return;
    // Feed advances next_ after pushing, so the frame just played is next_ - 1. Its position is
    // scaled in the same way as the input that was fed.
    PointerState expected = replay_.frames[next_ - 1].pointer;
    expected.position *= scale_;
    if (!(PointerState::Current() == expected)) {
        mismatch_ =
            "frame " + std::to_string(next_ - 1) + ": the pointer was read differently than when recorded";
        engine::Log::Warning("replay: " + *mismatch_);
    }
}

void ReplayPlayer::Feed() {
    // The check comes before the push, while the input still shows the previous frame. It also
    // comes before the finished test, so that one more call after the last frame still checks that
    // frame.
    CheckPlayed();
    if (finished()) return;
    Input::PushScriptedFrame(Scaled(replay_.frames[next_].input, scale_));
    ++next_;
}

}  // namespace app
