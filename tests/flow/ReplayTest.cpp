// Replay files: what is written and read back, what is refused, and a session recorded and
// played again reading the pointer exactly as it did.
#include <unistd.h>
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include "EngineTest.h"
#include "app/Replay.h"
#include "app/SessionDriver.h"
#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"

namespace {

namespace fs = std::filesystem;
using app::Replay;
using engine::Input;
using engine::Vec2;

// Each test works in a folder of its own, named after the running test, so files of one test never
// meet those of another. SetUp lays out a small asset tree with one scene, "empty"; Options()
// points a session at that tree, and Path() and Write() name and fill files beside it.
class ReplayTest : public EngineTest {
protected:
    void SetUp() override {
        dir_ = TempRoot() / ("lootloop_replay_" +
                             std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // A run that was killed never reached TearDown, so leftovers are cleared before the tree
        // is built. remove_all on a missing folder is not an error.
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "assets" / "scenes");
        fs::create_directories(dir_ / "assets" / "data");
        std::ofstream(dir_ / "assets" / "scenes" / "empty.json") << R"({"objects": [{"name": "Nothing"}]})";
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // caller loads it. Opening truncates, which lets one name be reused for many cases.
    void Write(const std::string& name, const std::string& text) const { std::ofstream(dir_ / name) << text; }
    app::GameOptions Options() const {
        app::GameOptions o;
        o.assetsDir = (dir_ / "assets").string();
        o.dataDir = (dir_ / "data").string();
        o.scene = "empty";
        o.quiet = true;
        return o;
    }

    fs::path dir_;
};

// Builds a frame whose recorded pointer agrees with its input, one finger with id 0. A test that
// wants a disagreement changes the pointer afterwards.
app::ReplayFrame Frame(Vec2 pos, engine::TouchPhase phase, float dt) {
    app::ReplayFrame f;
    f.delta = dt;
    engine::Touch t;
    t.fingerId = 0;
    t.phase = phase;
    t.position = pos;
    f.input.touches.push_back(t);
    f.input.mousePosition = pos;
    // Press and release are edges, while the third value is the held state: Began gives true,
    // true, false; Moved gives false, true, false; Ended gives false, false, true.
    f.pointer = {pos, phase == engine::TouchPhase::Began, phase != engine::TouchPhase::Ended,
                 phase == engine::TouchPhase::Ended};
    return f;
}

TEST_F(ReplayTest, SavedFilesReadBackTheSame) {
    Replay r;
    r.header.seed = 42;
    r.header.level = 3;
    r.header.screenWidth = 720;
    r.header.screenHeight = 1280;
    // The frame times are picked to be hard to write as text: 1/60 as a float is about
    // 0.016666668, and six digits, 0.0166667, would read back as a different float.
    r.frames.push_back(Frame({10.5f, 20.25f}, engine::TouchPhase::Began, 1.f / 60.f));
    r.frames.push_back(Frame({11.f, 22.f}, engine::TouchPhase::Moved, 0.0170001f));
    r.frames.push_back(Frame({11.f, 22.f}, engine::TouchPhase::Ended, 0.1f));
    std::string error;
    ASSERT_TRUE(r.Save(Path("a.replay"), error)) << error;
    const auto back = Replay::Load(Path("a.replay"), error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->header.seed, 42u);
    EXPECT_EQ(back->header.level, 3);
    EXPECT_EQ(back->header.screenWidth, 720);
    EXPECT_EQ(back->header.screenHeight, 1280);
    // An ASSERT, because the loop below indexes three frames.
    ASSERT_EQ(back->frames.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(back->frames[i].delta, r.frames[i].delta) << i;  // bit for bit
        EXPECT_EQ(back->frames[i].input, r.frames[i].input) << i;
        EXPECT_EQ(back->frames[i].pointer, r.frames[i].pointer) << i;
    }
}

TEST_F(ReplayTest, BrokenFilesAreRefusedNamingTheLine) {
    const std::string header = R"({"lootloopReplay": 1, "seed": 1, "screen": [1080, 1920]})";
    const std::string good = R"({"dt": 0.016, "input": {"mouse": [1, 2]}})";
    struct Case {
        const char* name;
        std::string text;
        const char* message;
    };
    // The oversized integers would look valid if cut to 32 bits: 4294967296 would become 0 and
    // 4294967297 would become 1. 1e300 and -1e39 fit a double but not a float, and 1e400 fits
    // neither. The nested case counts the frame object and its input object on top of the 100000
    // lists, hence 100002. The broken line in the middle ends in a newline and has a good frame
    // after it, so it is refused rather than dropped as a cut-off end.
    const std::vector<Case> cases = {
        {"empty", "", "the replay is empty"},
        {"not a replay",
         R"({"seed": 1})"
         "\n",
         "line 1: not a replay"},
        {"newer format",
         R"({"lootloopReplay": 2})"
         "\n",
         "line 1: lootloopReplay: unsupported format version 2"},
        {"bad screen",
         R"({"lootloopReplay": 1, "screen": [0, 10]})"
         "\n",
         "line 1: screen: expected [width, height]"},
        {"bad json in the middle", header + "\n" + good + "\n{oops\n" + good + "\n", "line 3: invalid JSON"},
        {"frame without dt", header + "\n" + R"({"input": {}})" + "\n",
         "line 2: dt: expected the frame time"},
        {"negative dt", header + "\n" + R"({"dt": -1, "input": {}})" + "\n", "line 2: dt:"},
        {"bad touch",
         header + "\n" + R"({"dt": 0.01, "input": {"touches": [{"id": 0, "phase": "Flying"}]}})" + "\n",
         "line 2: input:"},
        // Integers are range-checked, never cut to 32 bits; unknown keys are refused.
        {"level beyond 32 bits", R"({"lootloopReplay": 1, "level": 4294967296})" + std::string("\n"),
         "line 1: level: expected a saved level index from -1 to 100000, got 4294967296"},
        {"seed beyond 32 bits", R"({"lootloopReplay": 1, "seed": 4294967296})" + std::string("\n"),
         "line 1: seed: expected an integer from 0 to 4294967295"},
        {"screen beyond 32 bits",
         R"({"lootloopReplay": 1, "screen": [4294967297, 1920]})" + std::string("\n"),
         "line 1: screen: expected [width, height] in pixels, each from 1 to 16384"},
        {"unknown header key", R"({"lootloopReplay": 1, "levle": 2})" + std::string("\n"),
         "line 1: levle: unknown key of the header"},
        {"unknown frame key", header + "\n" + R"({"dt": 0.01, "input": {}, "pointr": {}})" + "\n",
         "line 2: pointr: unknown key of a frame"},
        {"unknown pointer key",
         header + "\n" + R"({"dt": 0.01, "input": {}, "pointer": {"pos": [1, 2], "down": true}})" + "\n",
         "line 2: pointer.down: unknown key"},
        {"unknown touch key",
         header + "\n" +
             R"({"dt": 0.01, "input": {"touches": [{"id": 0, "phase": "Began", "pos": [1, 2], "force": 1}]}})" +
             "\n",
         "line 2: input: unknown key \"force\" in a touch"},
        {"touch id beyond 32 bits",
         header + "\n" +
             R"({"dt": 0.01, "input": {"touches": [{"id": 4294967296, "phase": "Began", "pos": [1, 2]}]}})" +
             "\n",
         "line 2: input: a touch's id must be a finger number from 0 to 63"},
        {"buttons beyond 32 bits",
         header + "\n" + R"({"dt": 0.01, "input": {"buttons": {"down": 4294967297}}})" + "\n",
         "line 2: input: buttons.down must be a bit set 0..7"},
        {"position beyond float range",
         header + "\n" + R"({"dt": 0.01, "input": {"mouse": [1e300, 0]}})" + "\n",
         "line 2: input: mouse must be [x, y] within float range"},
        {"pointer beyond float range",
         header + "\n" + R"({"dt": 0.01, "input": {}, "pointer": {"pos": [0, -1e39]}})" + "\n",
         "line 2: pointer:"},
        {"number beyond double", header + "\n" + R"({"dt": 1e400, "input": {}})" + "\n",
         "line 2: dt: number out of range"},
        {"keys nested 100000 deep",
         header + "\n" + R"({"dt": 0.01, "input": {"keysDown": )" + std::string(100000, '[') +
             std::string(100000, ']') + "}}\n",
         "line 2: nested 100002 levels deep"},
    };
    for (const auto& tc : cases) {
        Write("bad.replay", tc.text);
        // A fresh string for each case, so a message left by the case before cannot satisfy the
        // checks.
        std::string error;
        EXPECT_FALSE(Replay::Load(Path("bad.replay"), error)) << tc.name;
        EXPECT_NE(error.find(tc.message), std::string::npos) << tc.name << ": " << error;
        // Searching backwards from position 0 can match only at the start, so this asks for the
        // path as a prefix.
        EXPECT_EQ(error.rfind(Path("bad.replay"), 0), 0u) << tc.name << ": the error names the file";
    }
    // Paths that are not replay files: a clear error, never a read that does not end.
    for (const auto& [path, message] :
         std::vector<std::pair<std::string, const char*>>{{Path("missing.replay"), "cannot open"},
                                                          {"/dev/zero", "not a regular file"},
                                                          {dir_.string(), "is a folder"}}) {
        std::string error;
        // Each path fails for a reason of its own: nothing there, a device that opens but has no
        // end, and a folder.
        EXPECT_FALSE(Replay::Load(path, error));
        EXPECT_NE(error.find(message), std::string::npos) << error;
    }
}

TEST_F(ReplayTest, ACutOffLastLineIsDropped) {
    // What a session that died while writing leaves behind.
    Write("cut.replay", std::string(R"({"lootloopReplay": 1})") + "\n" + R"({"dt": 0.016, "input": {}})" +
                            "\n" + R"({"dt": 0.01)");
    std::string error;
    // The last line has neither its closing brace nor a newline. It is given up without an error,
    // and the complete frame before it is kept.
    const auto r = Replay::Load(Path("cut.replay"), error);
    ASSERT_TRUE(r) << error;
    EXPECT_EQ(r->frames.size(), 1u);
}

TEST_F(ReplayTest, ARecordedSessionPlaysBackAsTheGameReadIt) {
    // Record: a drag and a tap fed as scripted frames, with uneven frame times.
    const std::vector<std::pair<Vec2, bool>> script = {
        {{100, 100}, true},  {{120, 110}, true}, {{140, 130}, true}, {{140, 130}, true},
        {{140, 130}, false}, {{0, 0}, false},    {{500, 900}, true}, {{500, 900}, false}};
    const std::vector<float> deltas = {0.016f, 0.02f, 0.0166f, 0.033f, 0.016f, 0.016f, 0.05f, 0.016f};
    // What the game read after each recorded frame. Both the loaded file and the playback are
    // compared with it.
    std::vector<app::PointerState> seen;
    {
        // The recording has its own block, so recorder and session are gone before the second
        // session is created.
        std::string error;
        auto session = app::GameSession::Create(Options(), error);
        ASSERT_TRUE(session) << error;
        session->scene().GetSystem<engine::InputSystem>();
        auto recorder = app::ReplayRecorder::Start(*session, Path("rec.replay"), error);
        ASSERT_TRUE(recorder) << error;
        // Input is static and this setting outlives the session, so it is turned off again below.
        // Only EXPECTs stand between the two calls, so a failed check cannot return early and
        // leave it on.
        Input::SetScriptedOnly(true);
        for (size_t i = 0; i < script.size(); ++i) {
            // One push for one frame, in this order: the frame reads what was just pushed, and the
            // pointer is sampled after it.
            Input::PushPointer(script[i].first, script[i].second);
            session->Frame(deltas[i]);
            seen.push_back(app::PointerState::Current());
        }
        // The recorder is finished while the session it was started on is still up, and before the
        // file is loaded.
        EXPECT_TRUE(recorder->Finish());
        EXPECT_EQ(recorder->framesWritten(), static_cast<int64_t>(script.size()));
        session->Shutdown();
        Input::SetScriptedOnly(false);
    }
    // Makes sure there were real edges to record: the finger goes down in frame 0 and is first up
    // in frame 4. Without this, a pointer that stayed blank throughout would compare equal
    // everywhere.
    EXPECT_TRUE(seen[0].pressed);
    EXPECT_TRUE(seen[4].released);

    std::string error;
    auto replay = Replay::Load(Path("rec.replay"), error);
    ASSERT_TRUE(replay) << error;
    ASSERT_EQ(replay->frames.size(), script.size());
    for (size_t i = 0; i < script.size(); ++i) {
        EXPECT_EQ(replay->frames[i].delta, deltas[i]) << i;
        EXPECT_EQ(replay->frames[i].pointer, seen[i]) << i;
    }

    // Play: the same pointer, frame by frame, with the recorded frame times.
    Input::Reset();
    // The player takes the replay over, so the checks on its frames have to come before this line.
    app::ReplayPlayer player(std::move(*replay));
    app::GameOptions options = Options();
    // Has to come before Create, which builds the session from these options.
    player.ApplyTo(options);
    auto session = app::GameSession::Create(options, error);
    ASSERT_TRUE(session) << error;
    session->scene().GetSystem<engine::InputSystem>();
    // Attached before the first frame, so that no frame is played unwatched.
    player.Attach(*session);
    size_t i = 0;
    while (!player.finished()) {
        // The frame time is taken first and then handed to Frame, one call of each per recorded
        // frame.
        const float dt = player.NextDelta();
        EXPECT_EQ(dt, deltas[i]);
        session->Frame(dt);
        EXPECT_EQ(app::PointerState::Current(), seen[i]) << i;
        ++i;
    }
    // The last frame must have been played before it can be checked, so this follows the loop and
    // comes before mismatch() is read.
    player.CheckLastFrame();
    // The message is evaluated only if the check fails, which is when there is a mismatch to
    // dereference.
    EXPECT_FALSE(player.mismatch()) << *player.mismatch();
    // Catches a playback that ends early: the comparisons in the loop would all pass on fewer
    // frames.
    EXPECT_EQ(i, script.size());
}

TEST_F(ReplayTest, PlaybackNoticesWhenThePointerReadsDifferently) {
    Replay r;
    r.frames.push_back(Frame({10, 10}, engine::TouchPhase::Began, 0.016f));
    r.frames.back().pointer.pressed = false;  // not what this input gives
    r.frames.push_back(Frame({10, 10}, engine::TouchPhase::Ended, 0.016f));
    // The player is given the replay straight from memory; no file is involved.
    app::ReplayPlayer player(std::move(r));
    std::string error;
    auto session = app::GameSession::Create(Options(), error);
    ASSERT_TRUE(session) << error;
    session->scene().GetSystem<engine::InputSystem>();
    player.Attach(*session);
    while (!player.finished()) session->Frame(player.NextDelta());
    player.CheckLastFrame();
    // An ASSERT, because the next line dereferences the mismatch. Frames are named from 0, so the
    // altered first frame is "frame 0".
    ASSERT_TRUE(player.mismatch());
    EXPECT_NE(player.mismatch()->find("frame 0"), std::string::npos) << *player.mismatch();
}

// A replay that goes differently fails the headless run as it fails the windowed one.
TEST_F(ReplayTest, HeadlessPlaybackThatGoesDifferentlyExitsWithOne) {
    // The unaltered pass must exit with 0, which shows that the 1 of the other pass comes from the
    // changed pointer and not from the setup.
    for (const bool differs : {false, true}) {
        Replay r;
        r.header.scene = "empty";
        r.frames.push_back(Frame({10, 10}, engine::TouchPhase::Began, 0.016f));
        if (differs) r.frames.back().pointer.pressed = false;
        r.frames.push_back(Frame({10, 10}, engine::TouchPhase::Ended, 0.016f));
        std::string error;
        ASSERT_TRUE(r.Save(Path("run.replay"), error)) << error;
        app::SessionPlan plan;
        plan.options = Options();
        plan.source = app::LoadReplaySource(Path("run.replay"), error);
        ASSERT_TRUE(plan.source) << error;
        EXPECT_EQ(app::SessionDriver(std::move(plan)).RunHeadless(), differs ? 1 : 0) << differs;
        // Input is shared by the whole process, so the second pass must not start from what the
        // first one left.
        Input::Reset();
    }
}

}  // namespace
