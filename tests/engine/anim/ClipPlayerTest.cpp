/*
 * Plays clips on a small root and child hierarchy and checks, frame by frame, the values their
 * tracks write and the operations their events call. The fixture's player sits on the root and
 * animates the child, whose probe component holds animatable fields and logs each call it
 * receives. Tests start a clip, step the scene in frames of 1/64 s and compare positions, which
 * are exact fractions of the clip, and the log, which they clear between phases. The last test
 * leaves the scene aside and feeds a faulty template to the asset loader to check its problem
 * list.
 */
#include <gtest/gtest.h>
#include "EngineTest.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/ClipPlayer.h"
#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

using namespace engine;

namespace {

// A component that clips animate and clip events call.
class ClipProbe : public Component {
public:
    Color tint{1, 1, 1, 1};
    float amount = 0.f;
    bool flag = false;
    // Calls in the order they arrived, with the argument written out as text, so that one
    // comparison checks operation, argument and order.
    std::vector<std::string> calls;

    void Ping() { calls.push_back("Ping"); }
    void TakeBool(bool b) { calls.push_back(std::string("bool ") + (b ? "true" : "false")); }
    void TakeInt(int i) { calls.push_back("int " + std::to_string(i)); }
    void TakeFloat(float f) { calls.push_back("float " + std::to_string(f)); }
    void TakeString(const std::string& s) { calls.push_back("string " + s); }
};

// Tracks such as "ClipProbe.tint.a" and events such as "Child:ClipProbe" look up the type, its
// fields and its operations by these strings, so a name changed here has to change in the clips
// too.
LL_REGISTER_TYPE(ClipProbe, "ClipProbe") {
    t.Base<Component>();
    t.Field("tint", &ClipProbe::tint);
    t.Field("amount", &ClipProbe::amount);
    t.Field("flag", &ClipProbe::flag);
    t.Op("Ping", &ClipProbe::Ping);
    t.Op("TakeBool", &ClipProbe::TakeBool);
    t.Op("TakeInt", &ClipProbe::TakeInt);
    t.Op("TakeFloat", &ClipProbe::TakeFloat);
    t.Op("TakeString", &ClipProbe::TakeString);
}

constexpr float kDt = 1.f / 64.f;  // exact in binary

// Builds a track from (time, value) pairs. Values are passed as Vec4 whatever the property is; the
// dims found by parsing the property go into each key, which is why parsing comes before the keys.
// A property that does not parse fails the calling test.
ClipTrack Track(const std::string& path, const std::string& property,
                std::vector<std::pair<float, Vec4>> keys,
                ClipInterpolation interpolation = ClipInterpolation::Linear) {
    ClipTrack t;
    t.path = path;
    t.property = property;
    t.interpolation = interpolation;
    std::string error;
    EXPECT_TRUE(t.ParseProperty(error)) << error;
    for (auto& [time, v] : keys) t.keys.push_back(ClipKey{time, v, t.dims});
    return t;
}

// Leaving out the argument gives an empty Value, for operations that take none, such as Ping and
// Stop.
ClipEvent Event(float time, const std::string& target, const std::string& call, Value arg = {}) {
    return ClipEvent{time, target, call, std::move(arg)};
}

class ClipPlayerTest : public EngineTest {
protected:
    void SetUp() override {
        root = &scene.CreateGameObject("Root");
        child = &scene.CreateGameObject("Child", root);
        probe = child->AddComponent<ClipProbe>();
        player = root->AddComponent<ClipPlayer>();
        // "Slide": x from 0 to 1 over 0.25 s (16 frames of kDt), with events.
        AnimationClip slide;
        slide.name = "Slide";
        slide.tracks.push_back(
            Track("Child", "localPosition", {{0.f, Vec4{0.f}}, {0.25f, Vec4{1, 0, 0, 0}}}));
        // In frames of 1/64 s these fall on frame 0, 8 and 16: the start, the middle and the very
        // end of the clip.
        slide.events = {Event(0.f, "Child:ClipProbe", "TakeString", std::string("start")),
                        Event(0.125f, "Child:ClipProbe", "Ping"),
                        Event(0.25f, "Child:ClipProbe", "TakeInt", 7)};
        player->AddClip(slide);
        AnimationClip fade;
        fade.name = "Fade";
        // Animates the alpha channel alone over 0.5 s, or 32 frames, so that a test can see the
        // other channels left as they were.
        fade.tracks.push_back(Track("Child", "ClipProbe.tint.a", {{0.f, Vec4{1.f}}, {0.5f, Vec4{0.f}}}));
        player->AddClip(fade);
    }
    void Frame() { scene.Step(kDt); }
    float X() const { return child->transform().localPosition().x; }

    Scene scene;
    GameObject* root = nullptr;
    GameObject* child = nullptr;
    ClipProbe* probe = nullptr;
    ClipPlayer* player = nullptr;
};

TEST_F(ClipPlayerTest, PlaysFrameByFrameAndHoldsItsLastKey) {
    // An offset that differs from the clip's first key, so that a Play which wrote the pose
    // straight away would be noticed.
    child->transform().SetLocalPosition({5, 0, 0});
    ASSERT_TRUE(player->Play("Slide"));
    EXPECT_EQ(X(), 5.f);  // nothing moves before the animation stage
    // Played between frames: each frame's delta has passed since when its animation stage runs.
    for (int frame = 1; frame <= 20; ++frame) {
        Frame();
        // Frame 8 gives 0.5 and frame 16 gives 1, where the player also stops playing. Frames 17
        // to 20 check that the last value stays.
        const float expected = std::min(1.f, static_cast<float>(frame) / 16.f);
        ASSERT_FLOAT_EQ(X(), expected) << "frame " << frame;
        EXPECT_EQ(player->isPlaying(), frame < 16) << "frame " << frame;
    }
    EXPECT_EQ(player->currentClip, "Slide");
    // The playhead stops at the clip's length: 20 frames would be 0.3125 s, but the time reads
    // 0.25.
    EXPECT_EQ(player->time, 0.25f);
}

// Plays a clip from its Update when asked.
class PlayInUpdate : public Component {
public:
    ClipPlayer* player = nullptr;
    std::string clip;
    void Update() override {
        if (!clip.empty()) player->Play(clip);
        // Cleared after the call so that the clip is asked for once; otherwise each Update would
        // start it over and it would stay at its first frame.
        clip.clear();
    }
};
LL_REGISTER_TYPE(PlayInUpdate, "PlayInUpdate") {
    t.Base<Component>();
}

TEST_F(ClipPlayerTest, PlayedDuringAFrameItShowsItsStartInThatFrame) {
    auto* starter = root->AddComponent<PlayInUpdate>();
    starter->player = player;
    // A frame with no clip requested, so that the next one is the first in which Update calls
    // Play.
    Frame();
    starter->clip = "Slide";
    Frame();
    // Started from Update, the clip has had no time pass when the same frame's animation stage
    // runs, so it shows x = 0 and fires its time-0 event. Started between frames, as in the test
    // above, its first frame already shows 1/16.
    EXPECT_FLOAT_EQ(X(), 0.f);
    EXPECT_EQ(probe->calls, std::vector<std::string>{"string start"});
    Frame();
    EXPECT_FLOAT_EQ(X(), 1.f / 16.f);
}

TEST_F(ClipPlayerTest, EventsFireOnceWhenThePlayheadPassesThem) {
    player->Play("Slide");
    std::vector<std::pair<int, std::string>> seen;
    for (int frame = 1; frame <= 20; ++frame) {
        Frame();
        // Each call is stored with its frame number and the log is then emptied, so a repeated
        // event would show up as an extra pair.
        for (auto& c : probe->calls) seen.emplace_back(frame, c);
        probe->calls.clear();
    }
    const std::vector<std::pair<int, std::string>> expected = {
        {1, "string start"}, {8, "Ping"}, {16, "int 7"}};
    EXPECT_EQ(seen, expected);
}

TEST_F(ClipPlayerTest, PlayingTheSameClipStartsItOver) {
    player->Play("Slide");
    for (int i = 0; i < 8; ++i) Frame();
    ASSERT_FLOAT_EQ(X(), 0.5f);
    probe->calls.clear();
    // Restarted halfway, at x = 0.5 after 8 frames: the next frame shows 1/16, not 9/16, and the
    // start event fires again.
    player->Play("Slide");
    Frame();
    EXPECT_FLOAT_EQ(X(), 1.f / 16.f);
    EXPECT_EQ(probe->calls, std::vector<std::string>{"string start"});
    Frame();
    EXPECT_FLOAT_EQ(X(), 2.f / 16.f);
}

TEST_F(ClipPlayerTest, PlayingAnotherClipStopsTheFirstWhereItStands) {
    player->Play("Slide");
    for (int i = 0; i < 5; ++i) Frame();
    const float x = X();
    player->Play("Fade");
    // 16 frames are 0.25 s, half of the fade, so alpha is at 0.5 while x keeps the 5/16 it had
    // when the first clip was replaced.
    for (int i = 0; i < 16; ++i) Frame();
    EXPECT_FLOAT_EQ(X(), x);
    EXPECT_FLOAT_EQ(probe->tint.a, 0.5f);
    EXPECT_EQ(probe->tint.r, 1.f);  // one channel only
    EXPECT_TRUE(player->IsPlaying("Fade"));
    EXPECT_FALSE(player->IsPlaying("Slide"));
}

TEST_F(ClipPlayerTest, StopRewindAndDisable) {
    player->Play("Slide");
    for (int i = 0; i < 5; ++i) Frame();
    player->Stop();
    Frame();
    EXPECT_FLOAT_EQ(X(), 5.f / 16.f);  // stopping leaves the value
    EXPECT_FALSE(player->isPlaying());

    // Play after Stop begins at 0 again: five frames give 5/16, where a continued playhead would
    // give 10/16.
    player->Play("Slide");
    for (int i = 0; i < 5; ++i) Frame();
    player->SetEnabled(false);
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_FLOAT_EQ(X(), 5.f / 16.f);  // a disabled player does not advance
    player->SetEnabled(true);
    Frame();
    EXPECT_FLOAT_EQ(X(), 6.f / 16.f);  // and resumes where it was

    probe->calls.clear();
    // Rewinding writes the pose of time 0 immediately but leaves the events of time 0 to the next
    // frame, so the log is still empty until then.
    player->Rewind();
    EXPECT_FLOAT_EQ(X(), 0.f);  // sampled at once
    EXPECT_TRUE(probe->calls.empty());
    Frame();
    EXPECT_FLOAT_EQ(X(), 1.f / 16.f);  // a playing clip starts over, with its time-0 events
    EXPECT_EQ(probe->calls, std::vector<std::string>{"string start"});
}

TEST_F(ClipPlayerTest, ClipLengths) {
    // A length set by hand stands even with no keys or events to fill it; without one, the clip's
    // content decides, and a clip with no content has length 0.
    AnimationClip fixed;
    fixed.name = "Fixed";
    fixed.length = 2.f;
    player->AddClip(fixed);
    AnimationClip empty;
    empty.name = "Empty";
    player->AddClip(empty);
    EXPECT_EQ(player->GetClipLength("Slide"), 0.25f);  // the last key or event
    EXPECT_EQ(player->GetClipLength("Fade"), 0.5f);
    EXPECT_EQ(player->GetClipLength("Fixed"), 2.f);
    EXPECT_EQ(player->GetClipLength("Empty"), 0.f);
    // An unknown clip has length 0 just as an empty one does, so the length cannot tell them
    // apart; the result of Play can.
    EXPECT_EQ(player->GetClipLength("Missing"), 0.f);
    EXPECT_FALSE(player->Play("Missing"));
    // A clip of length 0 ends in the first animation stage.
    player->Play("Empty");
    Frame();
    EXPECT_FALSE(player->isPlaying());
}

TEST_F(ClipPlayerTest, EventArgumentsReachTheOperation) {
    AnimationClip c;
    c.name = "Args";
    // All three events share time 0 and run in the order listed, so Stop comes first and the two
    // calls after it must be left out. The empty path before the colon means the player's own
    // object.
    c.events = {Event(0.f, ":ClipPlayer", "Stop"), Event(0.f, "Child:ClipProbe", "TakeBool", true),
                Event(0.f, "Child:ClipProbe", "TakeFloat", 0.5f)};
    player->AddClip(c);
    // The same clip object is changed and added under a second name; the first must keep its own
    // events, as playing it further down shows.
    c.name = "Args2";
    c.events = {Event(0.f, "Child:ClipProbe", "TakeBool", true),
                Event(0.f, "Child:ClipProbe", "TakeFloat", 0.5f),
                Event(0.f, "Child:ClipProbe", "TakeString", std::string("x"))};
    player->AddClip(c);
    player->Play("Args2");
    Frame();
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"bool true", "float 0.500000", "string x"}));
    // An event that stops the player skips the rest of that frame's events.
    probe->calls.clear();
    // Nothing reaches the probe, because Stop is the first of the events due in that frame.
    player->Play("Args");
    Frame();
    EXPECT_TRUE(probe->calls.empty());
    EXPECT_FALSE(player->isPlaying());
}

TEST_F(ClipPlayerTest, AnEventPlayingAnotherClipTakesOverNextFrame) {
    AnimationClip chain;
    chain.name = "Chain";
    // Both events are due in the same frame. Play replaces the running clip, so the Ping behind it
    // is dropped, and Slide shows its first 1/16 and its start event in the following frame.
    chain.events = {Event(0.f, ".:ClipPlayer", "Play", std::string("Slide")),
                    Event(0.f, "Child:ClipProbe", "Ping")};
    player->AddClip(chain);
    player->Play("Chain");
    Frame();
    EXPECT_TRUE(probe->calls.empty());
    EXPECT_TRUE(player->IsPlaying("Slide"));
    Frame();
    EXPECT_EQ(probe->calls, std::vector<std::string>{"string start"});
    EXPECT_FLOAT_EQ(X(), 1.f / 16.f);
}

TEST_F(ClipPlayerTest, EventsCanReachUpTheHierarchy) {
    // A second player on the child, whose event path ".." leads to the root and so to the
    // fixture's player.
    auto* inner = child->AddComponent<ClipPlayer>();
    AnimationClip c;
    c.name = "Up";
    c.events = {Event(0.f, "..:ClipPlayer", "Play", std::string("Slide"))};
    inner->AddClip(c);
    inner->Play("Up");
    Frame();
    EXPECT_TRUE(player->IsPlaying("Slide"));
    // The "." part and the trailing slash go, and ".." cancels the B before it. In the next line
    // the leading ".." has nothing before it to cancel, so it stays.
    EXPECT_EQ(NormalisePath("A/./B/../C/"), "A/C");
    EXPECT_EQ(NormalisePath("../A"), "../A");
    // Goes up to the root and down again to the same child. The root has no parent, so the path
    // after it finds nothing and gives null.
    EXPECT_EQ(FindRelative(*child, "../Child"), child);
    EXPECT_EQ(FindRelative(*root, ".."), nullptr);
}

TEST_F(ClipPlayerTest, LoopingClipsFireTheirEventsEveryPass) {
    AnimationClip loop;
    loop.name = "Loop";
    loop.loop = true;
    loop.length = 0.125f;  // 8 frames
    // 8 units in 8 frames, so x counts the frames of the current pass.
    loop.tracks.push_back(Track("Child", "localPosition", {{0.f, Vec4{0.f}}, {0.125f, Vec4{8, 0, 0, 0}}}));
    loop.events = {Event(0.f, "Child:ClipProbe", "Ping")};
    player->AddClip(loop);
    player->Play("Loop");
    int pings = 0;
    for (int frame = 1; frame <= 25; ++frame) {
        Frame();
        pings += static_cast<int>(probe->calls.size());
        probe->calls.clear();
        // At frame 8 the playhead reaches 0.125 s and wraps to 0, so x reads 0 and the end value 8
        // is not seen; frame 9 reads 1.
        ASSERT_FLOAT_EQ(X(), static_cast<float>(frame % 8)) << "frame " << frame;
    }
    // The first ping belongs to the start of the clip and the others to the wraps. Frame 25 is one
    // past the third wrap and adds none.
    EXPECT_EQ(pings, 4);  // frames 1, 8, 16, 24
    EXPECT_TRUE(player->isPlaying());
}

TEST_F(ClipPlayerTest, TrackKinds) {
    AnimationClip c;
    c.name = "Kinds";
    c.tracks.push_back(Track("Child", "localScale", {{0.f, Vec4{1.f}}, {0.25f, Vec4{3.f}}}));
    // Rotation keys are Euler angles in degrees, so halfway to 90 about y reads as 45.
    c.tracks.push_back(Track("Child", "localRotation", {{0.f, Vec4{0.f}}, {0.25f, Vec4{0, 90, 0, 0}}}));
    c.tracks.push_back(Track("Child", "ClipProbe.amount", {{0.f, Vec4{0.f}}, {0.25f, Vec4{10.f}}},
                             ClipInterpolation::Constant));
    // This key lies exactly on frame 8, so the first check also shows that a key counts as reached
    // at its own time, not a frame later.
    c.tracks.push_back(Track("Child", "ClipProbe.flag", {{0.f, Vec4{0.f}}, {0.125f, Vec4{1.f}}}));
    c.tracks.push_back(
        Track("Child", "ClipProbe.tint", {{0.f, Vec4{1, 0, 0, 1}}, {0.25f, Vec4{0, 0, 1, 1}}}));
    // Although its keys run from 1 to 0, the object stays active halfway through and switches off
    // at the last key.
    c.tracks.push_back(Track("Child", "active", {{0.f, Vec4{1.f}}, {0.25f, Vec4{0.f}}}));
    player->AddClip(c);
    player->Play("Kinds");
    for (int i = 0; i < 8; ++i) Frame();  // t = 0.125
    EXPECT_FLOAT_EQ(child->transform().localScale().y, 2.f);
    EXPECT_NEAR(child->transform().localEulerAngles().y, 45.f, 1e-3);
    EXPECT_EQ(probe->amount, 0.f);  // constant: holds the first key until the second
    EXPECT_TRUE(probe->flag);       // bools switch when their key is reached
    EXPECT_FLOAT_EQ(probe->tint.r, 0.5f);
    EXPECT_FLOAT_EQ(probe->tint.b, 0.5f);
    EXPECT_TRUE(child->activeSelf());
    for (int i = 0; i < 8; ++i) Frame();  // t = 0.25
    // The child is switched off in this same frame, yet its other tracks still get their final
    // values; the player itself is on the root and stays active.
    EXPECT_EQ(probe->amount, 10.f);
    EXPECT_FALSE(child->activeSelf());
}

TEST_F(ClipPlayerTest, MaterialTracksChangeTheRenderersOwnCopy) {
    Material shared;
    shared.color = {1, 1, 1, 1};
    auto* renderer = child->AddComponent<MeshRenderer>();
    renderer->materials = {&shared};
    AnimationClip c;
    c.name = "Flash";
    c.tracks.push_back(
        Track("Child", "material.color", {{0.f, Vec4{1, 0, 0, 1}}, {0.25f, Vec4{0, 0, 1, 1}}}));
    // Listed after the whole-colour track, so its alpha is the one that remains: the colour track
    // ends with alpha 1, and this one then writes 0.5.
    c.tracks.push_back(Track("Child", "material.color.a", {{0.f, Vec4{1.f}}, {0.25f, Vec4{0.5f}}}));
    c.tracks.push_back(Track("Child", "material._OutlineWidth", {{0.f, Vec4{0.f}}, {0.25f, Vec4{0.2f}}}));
    player->AddClip(c);
    player->Play("Flash");
    for (int i = 0; i < 16; ++i) Frame();
    // Read through the material the renderer draws with, since the animated values are not in the
    // shared one.
    EXPECT_EQ(renderer->drawnMaterial(0)->color, Color(0, 0, 1, 0.5f));
    EXPECT_FLOAT_EQ(renderer->drawnMaterial(0)->GetFloat("_OutlineWidth"), 0.2f);
    EXPECT_EQ(shared.color, Color(1, 1, 1, 1));  // the shared material is left alone
}

TEST_F(ClipPlayerTest, PlayAutomaticallyPlaysTheDefaultClipWhenEnabled) {
    // The fixture's player was enabled before these fields were set, so it is switched off and on
    // again to go through enabling with a default clip in place.
    player->SetEnabled(false);
    player->playAutomatically = true;
    player->defaultClip = "Fade";
    player->SetEnabled(true);
    EXPECT_TRUE(player->IsPlaying("Fade"));
}

TEST_F(ClipPlayerTest, MissingTargetsAreReportedWhenPlayedNotCrashed) {
    // Recording has to start before the clip is played, because the messages come from playing and
    // stepping it.
    Log::StartRecording();
    AnimationClip c;
    c.name = "Broken";
    c.tracks.push_back(Track("Nowhere", "localPosition", {{0.f, Vec4{1.f}}}));
    c.events = {Event(0.f, "Child:ClipProbe", "NoSuchOp")};
    player->AddClip(c);
    player->Play("Broken");
    Frame();
    bool track = false, event = false;
    for (auto& line : Log::Recorded()) {
        // The two messages may come on different lines and in either order, so each flag gathers
        // its result over the whole log.
        track |= line.find("no object at \"Nowhere\"") != std::string::npos;
        event |= line.find("no operation \"NoSuchOp\"") != std::string::npos;
    }
    EXPECT_TRUE(track);
    EXPECT_TRUE(event);
}

// Authored clips: everything wrong is named with file, object and field.
TEST(ClipAuthoring, BadClipsAreReportedWithTheirPlace) {
    // There is one Assets instance for the whole program, so it is reset here and again at the end
    // to keep templates and problems from passing between tests.
    Assets& assets = Assets::Get();
    assets.Reset();
    // Each of the five tracks has one fault, and so have three of the four events. The third event
    // is valid: "./Child" is the same object as "Child", and the whole number 2 is accepted for a
    // float. Keys appear both as objects and as [time, value] pairs.
    const json tmpl = json::parse(R"({
      "name": "Panel",
      "components": [{"type": "ClipPlayer", "clips": [
        {"name": "A", "tracks": [
          {"path": "Child", "property": "localPosition", "keys": [{"time": 0, "value": [0, 0]}]},
          {"path": "Child", "property": "ClipProbe.nothing", "keys": [[0, 1]]},
          {"path": "Child", "property": "ClipProbe.amount", "keys": [[0.5, 1], [0.2, 2]]},
          {"path": "Missing", "property": "localScale", "keys": [[0, [1, 1, 1]]]},
          {"path": "Child", "property": "material.color", "keys": [[0, [1, 0, 0]]]}
        ],
        "events": [
          {"time": 0.1, "target": "Child:ClipProbe", "call": "Nope"},
          {"time": 0.2, "target": "Child:ClipProbe", "call": "TakeInt", "arg": "text"},
          {"time": 0.3, "target": "./Child:ClipProbe", "call": "TakeFloat", "arg": 2},
          {"time": 0.4, "target": "..:ClipProbe", "call": "Ping"}
        ]}]}],
      "children": [{"name": "Child", "components": [{"type": "ClipProbe"}]}]
    })");
    EXPECT_EQ(assets.AddTemplateJson("panel", tmpl, "templates/panel.json"), nullptr);  // refused
    const auto& p = assets.problems();
    // Looks for part of a message, so the checks below can leave out the file prefix, which the
    // first of them covers.
    auto has = [&](const std::string& text) {
        return std::any_of(p.begin(), p.end(),
                           [&](const std::string& s) { return s.find(text) != std::string::npos; });
    };
    EXPECT_TRUE(
        has("templates/panel.json: .:ClipPlayer: clips[0].tracks[0].keys[0]: \"localPosition\" takes 3"));
    EXPECT_TRUE(has("clips[0].tracks[1].property: \"nothing\" is not a field of ClipProbe"));
    EXPECT_TRUE(has("clips[0].tracks[2].keys[1]: key times must not go down"));
    EXPECT_TRUE(has("clips[0].tracks[3].path: no object at path \"Missing\""));
    EXPECT_TRUE(has("clips[0].tracks[4].path: no BaseRenderer on \"Child\""));
    EXPECT_TRUE(has("clips[0].events[0].call: \"Nope\" is not an operation of ClipProbe"));
    EXPECT_TRUE(has("clips[0].events[1].call: \"TakeInt\" takes int but the event gives string"));
    EXPECT_TRUE(has("clips[0].events[3].target: \"..:ClipProbe\" leads out of the file's objects"));
    // Five track faults and three event faults. The exact count also shows that the valid event
    // brought no complaint and that no fault was reported twice.
    EXPECT_EQ(p.size(), 8u) << ::testing::PrintToString(p);
    assets.Reset();
}

}  // namespace
