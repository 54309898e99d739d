// A level played by a script and recorded, then replayed twice: every run ends in the same
// scene, byte for byte.
#include <fstream>
#include <sstream>
#include "app/Replay.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "flow/FlowFixture.h"

namespace flow {
namespace {

// Binary mode keeps the bytes as written. A file that can't be opened gives an empty string, not
// an error.
std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class ReplayFlow : public FlowTest {};

// Makes its own sessions instead of using Start and Play, because the recorder, the player and the
// dump path have to be in place around each run. session_ stays null, so TearDown only removes the
// folder.
TEST_F(ReplayFlow, AReplayEndsInTheSameSceneEveryTime) {
    // SetUp leaves no folder behind, and the replay and dumps are written into this one.
    std::filesystem::create_directories(dataDir_);
    const std::string replayPath = (dataDir_ / "run.replay").string();
    // Covers both ways to select, a tap and a lasso, each followed by a drag that gives a path.
    // The 1.5 second wait is 90 frames of walking between them.
    const nlohmann::json script = {{"steps",
                                    {{{"waitUntil", "settled"}, {"timeout", 30}},
                                     {{"tapRobber", {0, -8}}},
                                     {{"drag", {{0, -4}, {2, -1}}}, {"fromRobber", {0, -8}}},
                                     {{"wait", 1.5}},
                                     {{"lasso", {0, -6}}, {"radius", 3}},
                                     {{"drag", {{-2, -3}}}, {"fromRobber", {0, -6}}, {"speed", 20}},
                                     {{"wait", 1}}}}};

    // The recorded run, played by the script.
    {
        // Seed 7 differs from the default of 1, so the header check below can't pass on a default.
        app::GameOptions o = Options(0, 7);
        o.dumpPath = (dataDir_ / "recorded.json").string();
        std::string error;
        auto session = app::GameSession::Create(o, error);
        ASSERT_TRUE(session) << error;
        session->scene().GetSystem<engine::InputSystem>();
        // Recording starts before the first frame, so the file covers the run from its beginning.
        auto recorder = app::ReplayRecorder::Start(*session, replayPath, error);
        ASSERT_TRUE(recorder) << error;
        auto parsed = app::SolveScript::Parse(script, "replay script", error);
        ASSERT_TRUE(parsed) << error;
        auto world = app::MakeSceneSolveWorld();
        app::SolveRunner runner(std::move(*parsed), *world);
        // Once attached, the runner needs no pushes from the loop, which only advances frames,
        // unlike the loop in Play.
        runner.Attach(*session);
        while (!runner.done() && !runner.failed() && session->frames() < 6000) session->Frame(1.f / 60.f);
        ASSERT_TRUE(runner.done()) << runner.error();
        ASSERT_TRUE(recorder->Finish());
        ASSERT_TRUE(session->Shutdown());
        // Scripted-only input is process-wide and would otherwise outlast this session.
        engine::Input::SetScriptedOnly(false);
    }

    // Two replays of the file.
    std::vector<std::string> dumps = {ReadFile(dataDir_ / "recorded.json")};
    for (int run = 0; run < 2; ++run) {
        // Pointer state left by the previous run would make this one start differently.
        engine::Input::Reset();
        std::string error;
        auto replay = app::Replay::Load(replayPath, error);
        ASSERT_TRUE(replay) << error;
        // Read here because the replay is moved into the player below.
        EXPECT_EQ(replay->header.seed, 7u);
        EXPECT_EQ(replay->header.level, 0);
        app::ReplayPlayer player(std::move(*replay));
        app::GameOptions o = Options(-1, 1);  // the replay's seed and level win
        o.dumpPath = (dataDir_ / ("replayed" + std::to_string(run) + ".json")).string();
        // Has to come before Create, which takes level and seed from the options: -1 and 1 become
        // 0 and 7.
        player.ApplyTo(o);
        auto session = app::GameSession::Create(o, error);
        ASSERT_TRUE(session) << error;
        session->scene().GetSystem<engine::InputSystem>();
        player.Attach(*session);
        while (!player.finished()) session->Frame(player.NextDelta());
        // The loop stops as soon as the player is finished, so the last frame is checked
        // separately.
        player.CheckLastFrame();
        // The message is evaluated only on failure, when mismatch() holds a value to dereference.
        EXPECT_FALSE(player.mismatch()) << *player.mismatch();
        ASSERT_TRUE(session->Shutdown());
        engine::Input::SetScriptedOnly(false);
        dumps.push_back(ReadFile(o.dumpPath));
    }
    // Three missing or empty dumps would compare equal, so the recorded one must have real
    // content.
    ASSERT_GT(dumps[0].size(), 1000u);
    // Comparing hashes keeps a failure message to two numbers instead of two whole scenes. If only
    // the second comparison fails, replays agree with each other but not with the recorded run.
    const auto hash = [](const std::string& s) { return std::hash<std::string>{}(s); };
    EXPECT_EQ(hash(dumps[1]), hash(dumps[2])) << "two replays of one file ended differently";
    EXPECT_EQ(hash(dumps[0]), hash(dumps[1])) << "the replay ended differently from the recorded run";
}

}  // namespace
}  // namespace flow
