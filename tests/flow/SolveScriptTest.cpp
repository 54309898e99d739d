// Solution scripts: what the parser accepts and rejects, and the pointer frames the runner
// makes of each gesture, against a small stand-in world (a straight top-down view).
#include <gtest/gtest.h>
#include <unistd.h>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include "app/Solve.h"
#include "engine/assets/Assets.h"

namespace {

using app::PointerCommand;
using app::SolveRunner;
using app::SolveScript;
using engine::Vec2;
using engine::Vec3;
using json = nlohmann::json;

// 10 pixels per unit, the world origin in the middle of a 1080x1920 screen.
class FakeWorld : public app::SolveWorld {
public:
    // World x maps to screen x and world z to screen y: (2, -3) becomes (560, 930). It returns a
    // pixel even for points beyond the screen, so noticing those is up to the runner. The height
    // does not move the pixel and is only noted down.
    std::optional<Vec2> ToScreen(const Vec3& w) override {
        lastHeights.push_back(w.y);
        return Vec2{540.f + 10.f * w.x, 960.f + 10.f * w.z};
    }
    Vec2 ScreenSize() override { return {1080.f, 1920.f}; }
    // The floor is flat: the same height comes back for every point.
    float FloorHeight(float, float) override { return floor; }
    std::vector<app::SolveRobber> LivingRobbers() override { return robbers; }
    // Time stands still unless a test moves it, so each test decides how much passes between two
    // calls.
    float GameTime() override { return time; }
    // Looks the prefix up as a whole key, so tests store counts under the prefix itself, such as
    // "Level_Win_". A key not set yet counts as 0.
    int EventCount(const std::string& prefix) override { return events[prefix]; }
    std::string CoachPrompt() override { return prompt; }
    bool CoachBlocking() override { return blocking; }

    // The inverse of ToScreen, for checks in world units: (560, 930) gives back (2, -3). The y of
    // the result is world z.
    static Vec2 ToWorld(Vec2 px) { return {(px.x - 540.f) / 10.f, (px.y - 960.f) / 10.f}; }

    float floor = 0.f;
    float time = 0.f;
    // Tests fill an entry with the position, the ref point and whether the robber is selected, in
    // that order.
    std::vector<app::SolveRobber> robbers;
    std::map<std::string, int> events;
    // Grows with every ToScreen call, so a test can check the height of each point that was
    // projected.
    std::vector<float> lastHeights;
    std::string prompt;
    bool blocking = false;
};

// A script that should parse but does not is reported here, and the caller goes on with an empty
// one. ASSERT cannot be used, since the function returns a value.
SolveScript Parse(const json& j) {
    std::string error;
    auto s = SolveScript::Parse(j, "test.json", error);
    EXPECT_TRUE(s.has_value()) << error;
    return s.value_or(SolveScript{});
}

// Runs the script until it ends, advancing game time one frame per call; returns every frame.
std::vector<std::optional<PointerCommand>> RunScript(SolveRunner& runner, FakeWorld& world,
                                                     int maxFrames = 2000) {
    std::vector<std::optional<PointerCommand>> frames;
    // The limit of 2000 frames is about 33 seconds of game time, just past the default wait of 30
    // seconds, so a wait left at its default can still time out within it.
    for (int i = 0; i < maxFrames && !runner.done() && !runner.failed(); ++i) {
        // Frames in which the runner leaves the pointer alone are kept as empty entries. Time
        // moves after the call, so the first call sees the time the world started with.
        frames.push_back(runner.NextFrame());
        world.time += 1.f / 60.f;
    }
    return frames;
}

// Keeps only the frames that carry a command, so indices into the result count commands and not
// frames.
std::vector<PointerCommand> Pointer(const std::vector<std::optional<PointerCommand>>& frames) {
    std::vector<PointerCommand> out;
    for (auto& f : frames)
        if (f) out.push_back(*f);
    return out;
}

TEST(SolveScript, RejectsMalformedScriptsNamingTheStepAndField) {
    struct Case {
        const char* name;
        json script;
        const char* message;  // part of the error
    };
    // Empty lists are spelled json::array(), because empty braces would not make a list. The
    // length cases follow from distance over speed: the long drag covers 9000 and then 18000
    // units, 27000 in all, which takes 3375 s at the default 8 units per second against a limit of
    // 120. The wide lasso is 2 * pi * 100, or 628 units, about 1257 s at speed 0.5. Their points
    // are within the world, so it is the length that gets them refused.
    const std::vector<Case> cases = {
        {"not an object", json::array(), "test.json: a solution script is an object"},
        {"no steps", json::object(), "test.json: steps: expected a list"},
        {"unknown top field", {{"steps", json::array()}, {"levle", 2}}, "test.json: levle: unknown field"},
        {"unknown action", {{"steps", {{{"jump", 1}}}}}, "steps[0]: no action"},
        {"two actions", {{"steps", {{{"tap", {0, 0}}, {"wait", 1}}}}}, "steps[0]: one action per step"},
        {"bad point", {{"steps", {{{"wait", 1}}, {{"tap", {0}}}}}}, "steps[1]: tap: expected a point [x, z]"},
        {"option of another action",
         {{"steps", {{{"tap", {0, 0}}, {"radius", 2}}}}},
         "steps[0]: radius: not an option of \"tap\""},
        {"unknown condition",
         {{"steps", {{{"waitUntil", "done"}}}}},
         "steps[0]: waitUntil: unknown condition \"done\""},
        {"prompt wait without its prompt",
         {{"steps", {{{"waitUntil", "prompt"}}}}},
         "steps[0]: prompt: expected \"selection\", \"driving\" or \"key\", got null"},
        {"unknown prompt",
         {{"steps", {{{"waitUntil", "prompt"}, {"prompt", "jump"}}}}},
         "steps[0]: prompt: expected \"selection\""},
        {"prompt on another wait",
         {{"steps", {{{"waitUntil", "won"}, {"prompt", "key"}}}}},
         "steps[0]: prompt: only a \"prompt\" wait names a prompt"},
        {"negative radius",
         {{"steps", {{{"lasso", {0, 0}}, {"radius", -1}}}}},
         "steps[0]: radius: expected a number"},
        {"zero timeout",
         {{"steps", {{{"waitUntil", "won"}, {"timeout", 0}}}}},
         "steps[0]: timeout: expected a number above 0"},
        {"empty drag", {{"steps", {{{"drag", json::array()}}}}}, "steps[0]: drag: expected a list of points"},
        {"bad drag point",
         {{"steps", {{{"drag", {{0, 0}, {1, "a"}}}}}}},
         "steps[0]: drag[1]: expected a point"},
        {"screen tap off screen",
         {{"steps", {{{"tapScreen", {1.5, 0.5}}}}}},
         "steps[0]: tapScreen: expected screen fractions"},
        {"room by index",
         {{"level", 2}, {"steps", json::array()}},
         "test.json: level: expected the name of a level data asset"},
        {"room unnamed", {{"level", "@"}, {"steps", json::array()}}, "test.json: level: expected the name"},
        {"endless wait",
         {{"steps", {{{"wait", 1e9}}}}},
         "steps[0]: wait: expected a number from 0 to 3.6e+03"},
        // Gestures are planned sample by sample: each must stay small enough to plan.
        {"drag far out of the world",
         {{"steps", {{{"drag", {{0, 0}, {1e9, 0}}}}}}},
         "steps[0]: drag[1]: expected a point [x, z] within the world"},
        {"point beyond float range", {{"steps", {{{"tap", {1e300, 0}}}}}}, "steps[0]: tap: expected a point"},
        {"drag of hours",
         {{"steps", {{{"drag", {{0, 0}, {9000, 0}, {-9000, 0}}}}}}},
         "steps[0]: drag: the gesture is 2.7e+04 units long, 3.38e+03 s at 8 units per second (at most 120 "
         "s"},
        {"crawling step",
         {{"steps", {{{"drag", {{0, 0}, {1, 0}}}, {"speed", 1e-30}}}}},
         "steps[0]: speed: expected a number from 0.1 to 1e+03"},
        {"crawling script",
         {{"speed", 1e-30}, {"steps", json::array()}},
         "test.json: speed: expected a pointer speed"},
        {"slow wide lasso",
         {{"speed", 0.5}, {"steps", {{{"lasso", {0, 0}}, {"radius", 100}}}}},
         "steps[0]: radius: the gesture is 628 units long"},
    };
    for (const auto& tc : cases) {
        std::string error;
        EXPECT_FALSE(SolveScript::Parse(tc.script, "test.json", error).has_value()) << tc.name;
        EXPECT_NE(error.find(tc.message), std::string::npos) << tc.name << ": " << error;
    }
}

// The text of a script file: nesting and numbers beyond range are errors naming the file.
TEST(SolveScript, HostileTextIsAnErrorNamingTheFile) {
    // Opened and closed equally often, so the text is well-formed JSON and the depth alone is at
    // fault. The script object, the list of steps and the step itself add three levels, hence
    // 100003.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const std::pair<std::string, const char*> cases[] = {
        {R"({"steps": [{"keysDown": )" + deep + "}]}", "test.json: nested 100003 levels deep"},
        {R"({"steps": [{"wait": 1e400}]})", "test.json: steps[0].wait: number out of range"},
        {R"({"steps": [)", "test.json: invalid JSON"},
    };
    for (const auto& [text, message] : cases) {
        std::string error;
        EXPECT_FALSE(SolveScript::ParseText(text, "test.json", error).has_value()) << message;
        // The message must open the error, so it starts with the file's name.
        EXPECT_EQ(error.rfind(message, 0), 0u) << error;
    }
}

TEST(SolveScript, ReadsEveryStepKind) {
    // The steps mix options that are given with options left out, so both the values read and the
    // defaults are checked below.
    const SolveScript s = Parse(json::parse(R"({
        "level": "@Heist02", "seed": 7, "speed": 5, "note": "the whole set",
        "steps": [
          {"waitUntil": "settled", "timeout": 5, "note": "robbers land"},
          {"lassoRobbers": [-2, 3], "within": 1},
          {"lasso": [0, 4]},
          {"drag": [[0, 6], [0, 12]], "fromRobber": [-2, 3], "speed": 3},
          {"tap": [1, 2]}, {"tapRobber": [1, 2]}, {"tapScreen": [0.5, 0.1]},
          {"wait": 2}, {"waitUntil": "won"}
        ]})"));
    EXPECT_EQ(s.level, "Heist02");
    EXPECT_EQ(s.seed, 7u);
    EXPECT_EQ(s.speed, 5.f);
    ASSERT_EQ(s.steps.size(), 9u);
    using K = app::SolveStep::Kind;
    // In the order of the steps above. The kinds are compared one by one, so a failure names the
    // step's index.
    const std::vector<K> kinds = {K::WaitUntil, K::LassoRobbers, K::Lasso, K::Drag,     K::Tap,
                                  K::TapRobber, K::TapScreen,    K::Wait,  K::WaitUntil};
    for (size_t i = 0; i < kinds.size(); ++i) EXPECT_EQ(s.steps[i].kind, kinds[i]) << i;
    // A wait's timeout is kept in seconds, the same field that gets the default of 30 further
    // down.
    EXPECT_EQ(s.steps[0].seconds, 5.f);
    // The "within" of lassoRobbers lands in the same field as the radius of a plain lasso.
    EXPECT_EQ(s.steps[1].radius, 1.f);
    EXPECT_EQ(s.steps[2].radius, 2.f);  // default loop radius
    // Just the two listed points: the fromRobber hint is not one of them.
    EXPECT_EQ(s.steps[3].through.size(), 2u);
    // The step's own speed wins over the script's 5.
    EXPECT_EQ(s.steps[3].speed, 3.f);
    EXPECT_EQ(s.steps[8].seconds, 30.f);  // default timeout
    EXPECT_EQ(s.steps[8].condition, app::SolveStep::Condition::Won);
}

TEST(SolveRunner, TapIsAPressAndAReleaseOnTheFloorPoint) {
    FakeWorld world;
    // Not 0, so a runner that ignored the floor and projected its points at height 0 would fail
    // the last check.
    world.floor = 0.5f;
    SolveRunner runner(Parse({{"steps", {{{"tap", {2, -3}}}}}}), world);
    const auto frames = Pointer(RunScript(runner, world));
    ASSERT_TRUE(runner.done()) << runner.error();
    // Two commands make the whole tap: one down, one up, both at the same place.
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_TRUE(frames[0].down);
    EXPECT_FALSE(frames[1].down);
    for (auto& f : frames) EXPECT_EQ(FakeWorld::ToWorld(f.position), (Vec2{2, -3}));
    for (float y : world.lastHeights) EXPECT_EQ(y, 0.5f);  // the points lie on the floor
}

TEST(SolveRunner, DragStartsOnTheNearestSelectedRobberAndMovesAtSpeed) {
    FakeWorld world;
    // All three positions are the origin and only the ref points differ, so a drag that started
    // from the position would begin at (0, 0). Seen from the hint (-1, 0), the selected ref points
    // are 4 and 7 units away, and the nearer one is taken.
    world.robbers = {{{0, 0, 0}, {-1, 0, 0}, false},  // nearest to the hint, but not selected
                     {{0, 0, 0}, {3, 0, 0}, true},
                     {{0, 0, 0}, {6, 0, 0}, true}};
    SolveRunner runner(Parse({{"speed", 6}, {"steps", {{{"drag", {{3, 5}}}, {"fromRobber", {-1, 0}}}}}}),
                       world);
    const auto frames = Pointer(RunScript(runner, world));
    ASSERT_TRUE(runner.done()) << runner.error();
    // The checks below index from the end and need a press, moves and a release to look at.
    ASSERT_GE(frames.size(), 4u);
    EXPECT_TRUE(frames.front().down);
    EXPECT_EQ(FakeWorld::ToWorld(frames.front().position), (Vec2{3, 0}));  // the selected robber's ref point
    // 6 units per second at 60 frames: 0.1 units a frame, so 50 moves to cover 5 units.
    for (size_t i = 1; i + 2 < frames.size(); ++i) {
        EXPECT_TRUE(frames[i].down);
        EXPECT_NEAR(
            glm::length(FakeWorld::ToWorld(frames[i].position) - FakeWorld::ToWorld(frames[i - 1].position)),
            0.1f, 1e-3f)
            << i;
    }
    // One press, 50 moves of 0.1 and one release make 52; the slack of one allows for rounding in
    // the last step.
    EXPECT_NEAR(static_cast<float>(frames.size()), 52.f, 1.f);
    // The loop above stops short of this frame, as the last move may be shorter than the others.
    // It must land exactly on the end point, and the release then happens in the same place.
    const auto& lastHeld = frames[frames.size() - 2];
    EXPECT_TRUE(lastHeld.down);
    EXPECT_EQ(FakeWorld::ToWorld(lastHeld.position), (Vec2{3, 5}));
    EXPECT_FALSE(frames.back().down);
    EXPECT_EQ(FakeWorld::ToWorld(frames.back().position), (Vec2{3, 5}));
}

TEST(SolveRunner, LoopsCloseWhereTheyStart) {
    FakeWorld world;
    SolveRunner runner(Parse({{"steps", {{{"lasso", {1, 2}}, {"radius", 2}}}}}), world);
    // At 8 units per second a frame covers 0.133 units, so the 12.57 units of the circle take
    // about 94 frames. The tolerance of 3 leaves room for the press and the release.
    const auto frames = Pointer(RunScript(runner, world));
    ASSERT_TRUE(runner.done()) << runner.error();
    // About the circumference (12.6 units) at the default 8 units per second.
    EXPECT_NEAR(static_cast<float>(frames.size()), 12.57f / (8.f / 60.f), 3.f);
    for (auto& f : frames) EXPECT_NEAR(glm::length(FakeWorld::ToWorld(f.position) - Vec2{1, 2}), 2.f, 0.01f);
    // Compared exactly and not within a tolerance: the release must fall on the very point of the
    // press.
    EXPECT_EQ(frames.front().position, frames.back().position);
    EXPECT_FALSE(frames.back().down);
}

TEST(SolveRunner, LassoRobbersFitsTheLoopAroundThoseNear) {
    FakeWorld world;
    world.robbers = {
        {{}, {0, 0, 0}, false}, {{}, {1, 0, 0}, false}, {{}, {0.5f, 0, 1}, false}, {{}, {9, 0, 9}, false}};
    SolveRunner runner(Parse({{"steps", {{{"lassoRobbers", {0, 0}}, {"within", 2}}}}}), world);
    const auto frames = Pointer(RunScript(runner, world));
    ASSERT_TRUE(runner.done()) << runner.error();
    // The mean of the three robbers within 2 units of the origin: (0 + 1 + 0.5) / 3 and (0 + 0 +
    // 1) / 3. The one at (9, 9) is left out.
    const Vec2 center{0.5f, 1.f / 3.f};
    // The robber at (0.5, 1) is 0.667 from the centre and the other two are 0.601, so the radius
    // is 0.667 + 0.6, about 1.267.
    const float radius = 2.f / 3.f + 0.6f;  // the farthest of the three (0.5, 1), plus the margin
    for (auto& f : frames) EXPECT_NEAR(glm::length(FakeWorld::ToWorld(f.position) - center), radius, 0.01f);

    // The loop ends where it starts, and a release selects whoever is under it: it starts on
    // the side away from the robbers left out.
    EXPECT_LT(FakeWorld::ToWorld(frames.front().position).x, center.x - 0.5f);
    // The only robber left out stands at (9, 9), so the opposite side of the loop is about 0.9
    // below the centre on both axes, well past the 0.5 asked for.
    EXPECT_LT(FakeWorld::ToWorld(frames.front().position).y, center.y - 0.5f);

    // A robber left out close by: the loop passes midway between.
    world.robbers.push_back({{}, {2.2f, 0, 1.f / 3.f}, false});
    // The new robber is 2.23 from the origin, so it is still outside "within", but only 1.7 from
    // the centre. Midway between 0.667 and 1.7 is 1.183, which is tighter than the 1.267 that the
    // usual margin would give.
    SolveRunner tight(Parse({{"steps", {{{"lassoRobbers", {0, 0}}, {"within", 2}}}}}), world);
    for (const auto& f : Pointer(RunScript(tight, world)))
        EXPECT_NEAR(glm::length(FakeWorld::ToWorld(f.position) - center), (2.f / 3.f + 1.7f) / 2.f, 0.01f);

    // The script parses, as only the world knows where robbers are; the failure comes when the
    // step runs. With "within" left out the reach is 1.5, and the nearest robber is 20 away.
    SolveRunner none(Parse({{"steps", {{{"lassoRobbers", {-20, 0}}}}}}), world);
    RunScript(none, world);
    EXPECT_TRUE(none.failed());
    EXPECT_NE(
        none.error().find("test.json: steps[0] (lassoRobbers): no living robber within 1.5 of (-20, 0)"),
        std::string::npos)
        << none.error();
}

TEST(SolveRunner, WaitsOnTimeAndEvents) {
    FakeWorld world;
    SolveRunner runner(Parse({{"steps", {{{"wait", 0.5}}, {{"waitUntil", "won"}}, {{"tap", {0, 0}}}}}}),
                       world);
    int frame = 0;
    // Counts the calls made while the first step lasts. Half a second is 30 frames, and since time
    // moves after each call, it is the 31st call that first sees it gone. The limit of 300 keeps a
    // wait that never ends from hanging the test.
    for (; frame < 300 && runner.stepIndex() == 0; ++frame) {
        EXPECT_FALSE(runner.NextFrame());
        world.time += 1.f / 60.f;
    }
    EXPECT_NEAR(static_cast<float>(frame), 31.f, 1.f);  // half a second of frames
    // With no win reported, the runner stays on the second step and gives no pointer.
    for (int i = 0; i < 10; ++i) {
        EXPECT_FALSE(runner.NextFrame());
        world.time += 1.f / 60.f;
    }
    EXPECT_EQ(runner.stepIndex(), 1u);
    // The count rises from 0 to 1 before the next call, which is what the wait is looking for.
    world.events["Level_Win_"] = 1;
    const auto next = runner.NextFrame();  // the wait ends and the tap starts in the same frame
    ASSERT_TRUE(next);
    EXPECT_TRUE(next->down);
}

// The tutorial's coach: a prompt counts once it is fully shown with input let through; a
// blocked screen is its own wait.
TEST(SolveRunner, WaitsOnTheCoachsPromptsAndItsBlocking) {
    FakeWorld world;
    world.blocking = true;
    SolveRunner runner(Parse({{"steps",
                               {{{"waitUntil", "inputBlocked"}},
                                {{"waitUntil", "prompt"}, {"prompt", "driving"}, {"timeout", 2}},
                                {{"tap", {0, 0}}}}}}),
                       world);
    // Time is not moved for this runner, so the 2 second timeout of the prompt wait cannot run out
    // during the checks.
    EXPECT_FALSE(runner.NextFrame());
    EXPECT_EQ(runner.stepIndex(), 1u) << "blocked at once";
    // Here input is let through but the prompt is the wrong one; the next check turns this round,
    // with the right prompt while input is blocked. Neither half is enough by itself.
    world.prompt = "selection";
    world.blocking = false;
    EXPECT_FALSE(runner.NextFrame()) << "another prompt";
    world.prompt = "driving";
    world.blocking = true;
    EXPECT_FALSE(runner.NextFrame()) << "shown, but input is held back";
    world.blocking = false;
    // Both halves hold now, and the tap's press comes from the very call that ends the wait.
    const auto tap = runner.NextFrame();
    ASSERT_TRUE(tap);
    EXPECT_TRUE(tap->down);

    // The world still shows "driving", so a wait for "key" can only time out. The error names the
    // prompt as well as the step.
    SolveRunner never(Parse({{"steps", {{{"waitUntil", "prompt"}, {"prompt", "key"}, {"timeout", 1}}}}}),
                      world);
    RunScript(never, world);
    EXPECT_NE(never.error().find("steps[0] (waitUntil prompt key): not met after 1 s"), std::string::npos)
        << never.error();
}

TEST(SolveRunner, AnEventBeforeTheWaitStillCountsOnce) {
    FakeWorld world;
    world.events["Level_Fail_"] = 2;  // from before the script started: not counted
    SolveRunner runner(
        Parse({{"steps",
                {{{"tap", {0, 0}}}, {{"waitUntil", "failed"}}, {{"waitUntil", "failed"}, {"timeout", 1}}}}}),
        world);
    // The first call starts the script and takes the 2 failures already there as its starting
    // count.
    runner.NextFrame();
    // The third failure comes before the wait for it has begun, while the tap is still going on.
    world.events["Level_Fail_"] = 3;  // during the tap
    RunScript(runner, world);
    // The first wait takes the failure, the second finds none and gives up.
    EXPECT_TRUE(runner.failed());
    // Index 2 shows that the first wait was met and that the second is the one that failed; a
    // failure taken once is not there for the next wait.
    EXPECT_EQ(runner.stepIndex(), 2u);
    EXPECT_NE(runner.error().find("steps[2] (waitUntil failed): not met after 1 s"), std::string::npos)
        << runner.error();
}

TEST(SolveRunner, SettledWaitsUntilEveryRobberStandsStill) {
    FakeWorld world;
    // The first robber never moves, so the wait must look at all of them and not stop at the first
    // that stands still.
    world.robbers = {{{0, 0, 0}, {}, false}, {{5, 0, 0}, {}, false}};
    SolveRunner runner(Parse({{"steps", {{{"waitUntil", "settled"}}}}}), world);
    int frame = 0;
    // 600 frames are 10 seconds, well below the default timeout of 30, so the runner cannot fail
    // by timeout within this loop.
    for (; frame < 600 && !runner.done(); ++frame) {
        runner.NextFrame();
        world.time += 1.f / 60.f;
        if (frame < 60) world.robbers[1].position.x += 0.05f;  // 3 units per second for a second
    }
    ASSERT_TRUE(runner.done()) << runner.error();
    // The second robber moves through the first 60 frames; a quarter of a second is 15 more, and
    // one further call sees that the time is up.
    EXPECT_NEAR(static_cast<float>(frame), 60.f + 16.f, 2.f);  // a quarter second after the last move

    FakeWorld empty;
    SolveRunner never(Parse({{"steps", {{{"waitUntil", "settled"}, {"timeout", 2}}}}}), empty);
    RunScript(never, empty);
    EXPECT_TRUE(never.failed());  // nobody alive: nothing to settle
}

TEST(SolveRunner, PointsOffTheScreenFailTheScript) {
    FakeWorld world;
    // The drag is 200 units, or 25 s at the default speed, so it parses. World z 96 is pixel 1920,
    // the bottom edge, and the script fails at the first point beyond it, partway through the
    // gesture.
    SolveRunner runner(Parse({{"steps", {{{"drag", {{0, 0}, {0, 200}}}}}}}), world);
    const auto frames = Pointer(RunScript(runner, world));
    EXPECT_TRUE(runner.failed());
    EXPECT_NE(runner.error().find("steps[0] (drag): the point (0, 96"), std::string::npos) << runner.error();
    for (auto& f : frames) EXPECT_TRUE(f.down);  // it stops where the finger left the screen
}

// A drag from a robber far from its path is only known to be long once the robber is found.
TEST(SolveRunner, GestureTooLongToPlanFailsTheScript) {
    FakeWorld world;
    // The only selected robber is taken however far it is from the hint. The script lists a single
    // point, so its length is not known when it is parsed; from here it is 5000 units, 625 s at
    // the default speed against a limit of 120.
    world.robbers = {{Vec3{5000.f, 0.f, 0.f}, Vec3{5000.f, 0.f, 0.f}, true}};
    SolveRunner runner(Parse({{"steps", {{{"drag", {{0, 0}}}, {"fromRobber", {0, 0}}}}}}), world);
    RunScript(runner, world);
    ASSERT_TRUE(runner.failed());
    EXPECT_NE(runner.error().find("steps[0] (drag): the gesture is 5e+03 units long"), std::string::npos)
        << runner.error();
}

TEST(SolveRunner, TapScreenUsesScreenFractions) {
    FakeWorld world;
    SolveRunner runner(Parse({{"steps", {{{"tapScreen", {0.25, 0.75}}}}}}), world);
    const auto frames = Pointer(RunScript(runner, world));
    ASSERT_EQ(frames.size(), 2u);
    // A quarter of the width 1080 is 270, and three quarters of the height 1920 is 1440.
    EXPECT_EQ(frames[0].position, (Vec2{270.f, 1440.f}));
    EXPECT_TRUE(frames[0].down);
    EXPECT_FALSE(frames[1].down);
}

}  // namespace

namespace {

// Scripts name their room by its level data asset, so a room inserted into the catalogue moves
// the index the script plays, never the room.
TEST(SolveScript, RoomIsFoundByItsLevelDataWhereverTheCatalogueHasIt) {
    // The assets are shared by the whole process, so they are emptied before the test adds its own
    // and again at the end.
    engine::Assets& assets = engine::Assets::Get();
    assets.Reset();
    // RoomLoose exists as level data but is not listed in the bank, which makes it a different
    // error from a name that does not exist at all.
    for (const char* name : {"RoomA", "RoomB", "RoomNew", "RoomTuto", "RoomLoose"})
        assets.AddAssetJson({{"type", "LevelData"}, {"name", name}});
    // Indices run on across chapters: RoomNew is 0, RoomA 1 and RoomB 2, though RoomB is the first
    // of its chapter. The tutorial stands outside the count as -1.
    assets.AddAssetJson(json::parse(R"({"type": "LevelsBank", "name": "Bank", "tutoLevel": "@RoomTuto",
        "chapters": [{"subLevels": ["@RoomNew", "@RoomA"]}, {"subLevels": ["@RoomB"]}]})"));
    struct Case {
        const char* level;
        std::optional<int> index;
        const char* error;
    };
    // RoomB is written without the "@" to show that both spellings find the room.
    const Case cases[] = {
        {"@RoomA", 1, ""},
        {"RoomB", 2, ""},
        {"@RoomTuto", -1, ""},
        {"@RoomLoose", std::nullopt, "test.json: level: \"@RoomLoose\" is not in the level catalogue"},
        {"@NoSuchRoom", std::nullopt, "test.json: level: no level data asset named \"@NoSuchRoom\""},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(app::ResolveSolveLevel(Parse({{"level", c.level}, {"steps", json::array()}}), error),
                  c.index)
            << c.level;
        // For rooms that are found this compares with an empty string, so success must leave no
        // message behind.
        EXPECT_EQ(error, c.error) << c.level;
    }
    assets.Reset();
}

// `--check` over a folder of scripts: a script naming a room the catalogue lacks, and every
// catalogued room that no script plays.
TEST(SolveScript, CheckReportsMissingRoomsAndRoomsWithoutAScript) {
    namespace fs = std::filesystem;
    engine::Assets& assets = engine::Assets::Get();
    assets.Reset();
    for (const char* name : {"RoomA", "RoomB", "RoomTuto"})
        assets.AddAssetJson({{"type", "LevelData"}, {"name", name}});
    assets.AddAssetJson(json::parse(R"({"type": "LevelsBank", "name": "Bank", "tutoLevel": "@RoomTuto",
        "chapters": [{"subLevels": ["@RoomA", "@RoomB"]}]})"));
    // The process id keeps test processes that run at the same time out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("lootloop_check_scripts_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Between them the scripts play RoomA and the tutorial and name one unknown room, so RoomB is
    // the only catalogued room without a script.
    const std::pair<const char*, const char*> files[] = {
        {"a.json", R"({"level": "@RoomA", "steps": []})"},
        {"gone.json", R"({"level": "@RoomGone", "steps": []})"},
        {"tuto.json", R"({"level": "@RoomTuto", "steps": []})"},
    };
    for (const auto& [name, text] : files) std::ofstream(dir / name) << text;
    const auto problems = app::CheckSolutionScripts(dir.string());
    // The lists are compared whole, so the order counts: problems in the scripts come first, then
    // the rooms nobody plays. Positions in the bank are counted from 0, which makes RoomB
    // subLevels[1].
    const std::vector<std::string> expected = {
        (dir / "gone.json").string() + ": level: no level data asset named \"@RoomGone\"",
        "@Bank: chapters[0].subLevels[1]: \"@RoomB\" has no solution script in " + dir.string(),
    };
    EXPECT_EQ(problems, expected);
    fs::remove_all(dir);
    assets.Reset();
}

}  // namespace
