/*
 * Turns a JSON solution script into pointer input that plays a level, one sample a frame. Parsing
 * checks the steps before anything runs. SolveRunner then walks them with a cursor: a gesture is
 * planned whole as a list of pointer samples when its step begins and handed out frame by frame,
 * while a wait holds the cursor until its condition is met. What the runner knows of the game
 * comes through SolveWorld, whose scene-backed version stands at the end. Seed and level must be
 * applied to the options before the session is created, and the runner attached afterwards.
 */
#include "app/Solve.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include "engine/assets/Assets.h"
#include "engine/core/ContentError.h"
#include "engine/core/JsonInput.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Analytics.h"
#include "engine/render/Camera.h"
#include "engine/render/GraphicsContext.h"
#include "game/crowd/CrowdRuntimeReference.h"
#include "game/crowd/FlockAgent.h"
#include "game/drawing/DrawingSystem.h"
#include "game/levels/LevelData.h"
#include "game/levels/LevelsBank.h"
#include "game/tutorial/GestureTutoAnimSystem.h"

namespace app {

using engine::Vec2;
using engine::Vec3;
using json = nlohmann::json;

namespace {

// Seconds a waitUntil may take when the step gives no timeout of its own.
constexpr float kDefaultTimeout = 30.f;
// Upper bound for both the length of a wait and the timeout of a waitUntil.
constexpr float kMaxSeconds = 3600.f;
// Gestures are planned one pointer sample per frame up front, so each is bounded: points
// inside the world, a pointer speed a finger can have, and at most two minutes a gesture
// (7,200 samples at 60 frames a second). Beyond these a script is refused, naming the step.
constexpr float kMaxCoordinate = 10000.f;
// The lower bound keeps the division by speed in the length checks well defined. With the limit of
// 120 seconds it allows 12 units at the slowest speed.
constexpr float kMinSpeed = 0.1f, kMaxSpeed = 1000.f;
constexpr float kMaxGestureSeconds = 120.f;
// "settled": every living robber slower than this (units per second) for kSettleTime seconds.
constexpr float kSettleSpeed = 0.25f;
constexpr float kSettleTime = 0.25f;
// A loop is drawn as a polygon of this many sides before it is walked at speed.
constexpr int kLoopSides = 64;
// How far a loop fitted around robbers passes outside the farthest of them, at most.
constexpr float kLoopMargin = 0.6f;

// Pairs a script key with its kind. ParseStep searches the table by key and ActionKey searches it
// by kind for messages. A new action also needs its options in OptionsOf, its fields in ParseStep
// and its samples in PlanGesture.
struct ActionName {
    const char* key;
    SolveStep::Kind kind;
};
constexpr ActionName kActions[] = {
    {"wait", SolveStep::Kind::Wait},           {"waitUntil", SolveStep::Kind::WaitUntil},
    {"lasso", SolveStep::Kind::Lasso},         {"lassoRobbers", SolveStep::Kind::LassoRobbers},
    {"drag", SolveStep::Kind::Drag},           {"tap", SolveStep::Kind::Tap},
    {"tapRobber", SolveStep::Kind::TapRobber}, {"tapScreen", SolveStep::Kind::TapScreen},
};

// The same pairing for waitUntil. A new condition needs a case in WaitMet; one that counts
// analytics events also needs a prefix in PrefixOf and a place in the runner's constructor, which
// records the starting count.
struct ConditionEntry {
    const char* name;
    SolveStep::Condition condition;
};
constexpr ConditionEntry kConditions[] = {
    {"spawned", SolveStep::Condition::Spawned},   {"settled", SolveStep::Condition::Settled},
    {"selected", SolveStep::Condition::Selected}, {"levelStarted", SolveStep::Condition::LevelStarted},
    {"won", SolveStep::Condition::Won},           {"failed", SolveStep::Condition::Failed},
    {"prompt", SolveStep::Condition::Prompt},     {"inputBlocked", SolveStep::Condition::InputBlocked},
};
// These words must match what CoachPrompt returns, because WaitMet compares the two as strings.
constexpr const char* kPrompts[] = {"selection", "driving", "key"};

const char* ActionKey(SolveStep::Kind k) {
    for (const auto& a : kActions)
        if (a.kind == k) return a.key;
    return "?";
}

// Defined by exclusion: a kind added later counts as a gesture, and is sent to PlanGesture, unless
// it is named here.
bool IsGesture(SolveStep::Kind k) {
    return k != SolveStep::Kind::Wait && k != SolveStep::Kind::WaitUntil;
}

// The option keys each action accepts besides its own key and "note".
std::vector<std::string> OptionsOf(SolveStep::Kind k) {
    switch (k) {
        case SolveStep::Kind::Wait:
            return {};
        case SolveStep::Kind::WaitUntil:
            return {"timeout", "prompt"};
        case SolveStep::Kind::Lasso:
            return {"radius", "speed"};
        case SolveStep::Kind::LassoRobbers:
            return {"within", "speed"};
        case SolveStep::Kind::Drag:
            return {"fromRobber", "speed"};
        case SolveStep::Kind::Tap:
        case SolveStep::Kind::TapRobber:
        case SolveStep::Kind::TapScreen:
            return {};
    }
    return {};
}

// Three significant digits, not three decimals: 12.3456 gives 12.3 and 10000 gives 1e+04. Good
// enough for messages, too coarse for anything that is read back.
std::string Fmt(float v) {
    std::ostringstream s;
    s.precision(3);
    s << v;
    return s.str();
}
std::string Fmt(Vec2 v) {
    return "(" + Fmt(v.x) + ", " + Fmt(v.y) + ")";
}

// Null for the conditions that are not counted as events. EventCount takes a std::string, which
// must not be built from null, so callers pass only the three conditions listed here.
const char* PrefixOf(SolveStep::Condition c) {
    switch (c) {
        case SolveStep::Condition::LevelStarted:
            return "Level_Start_";
        case SolveStep::Condition::Won:
            return "Level_Win_";
        case SolveStep::Condition::Failed:
            return "Level_Fail_";
        default:
            return nullptr;
    }
}

// Reads the fields of one step; `step` is "steps[i]" of `file`.
class StepReader {
public:
    // Keeps references to the step's JSON and to the error text, so a reader must not outlive the
    // ParseStep call that made it.
    StepReader(const json& j, std::string file, std::string step, std::string& error)
        : j_(j), file_(std::move(file)), step_(std::move(step)), error_(error) {}

    // Returns false so that a check can report and leave in one statement.
    bool Fail(const std::string& field, const std::string& why) {
        error_ = engine::ContentErrorText(file_, step_, field, why);
        return false;
    }
    // The key must exist: j_ is const, and looking up a missing key in a const object is
    // undefined. Optional fields are therefore tested with contains before they get here. Both
    // bounds are inclusive.
    bool Number(const std::string& key, float& out, float lo, float hi) {
        const json& v = j_[key];
        // Compared as a double, before narrowing, so a value such as 1e300 is refused here and
        // never converted to a float that cannot hold it.
        if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < lo || v.get<double>() > hi)
            return Fail(key, "expected a number from " + Fmt(lo) + " to " + Fmt(hi) + ", got " +
                                 engine::ShortDump(v));
        out = v.get<float>();
        return true;
    }
    bool Positive(const std::string& key, float& out, float hi) {
        if (!Number(key, out, 0.f, hi)) return false;
        // Tested on the narrowed float, so this catches more than a literal 0: 1e-60 passes the
        // range check as a double but becomes 0 as a float.
        if (out <= 0.f) return Fail(key, "expected a number above 0, got " + engine::ShortDump(j_[key]));
        return true;
    }
    bool Point(const json& v, const std::string& field, Vec2& out) {
        // The size is checked before the elements are touched. The negated comparison also refuses
        // a NaN, which would slip through a plain "greater than" test.
        if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number() ||
            !(std::fabs(v[0].get<double>()) <= kMaxCoordinate) ||
            !(std::fabs(v[1].get<double>()) <= kMaxCoordinate))
            return Fail(field, "expected a point [x, z] within the world (" + Fmt(-kMaxCoordinate) + ".." +
                                   Fmt(kMaxCoordinate) + "), got " + engine::ShortDump(v));
        // The second number is the world's z, although it sits in the y of the Vec2. Floor puts it
        // back in place.
        out = {v[0].get<float>(), v[1].get<float>()};
        return true;
    }
    bool Point(const std::string& key, Vec2& out) { return Point(j_[key], key, out); }

private:
    const json& j_;
    std::string file_, step_;
    std::string& error_;
};

// Seconds a gesture of `length` units takes at `speed`; a failure naming both beyond the limit.
bool GestureFits(StepReader& r, const std::string& key, float length, float speed) {
    // A lasso of radius 2 is about 12.6 units around. At 1 unit per second that takes 12.6 s and
    // passes; at 0.1 it takes about 126 s and is refused.
    const float seconds = length / speed;
    if (seconds <= kMaxGestureSeconds) return true;
    return r.Fail(key, "the gesture is " + Fmt(length) + " units long, " + Fmt(seconds) + " s at " +
                           Fmt(speed) + " units per second (at most " + Fmt(kMaxGestureSeconds) +
                           " s a gesture)");
}

// Checks run from the general to the particular: an object, exactly one action, no foreign keys,
// the speed, then the action's own value. Later checks rely on the earlier ones, and the first
// problem ends the parse of the whole script. scriptSpeed is the pointer speed for steps that give
// none.
bool ParseStep(const json& j, const std::string& file, const std::string& step, float scriptSpeed,
               SolveStep& s, std::string& error) {
    StepReader r(j, file, step, error);
    if (!j.is_object()) return r.Fail("", "a step is an object such as {\"tap\": [x, z]}");
    const ActionName* action = nullptr;
    for (const auto& a : kActions)
        if (j.contains(a.key)) {
            // A step such as {"tap": [0, 0], "wait": 1} is refused instead of letting the order of
            // the table decide which action wins.
            if (action)
                return r.Fail("", std::string("one action per step (both \"") + action->key + "\" and \"" +
                                      a.key + "\")");
            action = &a;
        }
    if (!action) {
        std::string all;
        for (const auto& a : kActions) all += (all.empty() ? "" : ", ") + std::string(a.key);
        return r.Fail("", "no action (one of: " + all + ")");
    }
    s.kind = action->kind;
    const std::string key = action->key;
    const auto options = OptionsOf(s.kind);
    // Foreign keys are errors, so a misspelt option cannot quietly leave its default in force.
    // This also confines "speed" to the actions that list it, which is why the speed below is read
    // without looking at the kind.
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        if (k == key || k == "note") continue;
        if (std::find(options.begin(), options.end(), k) == options.end())
            return r.Fail(k, "not an option of \"" + key + "\"");
    }
    // s.speed stays empty when the step gives none, and the runner then falls back on the script's
    // speed.
    if (j.contains("speed")) {
        float v = 0.f;
        if (!r.Number("speed", v, kMinSpeed, kMaxSpeed)) return false;
        s.speed = v;
    }
    switch (s.kind) {
        case SolveStep::Kind::Wait:
            return r.Number(key, s.seconds, 0.f, kMaxSeconds);
        case SolveStep::Kind::WaitUntil: {
            const json& v = j[key];
            const ConditionEntry* found = nullptr;
            for (const auto& c : kConditions)
                if (v.is_string() && v.get<std::string>() == c.name) found = &c;
            if (!found) {
                std::string all;
                for (const auto& c : kConditions) all += (all.empty() ? "" : ", ") + std::string(c.name);
                return r.Fail(key, "unknown condition " + engine::ShortDump(v) + " (one of: " + all + ")");
            }
            s.condition = found->condition;
            // Stands unless "timeout" replaces it at the end of this case.
            s.seconds = kDefaultTimeout;
            if (s.condition == SolveStep::Condition::Prompt) {
                // A missing prompt becomes a JSON null, which matches no name and so ends in the
                // same message as a wrong one.
                const json& p = j.contains("prompt") ? j["prompt"] : json();
                for (const char* name : kPrompts)
                    if (p.is_string() && p.get<std::string>() == name) s.prompt = name;
                if (s.prompt.empty())
                    return r.Fail("prompt", "expected \"selection\", \"driving\" or \"key\", got " +
                                                engine::ShortDump(p));
            } else if (j.contains("prompt")) {
                return r.Fail("prompt", "only a \"prompt\" wait names a prompt");
            }
            return !j.contains("timeout") || r.Positive("timeout", s.seconds, kMaxSeconds);
        }
        case SolveStep::Kind::Lasso:
            // The radius when the step gives none. The conditions below are chained with &&, so
            // the length is judged only once point and radius are known to be valid.
            s.radius = 2.f;
            return r.Point(key, s.at) && (!j.contains("radius") || r.Positive("radius", s.radius, 100.f)) &&
                   GestureFits(r, j.contains("radius") ? "radius" : key, 2.f * engine::math::kPi * s.radius,
                               s.speed.value_or(scriptSpeed));
        case SolveStep::Kind::LassoRobbers:
            s.radius = 1.5f;
            return r.Point(key, s.at) && (!j.contains("within") || r.Positive("within", s.radius, 100.f)) &&
                   GestureFits(r, j.contains("within") ? "within" : key, 2.f * engine::math::kPi * s.radius,
                               s.speed.value_or(scriptSpeed));
        case SolveStep::Kind::Drag: {
            const json& v = j[key];
            if (!v.is_array() || v.empty()) return r.Fail(key, "expected a list of points [[x, z], ...]");
            for (size_t i = 0; i < v.size(); ++i) {
                Vec2 p;
                if (!r.Point(v[i], key + "[" + std::to_string(i) + "]", p)) return false;
                s.through.push_back(p);
            }
            if (j.contains("fromRobber")) {
                Vec2 p;
                if (!r.Point("fromRobber", p)) return false;
                s.fromRobber = p;
            }
            // Adds up the straight pieces: from [0, 0] through [3, 4] and [3, 10] is 5 + 6 = 11
            // units. This is an estimate, since the real stroke starts at the robber nearest to
            // fromRobber and follows the floor's height; PlanStroke measures again when the step
            // runs.
            float length = s.fromRobber ? glm::length(s.through.front() - *s.fromRobber) : 0.f;
            for (size_t i = 1; i < s.through.size(); ++i)
                length += glm::length(s.through[i] - s.through[i - 1]);
            return GestureFits(r, key, length, s.speed.value_or(scriptSpeed));
        }
        case SolveStep::Kind::Tap:
        case SolveStep::Kind::TapRobber:
            return r.Point(key, s.at);
        case SolveStep::Kind::TapScreen:
            if (!r.Point(key, s.at)) return false;
            // Point has only checked the world's bounds, which are far too wide for fractions of
            // the screen. Both edges, 0 and 1, are allowed.
            if (s.at.x < 0.f || s.at.x > 1.f || s.at.y < 0.f || s.at.y > 1.f)
                return r.Fail(key, "expected screen fractions from 0 to 1, got " + engine::ShortDump(j[key]));
            return true;
    }
    return true;
}

}  // namespace

const char* ConditionName(SolveStep::Condition c) {
    for (const auto& e : kConditions)
        if (e.condition == c) return e.name;
    return "?";
}

// ---- Parsing ----

std::optional<SolveScript> SolveScript::Parse(const json& j, const std::string& file, std::string& error) {
    SolveScript script;
    script.file = file;
    if (!j.is_object()) {
        error = engine::ContentErrorText(file, "", "", "a solution script is an object with \"steps\"");
        return std::nullopt;
    }
    // Unknown top-level fields are refused for the same reason as unknown options: a typo in
    // "seed" would otherwise run with another seed.
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        if (k != "level" && k != "seed" && k != "speed" && k != "steps" && k != "note") {
            error = engine::ContentErrorText(file, "", k, "unknown field (level, seed, speed, steps, note)");
            return std::nullopt;
        }
    }
    if (j.contains("level")) {
        // Named, not numbered: a room inserted into the catalogue must not shift every script.
        const json& v = j["level"];
        std::string name = v.is_string() ? v.get<std::string>() : std::string();
        // "@Heist01" and "Heist01" name the same level. A lone "@" is left empty and is refused
        // together with values that are not strings.
        if (!name.empty() && name.front() == '@') name.erase(0, 1);
        if (name.empty()) {
            error = engine::ContentErrorText(file, "", "level",
                                             "expected the name of a level data asset such as \"@Heist01\"");
            return std::nullopt;
        }
        script.level = name;
    }
    if (j.contains("seed")) {
        // Compared in 64 bits, so 4294967296 is refused and does not wrap around to 0. Negative
        // numbers and fractions fail the type test before that.
        if (!j["seed"].is_number_unsigned() || j["seed"].get<uint64_t>() > UINT32_MAX) {
            error = engine::ContentErrorText(file, "", "seed", "expected a non-negative 32-bit integer");
            return std::nullopt;
        }
        script.seed = j["seed"].get<uint32_t>();
    }
    // Must be read before the steps, because ParseStep uses it to judge how long a gesture without
    // its own speed takes.
    if (j.contains("speed")) {
        const json& v = j["speed"];
        if (!v.is_number() || !(v.get<double>() >= kMinSpeed) || v.get<double>() > kMaxSpeed) {
            error = engine::ContentErrorText(file, "", "speed",
                                             "expected a pointer speed in units per second from " +
                                                 Fmt(kMinSpeed) + " to " + Fmt(kMaxSpeed));
            return std::nullopt;
        }
        script.speed = v.get<float>();
    }
    if (!j.contains("steps") || !j["steps"].is_array()) {
        error = engine::ContentErrorText(file, "", "steps", "expected a list of steps");
        return std::nullopt;
    }
    const json& steps = j["steps"];
    for (size_t i = 0; i < steps.size(); ++i) {
        SolveStep s;
        // The step's index counted from 0, not a line of the file: the third step is reported as
        // steps[2].
        s.line = static_cast<int>(i);
        if (!ParseStep(steps[i], file, "steps[" + std::to_string(i) + "]", script.speed, s, error))
            return std::nullopt;
        script.steps.push_back(std::move(s));
    }
    return script;
}

std::optional<SolveScript> SolveScript::Load(const std::string& path, std::string& error) {
    std::string why;
    const std::optional<std::string> text = engine::ReadTextFile(path, why, kMaxScriptBytes);
    if (!text) {
        error = why;
        return std::nullopt;
    }
    return ParseText(*text, path, error);
}

std::optional<SolveScript> SolveScript::ParseText(const std::string& text, const std::string& file,
                                                  std::string& error) {
    json j;
    std::string why;
    if (!engine::ParseJson(text, j, why)) {
        // The JSON reader's message gets the file name here; Parse puts it into its own messages
        // itself.
        error = file + ": " + why;
        return std::nullopt;
    }
    return Parse(j, file, error);
}

// Works in two passes: load the scripts and collect the levels they name, then look for catalogued
// levels missing from that set. Nothing is played, so a level counts as covered once a script for
// it loads and its level resolves. The data assets are used as they are and must be loaded
// beforehand. A missing directory gives an empty list, with no complaint about missing scripts.
std::vector<std::string> CheckSolutionScripts(const std::string& dir) {
    namespace fs = std::filesystem;
    std::vector<std::string> problems;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return problems;
    std::vector<fs::path> files;
    for (auto& e : fs::recursive_directory_iterator(dir, ec))
        if (e.is_regular_file() && e.path().extension() == ".json") files.push_back(e.path());
    // Directory iteration has no specified order; sorting keeps the list of problems the same from
    // run to run.
    std::sort(files.begin(), files.end());
    // Holds level names without the "@", the form in which Parse stores them. A script without a
    // level may load without problems but covers nothing.
    std::set<std::string> solved;
    for (auto& f : files) {
        std::string error;
        const auto script = SolveScript::Load(f.string(), error);
        if (!script)
            problems.push_back(error);
        else if (script->level && !ResolveSolveLevel(*script, error))
            problems.push_back(error);
        else if (script->level)
            solved.insert(*script->level);
    }
    // Every room a player can reach has a script that proves it can be won.
    for (const game::LevelsBank* bank : engine::Assets::Get().All<game::LevelsBank>()) {
        // An empty slot in the catalogue is skipped. A level listed in two places is reported for
        // both, with the field that holds it.
        auto need = [&](const game::LevelData* level, const std::string& field) {
            if (level && !solved.count(level->name()))
                problems.push_back("@" + bank->name() + ": " + field + ": \"@" + level->name() +
                                   "\" has no solution script in " + dir);
        };
        need(bank->tutoLevel, "tutoLevel");
        for (size_t c = 0; c < bank->chapters.size(); ++c)
            for (size_t l = 0; l < bank->chapters[c].subLevels.size(); ++l)
                need(bank->chapters[c].subLevels[l],
                     "chapters[" + std::to_string(c) + "].subLevels[" + std::to_string(l) + "]");
    }
    return problems;
}

// ---- Running ----

SolveRunner::SolveRunner(SolveScript script, SolveWorld& world, float frameDelta)
    : script_(std::move(script)), world_(world), frameDelta_(frameDelta > 0.f ? frameDelta : 1.f / 60.f) {
    // A win or failure counts for the first wait on it after it happened.
    for (const auto c :
         {SolveStep::Condition::LevelStarted, SolveStep::Condition::Won, SolveStep::Condition::Failed})
        consumed_[static_cast<int>(c)] = world_.EventCount(PrefixOf(c));
}

// Gives, for example, "room.json: steps[2] (waitUntil prompt key)" for a wait on the key prompt.
std::string SolveRunner::Describe(const SolveStep& s) const {
    std::string d = script_.file + ": steps[" + std::to_string(s.line) + "] (" + ActionKey(s.kind);
    if (s.kind == SolveStep::Kind::WaitUntil) d += std::string(" ") + ConditionName(s.condition);
    if (!s.prompt.empty()) d += " " + s.prompt;
    return d + ")";
}

// The first reason stands and later ones are dropped, as they are likely to follow from it. It
// reads the current step, so it may only be called while step_ points at one.
void SolveRunner::Fail(const std::string& why) {
    if (error_.empty()) error_ = Describe(script_.steps[step_]) + ": " + why;
}

Vec3 SolveRunner::Floor(Vec2 xz) {
    return {xz.x, world_.FloorHeight(xz.x, xz.y), xz.y};
}

// Returns this frame's pointer sample, or nothing while waiting, after a failure or at the end.
// The loop lets several steps finish within one frame: a wait that is already met falls through,
// and the tap behind it presses in that same frame. A gesture counts as over only on the call
// after its last sample, so the script is done one frame after the final release.
std::optional<PointerCommand> SolveRunner::NextFrame() {
    while (!done_ && !failed()) {
        if (step_ >= script_.steps.size()) {
            done_ = true;
            break;
        }
        const SolveStep& s = script_.steps[step_];
        if (!stepBegun_) {
            BeginStep();
            // Planning can fail, for instance when no robber is alive, and leaves the reason in
            // error_.
            if (failed()) break;
        }
        if (IsGesture(s.kind)) {
            if (plannedNext_ < planned_.size()) {
                const Planned& p = planned_[plannedNext_++];
                // World points are projected when they are sent, not when they are planned, so a
                // stroke stays on its floor points while the camera moves.
                std::optional<Vec2> screen = p.screen ? p.screen : world_.ToScreen(p.world);
                const Vec2 size = world_.ScreenSize();
                if (!screen || screen->x < 0.f || screen->y < 0.f || screen->x > size.x ||
                    screen->y > size.y) {
                    Fail("the point " + Fmt(Vec2{p.world.x, p.world.z}) + " is not on the screen");
                    break;
                }
                return PointerCommand{*screen, p.down};
            }
        } else if (!WaitMet(s)) {
            break;
        }
        ++step_;
        stepBegun_ = false;
    }
    return std::nullopt;
}

// Clears what the previous step left behind and starts the clock for waits and timeouts. lastTime_
// needs no reset: with lastPositions_ empty the first settled check cannot count as still, and it
// sets the time itself.
void SolveRunner::BeginStep() {
    const SolveStep& s = script_.steps[step_];
    stepBegun_ = true;
    planned_.clear();
    plannedNext_ = 0;
    waitStart_ = world_.GameTime();
    lastPositions_.clear();
    // Negative means the robbers are not known to be standing still.
    stillSince_ = -1.f;
    if (IsGesture(s.kind)) PlanGesture(s);
}

// Fills planned_ from the world as it is at this moment; robbers that move later do not change the
// plan. A failure reaches NextFrame through error_, as BeginStep does not look at the return
// value.
bool SolveRunner::PlanGesture(const SolveStep& s) {
    const float speed = s.speed.value_or(script_.speed);
    // Finds the living robber closest to a point on the floor plane; squared distances are enough
    // for comparing, and the first one found wins a tie. With preferSelected the unselected are
    // passed over as soon as someone is selected, so a selected robber 5 units away beats an
    // unselected one at 1.
    auto nearest = [&](Vec2 at, bool preferSelected) -> std::optional<SolveRobber> {
        const auto robbers = world_.LivingRobbers();
        std::optional<SolveRobber> best;
        float bestSq = 0.f;
        const bool anySelected =
            std::any_of(robbers.begin(), robbers.end(), [](auto& r) { return r.selected; });
        for (const auto& r : robbers) {
            if (preferSelected && anySelected && !r.selected) continue;
            const float sq =
                glm::dot(Vec2{r.refPoint.x, r.refPoint.z} - at, Vec2{r.refPoint.x, r.refPoint.z} - at);
            if (!best || sq < bestSq) {
                best = r;
                bestSq = sq;
            }
        }
        if (!best) Fail("no robber is alive");
        return best;
    };
    switch (s.kind) {
        case SolveStep::Kind::Tap:
            PlanTap(Floor(s.at));
            return true;
        case SolveStep::Kind::TapRobber: {
            const auto r = nearest(s.at, false);
            if (r) PlanTap(Floor({r->refPoint.x, r->refPoint.z}));
            return r.has_value();
        }
        case SolveStep::Kind::TapScreen: {
            // Fractions become pixels here: (0.5, 0.25) on a 1080 by 1920 screen is (540, 480).
            // The screen position takes precedence in NextFrame, so the world point beside it is
            // only a filler.
            const Vec2 px = s.at * world_.ScreenSize();
            planned_.push_back({Vec3{0.f}, px, true});
            planned_.push_back({Vec3{0.f}, px, false});
            return true;
        }
        case SolveStep::Kind::Lasso:
            // At minus a quarter turn the cosine is 0 and the sine is -1, so the loop begins at
            // the centre's x and one radius below its z.
            PlanLoop(s.at, s.radius, speed, -engine::math::kPi / 2.f);
            return true;
        case SolveStep::Kind::LassoRobbers: {
            // Splits the living into those to catch and those to leave out. A robber exactly on
            // the edge of the radius is caught.
            std::vector<Vec2> near, others;
            for (const auto& r : world_.LivingRobbers()) {
                const Vec2 p{r.refPoint.x, r.refPoint.z};
                (glm::dot(p - s.at, p - s.at) <= s.radius * s.radius ? near : others).push_back(p);
            }
            if (near.empty()) {
                Fail("no living robber within " + Fmt(s.radius) + " of " + Fmt(s.at));
                return false;
            }
            // The loop is centred on the mean position of the robbers to catch, not on the
            // script's point, which only served to pick them.
            Vec2 center{0.f};
            for (const Vec2& p : near) center += p;
            center /= static_cast<float>(near.size());
            // The huge start value stands for "nobody else", which makes the margin decide the
            // radius. With a reach of 1 and the next robber at 1.8 the radius is min(1.6, 1.4) =
            // 1.4; with no other robber it is 1.6.
            float reach = 0.f, nearestOther = 1e9f;
            for (const Vec2& p : near) reach = std::max(reach, glm::length(p - center));
            for (const Vec2& p : others) nearestOther = std::min(nearestOther, glm::length(p - center));
            // Midway between the robbers to catch and the next ones, at most a comfortable
            // margin outside the first.
            const float radius = std::min(reach + kLoopMargin, (reach + nearestOther) / 2.f);
            // The finger lifts where it began, and a release selects whoever is under it: begin
            // where the loop passes farthest from the robbers left out.
            float bestStart = -engine::math::kPi / 2.f, bestClear = -1.f;
            // Tries the 64 corners of the loop as starting points; k = 16 is a quarter turn on, at
            // angle 0. With nobody left out the search is skipped and the default start stays.
            for (int k = 0; k < kLoopSides && !others.empty(); ++k) {
                const float a =
                    -engine::math::kPi / 2.f + 2.f * engine::math::kPi * static_cast<float>(k) / kLoopSides;
                const Vec2 p = center + radius * Vec2{std::cos(a), std::sin(a)};
                // A corner is judged by its closest outsider, since one robber under the finger is
                // enough to spoil the release.
                float clear = 1e9f;
                for (const Vec2& o : others) clear = std::min(clear, glm::length(o - p));
                if (clear > bestClear) {
                    bestClear = clear;
                    bestStart = a;
                }
            }
            PlanLoop(center, radius, speed, bestStart);
            return true;
        }
        case SolveStep::Kind::Drag: {
            std::vector<Vec3> points;
            if (s.fromRobber) {
                // The selected come first, so the drag starts on the group a preceding lasso
                // picked even when another robber stands closer to the given point.
                const auto r = nearest(*s.fromRobber, true);
                if (!r) return false;
                points.push_back(Floor({r->refPoint.x, r->refPoint.z}));
            }
            for (const Vec2& p : s.through) points.push_back(Floor(p));
            PlanStroke(points, speed);
            return true;
        }
        default:
            return false;
    }
}

// Press and release are separate samples and so fall into two successive frames.
void SolveRunner::PlanTap(Vec3 at) {
    planned_.push_back({at, std::nullopt, true});
    planned_.push_back({at, std::nullopt, false});
}

void SolveRunner::PlanStroke(const std::vector<Vec3>& points, float speed) {
    // Press on the first point, then one frame per `speed * frameDelta` units along the line,
    // the last held frame exactly on the last point, and the release there.
    const float stride = speed * frameDelta_;
    float length = 0.f;
    for (size_t i = 1; i < points.size(); ++i) length += glm::length(points[i] - points[i - 1]);
    // Measured again although the parser has checked the script, because robber positions and
    // floor heights are known only now. The negated comparisons also refuse values that are not
    // numbers, so the loop below always advances by a positive stride.
    if (!(stride > 0.f) || !(length / speed <= kMaxGestureSeconds)) {
        Fail("the gesture is " + Fmt(length) + " units long, " + Fmt(length / speed) + " s at " + Fmt(speed) +
             " units per second (at most " + Fmt(kMaxGestureSeconds) + " s a gesture)");
        return;
    }
    planned_.push_back({points.front(), std::nullopt, true});
    float carried = 0.f;  // distance walked past the last emitted position
    for (size_t i = 1; i < points.size(); ++i) {
        const Vec3 a = points[i - 1], b = points[i];
        const float len = glm::length(b - a);
        // Carrying the remainder over keeps the pace even around corners. With a stride of 0.5 and
        // segments of 1.2 and 1.0, the first emits at 0.5 and 1.0 and carries 0.2; the second then
        // emits at 0.3 and 0.8. A segment that ends exactly on a stride leaves its corner to the
        // next segment, which emits it at distance 0.
        float d = stride - carried;
        // The bound keeps the division by len away from a segment of no length, which emits
        // nothing and passes the remainder on unchanged.
        for (; d < len; d += stride) planned_.push_back({a + (b - a) * (d / len), std::nullopt, true});
        carried = len - (d - stride);
    }
    // With a single point the press already stands on the end, so only the release follows.
    if (points.size() > 1) planned_.push_back({points.back(), std::nullopt, true});
    planned_.push_back({points.back(), std::nullopt, false});
}

void SolveRunner::PlanLoop(Vec2 center, float radius, float speed, float startAngle) {
    // Closes where it began.
    std::vector<Vec3> ring;
    for (int k = 0; k <= kLoopSides; ++k) {
        // The remainder makes the last corner use the very angle of the first, so the ring closes
        // exactly and not just to within rounding.
        const float a =
            startAngle + 2.f * engine::math::kPi * static_cast<float>(k % kLoopSides) / kLoopSides;
        // The height is looked up for each corner on its own, so the loop follows uneven floor.
        ring.push_back(Floor(center + radius * Vec2{std::cos(a), std::sin(a)}));
    }
    PlanStroke(ring, speed);
}

// Asked once a frame for the current step. It is more than a query: a settled wait stores the
// positions for the next call, and an event wait uses up the events it saw.
bool SolveRunner::WaitMet(const SolveStep& s) {
    const float now = world_.GameTime();
    // A plain wait has no timeout. With 0 seconds it is met in the frame it begins.
    if (s.kind == SolveStep::Kind::Wait) return now - waitStart_ >= s.seconds;

    bool met = false;
    switch (s.condition) {
        case SolveStep::Condition::Spawned:
            met = !world_.LivingRobbers().empty();
            break;
        case SolveStep::Condition::Prompt:
            // Both must hold, or a gesture that follows the wait would begin while the coach still
            // blocks.
            met = world_.CoachPrompt() == s.prompt && !world_.CoachBlocking();
            break;
        case SolveStep::Condition::InputBlocked:
            met = world_.CoachBlocking();
            break;
        case SolveStep::Condition::Selected: {
            const auto robbers = world_.LivingRobbers();
            met = std::any_of(robbers.begin(), robbers.end(), [](auto& r) { return r.selected; });
            break;
        }
        case SolveStep::Condition::Settled: {
            const auto robbers = world_.LivingRobbers();
            // Stillness needs an earlier sample to compare with, so the first call never counts. A
            // changed number of robbers starts the measurement anew, as does a frame in which time
            // has not moved on.
            bool still = !robbers.empty() && robbers.size() == lastPositions_.size() && now > lastTime_;
            for (size_t i = 0; still && i < robbers.size(); ++i) {
                const Vec3 d = robbers[i].position - lastPositions_[i];
                // The allowed distance grows with the frame time: 0.25 units per second at 60
                // frames a second is about 0.004 units a frame. Height is left out, so only
                // movement across the floor counts.
                still = std::sqrt(d.x * d.x + d.z * d.z) <= kSettleSpeed * (now - lastTime_);
            }
            if (!still)
                stillSince_ = -1.f;
            else if (stillSince_ < 0.f)
                stillSince_ = lastTime_;
            // The still period is counted from the sample before the first quiet interval, so that
            // interval counts too. At 60 frames a second the quarter second is about 15 frames
            // without a break.
            met = stillSince_ >= 0.f && now - stillSince_ >= kSettleTime;
            // Stored whether or not the robbers were still, since the next call measures against
            // this frame.
            lastPositions_.clear();
            for (const auto& r : robbers) lastPositions_.push_back(r.position);
            lastTime_ = now;
            break;
        }
        case SolveStep::Condition::LevelStarted:
        case SolveStep::Condition::Won:
        case SolveStep::Condition::Failed: {
            const int count = world_.EventCount(PrefixOf(s.condition));
            int& seen = consumed_[static_cast<int>(s.condition)];
            // One wait uses up everything that has happened so far: with 1 seen and 3 counted it
            // is met and 3 becomes the new mark, so the next wait needs a fourth event.
            met = count > seen;
            if (met) seen = count;
            break;
        }
    }
    // The condition is judged before the clock, so one that comes true in the very frame the time
    // runs out still passes.
    if (!met && now - waitStart_ > s.seconds) Fail("not met after " + Fmt(s.seconds) + " s");
    return met;
}

// The hook holds a bare pointer to this runner, which must therefore stay alive and in place for
// as long as the session runs frames.
void SolveRunner::Attach(GameSession& session) {
    // Shuts out the real devices while the script plays. SessionDriver::Stop turns this off again.
    engine::Input::SetScriptedOnly(true);
    // An earlier hook is kept and called first, so attaching a script does not disconnect whoever
    // was there before.
    auto previous = std::move(session.beforeFrame);
    session.beforeFrame = [this, previous = std::move(previous)](int64_t frame) {
        if (previous) previous(frame);
        if (const auto cmd = NextFrame()) engine::Input::PushPointer(cmd->position, cmd->down);
    };
}

// An empty result has two meanings: without a level in the script it comes with the error
// untouched, otherwise the error says why. Callers therefore look at script.level first. If
// several catalogues hold the level, the index in the first of them is returned.
std::optional<int> ResolveSolveLevel(const SolveScript& script, std::string& error) {
    if (!script.level) return std::nullopt;
    const engine::Assets& assets = engine::Assets::Get();
    const auto* data = assets.Get<game::LevelData>(*script.level);
    if (!data) {
        error = script.file + ": level: no level data asset named \"@" + *script.level + "\"";
        return std::nullopt;
    }
    for (const game::LevelsBank* bank : assets.All<game::LevelsBank>())
        if (const int index = bank->IndexOf(data); index != game::LevelsBank::kNotCatalogued) return index;
    error = script.file + ": level: \"@" + *script.level + "\" is not in the level catalogue";
    return std::nullopt;
}

// Seed and level follow opposite rules. The script's seed beats one given from outside, with a
// warning when they differ, because the run depends on it; a level given from outside beats the
// script's.
bool ApplySolveOptions(const SolveScript& script, GameOptions& options, const SolveOverrides& given,
                       std::string& error) {
    if (script.seed) {
        if (given.seed && *given.seed != *script.seed)
            std::cerr << "lootloop: warning: " << script.file << " plays with its own seed " << *script.seed
                      << ", not --seed " << *given.seed << "\n";
        options.seed = *script.seed;
    }
    if (!script.level || given.level) return true;
    // The level's index comes from the catalogue, and this runs before there is a session, so the
    // data assets are loaded here. The root must be right before loading.
    engine::Assets& assets = engine::Assets::Get();
    if (assets.root() != options.assetsDir) assets.SetRoot(options.assetsDir);
    if (!assets.LoadDataAssets()) {
        error = "the data assets have problems:";
        for (auto& p : assets.problems()) error += "\n  " + p;
        return false;
    }
    const auto index = ResolveSolveLevel(script, error);
    if (!index) return false;
    options.level = *index;
    return true;
}

}  // namespace app

// ---- The running game ----
namespace app {
namespace {

// Reads the active scene afresh on every call: a failed level reloads the whole scene.
class SceneSolveWorld : public SolveWorld {
public:
    // Nothing is returned without a main camera or for a point behind it. NextFrame treats both
    // like a point off the screen and fails the step.
    std::optional<Vec2> ToScreen(const Vec3& world) override {
        const engine::Camera* cam = engine::Camera::main();
        if (!cam) return std::nullopt;
        const Vec3 s = cam->WorldToScreenPoint(world);
        if (!(s.z > 0.f)) return std::nullopt;  // behind the camera
        return Vec2{s.x, s.y};
    }
    Vec2 ScreenSize() override {
        return {static_cast<float>(engine::GraphicsContext::width()),
                static_cast<float>(engine::GraphicsContext::height())};
    }
    // Casts a ray from 50 units above down to 50 below, against the layer the drawing system
    // selects on, or against all layers when the scene has no such system. Triggers are ignored,
    // and where nothing is hit the floor is taken to be at 0.
    float FloorHeight(float x, float z) override {
        const game::DrawingSystem* d = Drawing();
        const engine::LayerMask floor = d ? d->selectingLayer : engine::LayerMask::Everything();
        engine::RaycastHit hit;
        if (engine::Physics::Raycast(Vec3{x, kProbeHeight, z}, Vec3{0.f, -1.f, 0.f}, hit, 2.f * kProbeHeight,
                                     floor, engine::QueryTriggerInteraction::Ignore))
            return hit.point.y;
        return 0.f;
    }
    // Hands out copies, so the result stays usable when the scene changes afterwards. Without a
    // crowd the list is empty, which the waits read as "not yet" and the gestures on robbers as a
    // failure.
    std::vector<SolveRobber> LivingRobbers() override {
        std::vector<SolveRobber> out;
        const game::CrowdRuntimeReference* crowd = Crowd();
        if (!crowd) return out;
        for (const auto& ref : crowd->aliveAgents) {
            const game::FlockAgent* a = ref.get();
            if (!a || !a->alive) continue;
            SolveRobber r;
            r.position = a->transform().position();
            // The reference point is what gestures aim at, while the settled check uses the
            // position. Without a reference point the two are the same.
            r.refPoint = a->refPoint ? a->refPoint->transform().position() : r.position;
            r.selected = a->selected;
            out.push_back(r);
        }
        return out;
    }
    // Real time of the run: a finger keeps moving while the game stands still (the pause panel).
    float GameTime() override { return engine::Time::unscaledTime; }
    int EventCount(const std::string& prefix) override {
        int n = 0;
        // Matches names that begin with the prefix, so "Level_Win_3" counts for "Level_Win_". The
        // total covers the whole list of sent events, which is why the runner compares it with an
        // earlier count.
        for (const auto& e : engine::Analytics::Sent()) n += e.name.rfind(prefix, 0) == 0;
        return n;
    }
    // Recognises the prompt by comparing the shown text with the coach's three configured texts,
    // so it follows edits to their wording. Empty when there is no coach, when the text is still
    // fading, or when it is none of the three.
    std::string CoachPrompt() override {
        const game::GestureTutoAnimSystem* coach = Coach();
        if (!coach || coach->TextAlpha() < kShownAlpha) return {};
        const std::string text = coach->ShownText();
        if (text == coach->selectionTutoText) return "selection";
        if (text == coach->drivingTutoText) return "driving";
        if (text == coach->keyTutoText) return "key";
        return {};
    }
    bool CoachBlocking() override {
        const game::GestureTutoAnimSystem* coach = Coach();
        return coach && coach->Blocking();
    }

private:
    static constexpr float kProbeHeight = 50.f;
    static constexpr float kShownAlpha = 0.99f;  // a prompt counts as shown once faded in

    static game::GestureTutoAnimSystem* Coach() {
        engine::Scene* s = engine::Scene::Active();
        return s ? s->FindObjectOfType<game::GestureTutoAnimSystem>() : nullptr;
    }

    static game::DrawingSystem* Drawing() {
        engine::Scene* s = engine::Scene::Active();
        return s ? s->FindObjectOfType<game::DrawingSystem>() : nullptr;
    }
    static const game::CrowdRuntimeReference* Crowd() {
        // The drawing system's own crowd comes first, as it is the one the running scene uses.
        // Otherwise the first crowd asset found is taken, and null when there is none.
        if (const game::DrawingSystem* d = Drawing(); d && d->crowdReference) return d->crowdReference;
        const auto all = engine::Assets::Get().All<game::CrowdRuntimeReference>();
        return all.empty() ? nullptr : all.front();
    }
};

}  // namespace

// The world stores no scene objects, so it can be made once and kept while levels reload.
std::unique_ptr<SolveWorld> MakeSceneSolveWorld() {
    return std::make_unique<SceneSolveWorld>();
}

}  // namespace app
