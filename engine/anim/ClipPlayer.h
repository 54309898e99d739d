#pragma once
// Plays authored keyframe clips (see AnimationClip.h) on the objects below its own object.
//
// Semantics, frame by frame:
// - Play(name) stops the clip that was playing and starts `name` from its beginning, also when
//   it is the same clip. At every animation stage the clip's time is the sum of the frame
//   deltas since the frame of the Play call: played before the animation stage of frame N, it
//   shows its start (and fires its time-0 events) in frame N and has advanced by frame N+1's
//   delta in frame N+1; played after frame N's animation stage (LateUpdate, between frames),
//   it first shows in frame N+1, already advanced by that frame's delta. This is the timeline
//   of WaitSeconds and of tweens, so a routine that waits a clip's length sees it end.
// - A clip that is not looping ends when its time reaches its length: it is sampled at its
//   length (it holds its last key), its remaining events fire, and it stops playing.
// - An event fires once each time the playhead passes its time. If an event plays another
//   clip (or stops this one), the rest of the old clip's events of that frame are skipped.
// - Stop() leaves every animated value where it stands. Rewind() puts the clip back to time 0
//   (sampled at once, without events); a playing clip then starts over at the next stage.
// - A disabled player, or one on an inactive object, does not advance; it resumes where it was.
#include <string>
#include <vector>
#include "engine/anim/AnimationClip.h"
#include "engine/core/Component.h"

namespace engine {

class ClipPlayer : public Component {
public:
    std::vector<AnimationClip> clips;
    std::string defaultClip;         // played by Play(); empty = the first clip
    bool playAutomatically = false;  // play the default clip whenever the player is enabled
    bool useUnscaledTime = false;    // advance on real time (clips of a paused game's menus)

    // Run-time state, shown in --dump.
    std::string currentClip;  // the clip playing or last played
    float time = 0.f;         // seconds into currentClip
    bool playing = false;

    // False (with a warning) when there is no clip of that name; the playing clip then goes on.
    bool Play(const std::string& name);
    bool Play();  // the default clip
    void Stop();
    void Rewind();
    bool isPlaying() const { return playing; }
    bool IsPlaying(const std::string& name) const { return playing && currentClip == name; }
    bool HasClip(const std::string& name) const { return FindClip(name) != nullptr; }
    // Length in seconds of the named clip; 0 (with a warning) when there is none.
    float GetClipLength(const std::string& name) const;
    const AnimationClip* FindClip(const std::string& name) const;

    // Code-built clips (tests, generated motions). Replaces a clip of the same name.
    void AddClip(AnimationClip clip);

    // One animation stage of `delta` seconds (the AnimationSystem calls this).
    void Advance(float delta);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class AnimationSystem;
    struct Binding {
        Ref<GameObject> object;
        Ref<Component> component;
        const FieldInfo* field = nullptr;
        bool valid = false;
    };
    void Bind(const AnimationClip& clip);
    // False when applying a value changed what this player plays.
    bool Sample(const AnimationClip& clip, float t);
    void ApplyTrack(const ClipTrack& track, Binding& b, const Vec4& v);
    // Fires events with from < time <= to (from < 0 includes time 0). False when an event
    // changed what this player plays.
    bool FireEvents(const AnimationClip& clip, float from, float to);
    void FireEvent(const ClipEvent& e);
    void Register();
    std::string Where() const;

    std::vector<Binding> bindings_;   // one per track of the current clip
    std::vector<size_t> eventOrder_;  // events of the current clip by time, then authored order
    uint64_t generation_ = 0;         // bumped by Play, Stop and AddClip
    bool fresh_ = false;              // time-0 events still to fire
    int64_t playFrame_ = 0;           // Time::frameCount when played
    bool registered_ = false;
    size_t animSlot_ = SIZE_MAX;  // in the AnimationSystem's list
};

}  // namespace engine
