#pragma once
// Solution scripts: a level played as a player would, with gestures given in world space
// (on the floor, x and z) and waits on what happens in the level. The runner turns each
// gesture into one pointer frame per game frame through the main camera, and feeds them
// through the same input path as a finger on the screen, headless or in the window.
//
//   {
//     "level": "@Heist01",          the room, by its level data asset (optional; --level wins)
//     "seed": 1,                    optional; wins over --seed (with a warning)
//     "speed": 8,                   pointer speed over the floor in units per second (optional)
//     "steps": [
//       {"waitUntil": "settled"},                      wait for a condition (below)
//       {"lassoRobbers": [-2, 3], "within": 1.5},     a loop around the living robbers within 1.5
//                                                     of (x, z), midway to the next robbers, begun
//                                                     and ended where it passes farthest from them
//       {"lasso": [0, 4], "radius": 2},               a loop of that radius around (x, z), begun
//                                                     and ended on its -z side
//       {"drag": [[0, 6], [0, 12]], "fromRobber": [-2, 3]}, press on the selected robber nearest
//                                                     (x, z), then drag through the points
//       {"drag": [[1, 1], [4, 1]]},                   press at the first point, drag through the rest
//       {"tap": [1, 2]}, {"tapRobber": [1, 2]},       press and release at a point / on a robber
//       {"tapScreen": [0.5, 0.1]},                    a tap in screen fractions: u from the left edge,
//                                                     v from the BOTTOM edge (0..1; [0.5, 0.1] is
//                                                     near the bottom middle)
//       {"wait": 2},                                  seconds of game time
//       {"waitUntil": "won", "timeout": 60}
//     ]
//   }
//
// Conditions: "spawned" (a robber is alive), "settled" (every living robber has stood still for
// a quarter of a second), "selected" (a robber is selected), "levelStarted", "won", "failed"
// (a "Level_Start_", "Level_Win_" or "Level_Fail_" progression event is sent after the wait
// began); and the tutorial's coach: {"waitUntil": "prompt", "prompt": "selection" | "driving" |
// "key"} (that prompt's text is fully shown and input is let through, so a gesture now is
// played), "inputBlocked" (the coach's dark overlay holds input back). A wait gives up after "timeout"
// seconds of game time (default 30) and the script fails. Any step may carry "speed" (gestures) and "note"
// (free text for the reader).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>
#include "app/GameSession.h"
#include "engine/core/Math.h"
#include "nlohmann/json.hpp"

namespace app {

// ---- The script ----

struct SolveStep {
    enum class Kind { Wait, WaitUntil, Lasso, LassoRobbers, Drag, Tap, TapRobber, TapScreen };
    enum class Condition { Spawned, Settled, Selected, LevelStarted, Won, Failed, Prompt, InputBlocked };

    Kind kind = Kind::Wait;
    Condition condition = Condition::Settled;
    float seconds = 0.f;                     // Wait: duration; WaitUntil: timeout
    engine::Vec2 at{0.f};                    // (x, z) on the floor; screen fractions for TapScreen
    float radius = 2.f;                      // Lasso: loop radius; LassoRobbers: how near the robbers must be
    std::optional<engine::Vec2> fromRobber;  // Drag: start on the robber nearest this point
    std::vector<engine::Vec2> through;       // Drag: the points after the start
    std::optional<float> speed;
    std::string prompt;  // WaitUntil prompt: "selection", "driving" or "key"
    int line = 0;        // index in "steps", for messages
};

const char* ConditionName(SolveStep::Condition c);

struct SolveScript {
    std::optional<std::string> level;  // name of the room's LevelData asset (no "@")
    std::optional<uint32_t> seed;
    float speed = 8.f;
    std::vector<SolveStep> steps;
    std::string file;

    // Null (with `error` naming the file, the step and the field) when the script is malformed.
    static std::optional<SolveScript> Parse(const nlohmann::json& j, const std::string& file,
                                            std::string& error);
    // The same from the text of a file (bounded nesting; numbers beyond range are errors).
    static std::optional<SolveScript> ParseText(const std::string& text, const std::string& file,
                                                std::string& error);
    // Refuses what is not a regular file or is larger than kMaxScriptBytes.
    static std::optional<SolveScript> Load(const std::string& path, std::string& error);
    static constexpr size_t kMaxScriptBytes = 4u << 20;
};

// Every script under `dir` (assets/solutions), for `lootloop --check`: one problem per bad file
// or per room that is not in the catalogue. The data assets must be loaded.
std::vector<std::string> CheckSolutionScripts(const std::string& dir);

// ---- What the runner needs of the game ----

struct SolveRobber {
    engine::Vec3 position{0.f};
    engine::Vec3 refPoint{0.f};  // where the drawing control sees the robber on the floor
    bool selected = false;
};

class SolveWorld {
public:
    virtual ~SolveWorld() = default;
    // Pixels, origin bottom left; null when the point is behind the camera or there is none.
    virtual std::optional<engine::Vec2> ToScreen(const engine::Vec3& world) = 0;
    virtual engine::Vec2 ScreenSize() = 0;
    // Height of the floor under (x, z): what a finger on that spot touches.
    virtual float FloorHeight(float x, float z) = 0;
    virtual std::vector<SolveRobber> LivingRobbers() = 0;
    // Seconds of the run since the start, unscaled: waits go on while the game is paused.
    virtual float GameTime() = 0;
    // How many progression events whose name starts with `prefix` were sent so far.
    virtual int EventCount(const std::string& prefix) = 0;
    // What the tutorial's coach shows: the prompt ("selection", "driving", "key") whose text is
    // fully shown, or "" (no coach, no text, or a text still fading); and whether its overlay
    // holds input back.
    virtual std::string CoachPrompt() { return {}; }
    virtual bool CoachBlocking() { return false; }
};

// The running game: the main camera, the floor under the drawing control's lasso layers, the
// crowd's lists, the analytics events of this run.
std::unique_ptr<SolveWorld> MakeSceneSolveWorld();

// ---- The runner ----

struct PointerCommand {
    engine::Vec2 position{0.f};  // pixels
    bool down = false;
};

class SolveRunner {
public:
    SolveRunner(SolveScript script, SolveWorld& world, float frameDelta = 1.f / 60.f);

    // The pointer for the coming frame, or null when the pointer is left alone (waits).
    // Call once per frame, before the frame runs.
    std::optional<PointerCommand> NextFrame();

    bool done() const { return done_; }  // every step ran
    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }
    // Index of the step being run (steps.size() once done).
    size_t stepIndex() const { return step_; }

    // Feeds the session from its beforeFrame hook (scripted input only, SDL input is ignored).
    // The runner must outlive the session's use of the hook.
    void Attach(GameSession& session);

private:
    struct Planned {
        engine::Vec3 world{0.f};
        std::optional<engine::Vec2> screen;  // TapScreen: fixed pixels
        bool down = false;
    };
    void BeginStep();
    bool PlanGesture(const SolveStep& s);
    void PlanStroke(const std::vector<engine::Vec3>& points, float speed);
    void PlanLoop(engine::Vec2 center, float radius, float speed, float startAngle);
    void PlanTap(engine::Vec3 at);
    bool WaitMet(const SolveStep& s);
    std::string Describe(const SolveStep& s) const;
    void Fail(const std::string& why);
    engine::Vec3 Floor(engine::Vec2 xz);

    SolveScript script_;
    SolveWorld& world_;
    float frameDelta_;
    size_t step_ = 0;
    bool stepBegun_ = false;
    bool done_ = false;
    std::string error_;
    std::vector<Planned> planned_;
    size_t plannedNext_ = 0;
    float waitStart_ = 0.f;
    int eventsAtStart_ = 0;
    // "settled": when every robber was last seen still, and where they were.
    std::vector<engine::Vec3> lastPositions_;
    float lastTime_ = 0.f;
    float stillSince_ = -1.f;
    // Progression events already answered by a wait, per condition.
    int consumed_[8] = {};
};

// What the command line set itself.
struct SolveOverrides {
    std::optional<uint32_t> seed;
    bool level = false;
};

// The saved level index of the script's room, looked up in the loaded catalogue; null with
// `error` set when the script names no room that the catalogue holds (also null, with no error,
// when it names none).
std::optional<int> ResolveSolveLevel(const SolveScript& script, std::string& error);

// Seed and room of the script into the options: --level wins over the script's room, the
// script's seed over --seed (said on stderr). Loads the data assets to find the room; false with
// `error` set when it cannot be found.
bool ApplySolveOptions(const SolveScript& script, GameOptions& options, const SolveOverrides& given,
                       std::string& error);

}  // namespace app
