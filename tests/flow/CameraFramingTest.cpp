// The follow camera in the real game: while every shipped solution script plays headless, the
// robbers in play stay on screen. Counted per room over the frames after the level-start move,
// with the transition's frames and the frames with nobody in play left out.
#include <gtest/gtest.h>
#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include "app/GameSession.h"
#include "app/Solve.h"
#include "engine/assets/SceneDump.h"
#include "engine/anim/ClipPlayer.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/platform/Analytics.h"
#include "engine/render/Camera.h"
#include "engine/ui/CanvasGroup.h"
#include "game/camera/CameraFollower.h"
#include "game/crowd/CrowdCameraTargets.h"
#include "game/crowd/CrowdRuntimeReference.h"
#include "game/crowd/FlockAgent.h"
#include "game/drawing/DrawingSystem.h"
#include "game/ui/UITransition.h"

namespace {

namespace fs = std::filesystem;
using engine::Vec3;

// The share of measured frames in which the whole crowd in play is on screen must reach this.
constexpr double kMinFramedShare = 0.95;

struct Framing {
    int measured = 0;
    int framed = 0;
    int heldFrames = 0;  // frames the rig stood still for a stroke
    int heldMoves = 0;   // of those, frames in which the camera moved anyway
    double share() const { return measured ? static_cast<double>(framed) / measured : 0.0; }
};

class CameraFramingTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '_');
        // The process id keeps runs of other checkouts on this machine out of the folder.
        dataDir = fs::temp_directory_path() / ("lootloop_framing_" + std::to_string(::getpid()) + "_" + name);
        fs::remove_all(dataDir);
        engine::Input::Reset();
        engine::Analytics::ClearSent();
    }
    void TearDown() override {
        runner_.reset();  // before the session it hooks into
        world_.reset();
        if (session) session->Shutdown();
        session.reset();
        engine::Input::SetScriptedOnly(false);
        engine::Input::Reset();
        fs::remove_all(dataDir);
    }

    // The transition's overlay shows (fading in, covering or fading out).
    static bool Covered() {
        game::UITransition* t = game::UITransition::Instance();
        if (!t || !t->anim || !t->anim->gameObject().activeInHierarchy()) return false;
        const auto* group = t->anim->gameObject().GetComponent<engine::CanvasGroup>();
        return !group || group->alpha > 0.f;
    }

    // One frame's count: every robber in play inside the viewport (and in front of the camera).
    static void Measure(Framing& f) {
        auto* drawing = engine::Scene::Active()->FindObjectOfType<game::DrawingSystem>();
        const engine::Camera* cam = engine::Camera::main();
        game::CameraFollower* follower = game::CameraFollower::I.get();
        if (!drawing || !drawing->crowdReference || !cam || !follower) return;
        if (!follower->follow || Covered()) return;  // the start move, or the screen is covered
        bool any = false, all = true;
        for (const auto& ref : drawing->crowdReference->aliveAgents) {
            const game::FlockAgent* a = ref.get();
            if (!a || !game::CrowdCameraTargets::InPlay(*a)) continue;
            any = true;
            const Vec3 v = cam->WorldToViewportPoint(a->transform().position());
            all = all && v.z > 0.f && v.x >= 0.f && v.x <= 1.f && v.y >= 0.f && v.y <= 1.f;
        }
        if (!any) return;
        ++f.measured;
        f.framed += all ? 1 : 0;
    }

    // The game headless in this test's data folder, the script's room and seed applied and its
    // runner attached, as `lootloop --solve` starts it.
    void Begin(app::SolveScript script) {
        std::string error;
        app::GameOptions options;
        options.assetsDir = std::string(LL_SOURCE_DIR) + "/assets";
        options.dataDir = dataDir.string();
        options.quiet = true;
        ASSERT_TRUE(app::ApplySolveOptions(script, options, {}, error)) << error;
        session = app::GameSession::Create(options, error);
        ASSERT_TRUE(session) << error;
        world_ = app::MakeSceneSolveWorld();
        runner_ = std::make_unique<app::SolveRunner>(std::move(script), *world_, options.fixedDelta);
        runner_->Attach(*session);
    }

    fs::path dataDir;
    std::unique_ptr<app::GameSession> session;
    std::unique_ptr<app::SolveWorld> world_;
    std::unique_ptr<app::SolveRunner> runner_;
};

TEST_P(CameraFramingTest, RobbersInPlayStayOnScreenWhileTheSolutionPlays) {
    std::string error;
    auto script = app::SolveScript::Load(
        std::string(LL_SOURCE_DIR) + "/assets/solutions/" + GetParam() + ".json", error);
    ASSERT_TRUE(script) << error;
    Begin(std::move(*script));
    if (HasFatalFailure()) return;
    app::SolveRunner& runner = *runner_;
    const app::GameOptions& options = session->options();

    Framing f;
    Vec3 lastCamera{0.f};
    bool wasHeld = false;
    for (int i = 0; i < 60 * 180 && !runner.done() && !runner.failed(); ++i) {
        ASSERT_TRUE(session->Frame(options.fixedDelta));
        Measure(f);
        // While the finger draws, the rig stands still: the floor does not slide under it.
        game::CameraFollower* follower = game::CameraFollower::I.get();
        if (follower && follower->held && wasHeld) {
            ++f.heldFrames;
            f.heldMoves += follower->transform().position() != lastCamera ? 1 : 0;
        }
        wasHeld = follower && follower->held;
        if (follower) lastCamera = follower->transform().position();
    }
    ASSERT_FALSE(runner.failed()) << runner.error();
    ASSERT_TRUE(runner.done());
    std::printf("[ framing  ] %s: %d of %d frames (%.1f %%) keep every robber in play on screen\n",
                GetParam().c_str(), f.framed, f.measured, 100.0 * f.share());
    RecordProperty("framedPercent", std::to_string(100.0 * f.share()));
    EXPECT_GT(f.measured, 120) << "too few frames measured to judge the camera";
    EXPECT_GE(f.share(), kMinFramedShare) << f.framed << " of " << f.measured << " frames";
    EXPECT_GT(f.heldFrames, 0) << "the script draws, so the rig should have held still";
    EXPECT_EQ(f.heldMoves, 0) << "the rig moved while the player drew";
}

// The snapshot shows who the camera follows and how its views are blended.
TEST_F(CameraFramingTest, DumpShowsTheFollowersTargetsAndTheMixersWeights) {
    std::string error;
    auto script = app::SolveScript::Parse(nlohmann::json::parse(R"({"level": "@Heist01", "seed": 1, "steps": [
        {"waitUntil": "spawned", "timeout": 5}, {"wait": 3}]})"),
                                          "dump.json", error);
    ASSERT_TRUE(script) << error;
    Begin(std::move(*script));
    if (HasFatalFailure()) return;
    app::SolveRunner& runner = *runner_;
    const app::GameOptions& options = session->options();
    for (int i = 0; i < 600 && !runner.done() && !runner.failed(); ++i)
        ASSERT_TRUE(session->Frame(options.fixedDelta));
    ASSERT_TRUE(runner.done()) << runner.error();

    const nlohmann::json dump = engine::DumpScene(session->scene());
    nlohmann::json follower, mixer;
    for (const auto& o : dump["objects"])
        if (o.contains("components"))
            for (const auto& c : o["components"]) {
                if (c["type"] == "CameraFollower") follower = c;
                if (c["type"] == "CameraMixer") mixer = c;
            }
    ASSERT_TRUE(follower.is_object() && mixer.is_object()) << "no follower or mixer in the dump";
    ASSERT_TRUE(follower["targets"].is_array()) << follower.dump();
    EXPECT_EQ(follower["targets"].size(), 10u) << follower.dump();  // the level's ten robbers
    EXPECT_EQ(follower["targets"][0].get<std::string>().rfind("Crowd/Agent_", 0), 0u) << follower.dump();
    EXPECT_EQ(follower["follow"], true);
    EXPECT_EQ(mixer["weights"], nlohmann::json::parse("[1.0, 0.0]")) << mixer.dump();
}

INSTANTIATE_TEST_SUITE_P(Shipped, CameraFramingTest,
                         ::testing::Values("tutorial", "heist_01", "heist_02", "level_01", "long_hall_01",
                                           "red_line", "laser_slalom", "press_to_pass", "closed_door",
                                           "hold_the_slab", "two_buttons", "double_hold",
                                           "one_button_two_ways", "hold_and_press", "grand_vault",
                                           "night_watch", "rush_hour", "split_shift", "long_corridor",
                                           "crosstown", "bank_job", "loot_alley", "one_cop", "cops_call",
                                           "long_winding", "steady_beat", "cop_trap", "split_crew",
                                           "night_shift", "big_job", "double_cross", "switchback", "gauntlet",
                                           "heavy_lifting", "handoff", "the_vault"));

}  // namespace
