/*
 * Plays keyframe clips on the objects below the player and fires their timed events. Play resolves
 * the clip's tracks to objects, components and fields through Bind; on each animation stage
 * Advance then moves the time on, writes the values through Sample and calls operations through
 * FireEvents. Both can run code that plays, stops or replaces clips, or destroys the player. They
 * therefore compare generation_ and a reference to the player after every step, and their callers
 * return at once on false without touching the player again.
 */
#include "engine/anim/ClipPlayer.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <numeric>
#include "engine/anim/AnimationSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/render/BaseRenderer.h"

namespace engine {

LL_REGISTER_TYPE(ClipPlayer, "ClipPlayer") {
    t.Base<Component>();
    t.Field("clips", &ClipPlayer::clips, "the clips this player can play, by name");
    t.Field("defaultClip", &ClipPlayer::defaultClip, "clip of Play() without a name; empty = the first");
    t.Field("playAutomatically", &ClipPlayer::playAutomatically, "play the default clip whenever enabled");
    t.Field("useUnscaledTime", &ClipPlayer::useUnscaledTime, "advance on real time, ignoring the time scale");
    t.State("currentClip", &ClipPlayer::currentClip);
    t.State("time", &ClipPlayer::time);
    t.State("playing", &ClipPlayer::playing);
    // Play is overloaded, so these lambdas choose the version: one takes the clip name as its
    // argument, the other takes none.
    t.OpFn("Play", ArgKind::String, [](ClipPlayer& p, const Value& v) { p.Play(ValueAs<std::string>(v)); });
    t.OpFn("PlayDefault", ArgKind::None, [](ClipPlayer& p, const Value&) { p.Play(); });
    t.Op("Stop", &ClipPlayer::Stop);
    t.Op("Rewind", &ClipPlayer::Rewind);
}

namespace {
// Silences the reader's errors: values written by clips were checked when the clip was read.
class QuietContext : public LoadContext {
public:
    void Error(const std::string&) override {}
};
}  // namespace

std::string ClipPlayer::Where() const {
    return gameObject().path();
}

void ClipPlayer::Register() {
    // Play calls this too, so a player started before its Awake still gets advanced. Without a
    // scene the flag stays false and a later call tries again.
    if (registered_ || !scene()) return;
    registered_ = true;
    scene()->GetSystem<AnimationSystem>().Add(*this);
}

void ClipPlayer::Awake() {
    Register();
}

void ClipPlayer::OnEnable() {
    if (AnimationSystem* sys = scene() ? scene()->FindSystem<AnimationSystem>() : nullptr)
        sys->SetEnabled(*this, true);
    // Each enabling starts the default clip from its beginning. The empty test avoids the warning
    // Play would log.
    if (playAutomatically && !clips.empty()) Play();
}

void ClipPlayer::OnDisable() {
    if (AnimationSystem* sys = scene() ? scene()->FindSystem<AnimationSystem>() : nullptr)
        sys->SetEnabled(*this, false);
}

// With duplicate names the first clip wins. The pointer leads into clips, so it holds only until
// that vector changes; AddClip may move its elements.
const AnimationClip* ClipPlayer::FindClip(const std::string& name) const {
    for (const AnimationClip& c : clips)
        if (c.name == name) return &c;
    return nullptr;
}

void ClipPlayer::AddClip(AnimationClip clip) {
    for (AnimationClip& c : clips)
        if (c.name == clip.name) {
            c = std::move(clip);
            // Bumped in both branches, because a Sample or FireEvents further up the call stack
            // may hold a reference to the replaced or moved clip.
            ++generation_;
            // Bindings are matched to tracks by index, so the current clip needs new ones. Time
            // and playing are kept, and a running clip goes on with the new content.
            if (currentClip == c.name) Bind(c);
            return;
        }
    clips.push_back(std::move(clip));
    ++generation_;
}

float ClipPlayer::GetClipLength(const std::string& name) const {
    if (const AnimationClip* c = FindClip(name)) return c->EffectiveLength();
    Log::Warning("ClipPlayer on " + Where() + ": no clip named \"" + name + "\"");
    return 0.f;
}

bool ClipPlayer::Play() {
    if (clips.empty()) {
        Log::Warning("ClipPlayer on " + Where() + ": no clip to play");
        return false;
    }
    return Play(defaultClip.empty() ? clips.front().name : defaultClip);
}

bool ClipPlayer::Play(const std::string& name) {
    const AnimationClip* clip = FindClip(name);
    if (!clip) {
        Log::Warning("ClipPlayer on " + Where() + ": no clip named \"" + name + "\" to play");
        return false;
    }
    Register();
    // Ends any Sample or FireEvents of the old clip that led to this call.
    ++generation_;
    currentClip = name;
    time = 0.f;
    playing = true;
    // Nothing is posed here. Advance shows the start, and uses playFrame_ to tell whether this
    // frame's delta already counts.
    fresh_ = true;
    playFrame_ = Time::frameCount;
    Bind(*clip);
    return true;
}

void ClipPlayer::Stop() {
    // Also ends the stage in progress when the call comes from an event or an OnEnable.
    ++generation_;
    playing = false;
    fresh_ = false;
}

void ClipPlayer::Rewind() {
    time = 0.f;
    if (const AnimationClip* clip = FindClip(currentClip)) {
        Sample(*clip, 0.f);
        // Read after Sample, which may have activated an object whose OnEnable stopped this
        // player.
        if (playing) {
            fresh_ = true;
            playFrame_ = Time::frameCount;
        }
    }
}

void ClipPlayer::Bind(const AnimationClip& clip) {
    // All bindings start out invalid, and a track that fails below is logged and left so. Sample
    // skips it while the other tracks still play.
    bindings_.assign(clip.tracks.size(), Binding{});
    for (size_t i = 0; i < clip.tracks.size(); ++i) {
        const ClipTrack& tr = clip.tracks[i];
        Binding& b = bindings_[i];
        GameObject* go = FindRelative(gameObject(), tr.path);
        if (!go) {
            Log::Error("ClipPlayer on " + Where() + ": clip \"" + clip.name + "\": no object at \"" +
                       tr.path + "\"");
            continue;
        }
        b.object = Ref<GameObject>(go);
        if (tr.kind == ClipTrack::Property::MaterialColor || tr.kind == ClipTrack::Property::MaterialFloat) {
            auto* r = go->GetComponent<BaseRenderer>();
            if (!r || r->materialCount() == 0) {
                Log::Error("ClipPlayer on " + Where() + ": clip \"" + clip.name +
                           "\": no renderer with a material on \"" + tr.path + "\"");
                continue;
            }
            b.component = Ref<Component>(r);
        }
        if (tr.kind == ClipTrack::Property::Field) {
            // Takes the first component whose type is or derives from the named one; an unknown
            // type name matches nothing and ends in the error below. The field is looked up on the
            // actual type.
            const TypeInfo* want = Registry::Get().Find(tr.componentType);
            for (auto& c : go->components())
                if (const TypeInfo* t = Registry::Get().Of(*c); t && want && t->IsA(*want)) {
                    b.component = Ref<Component>(c.get());
                    b.field = t->FindField(tr.fieldName);
                    break;
                }
            if (!b.component || !b.field) {
                Log::Error("ClipPlayer on " + Where() + ": clip \"" + clip.name + "\": no " +
                           tr.componentType + "." + tr.fieldName + " on \"" + tr.path + "\"");
                continue;
            }
        }
        // A track without keys has no value to apply.
        b.valid = !tr.keys.empty();
    }
    // Sorts indices, since the clip is const. Events at 0.5, 0.2 and 0.5 s give the order 1, 0, 2:
    // the stable sort keeps authored order at equal times.
    eventOrder_.resize(clip.events.size());
    std::iota(eventOrder_.begin(), eventOrder_.end(), size_t{0});
    std::stable_sort(eventOrder_.begin(), eventOrder_.end(),
                     [&](size_t a, size_t b) { return clip.events[a].time < clip.events[b].time; });
}

void ClipPlayer::ApplyTrack(const ClipTrack& track, Binding& b, const Vec4& v) {
    GameObject* go = b.object.get();
    // The object may have been destroyed since Bind.
    if (!go) return;
    Transform& t = go->transform();
    switch (track.kind) {
        case ClipTrack::Property::LocalPosition:
            t.SetLocalPosition(Vec3{v});
            break;
        case ClipTrack::Property::LocalScale:
            t.SetLocalScale(Vec3{v});
            break;
        case ClipTrack::Property::LocalRotation:
            t.SetLocalEulerAngles(Vec3{v});
            break;
        case ClipTrack::Property::Active:
            // Calls SetActive only on a change, although the track is sampled at every stage.
            if (go->activeSelf() != (v.x >= 0.5f)) go->SetActive(v.x >= 0.5f);
            break;
        case ClipTrack::Property::MaterialColor:
        case ClipTrack::Property::MaterialFloat: {
            auto* r = static_cast<BaseRenderer*>(b.component.get());
            Material* m = r ? r->material() : nullptr;
            if (!m) return;
            if (track.kind == ClipTrack::Property::MaterialFloat) {
                m->SetFloat(track.fieldName, v.x);
            } else if (track.channel >= 0) {
                // Starts from the current colour, so tracks for different channels add up: 0.5 on
                // channel 3 turns (1, 0, 0, 1) into (1, 0, 0, 0.5).
                Vec4 c = m->color.vec();
                c[track.channel] = v.x;
                m->SetColor("_Color", Color::FromVec(c));
            } else {
                m->SetColor("_Color", Color::FromVec(v));
            }
            break;
        }
        case ClipTrack::Property::Field: {
            Component* c = b.component.get();
            if (!c || !b.field) return;
            const std::string& type = b.field->typeName;
            json value;
            if (track.channel >= 0) {
                // Writes the whole field out, replaces one element and reads it back below, which
                // keeps the other channels. A value that is not an array, or is too short, is left
                // alone.
                value = b.field->write(static_cast<const Object*>(c));
                if (!value.is_array() || static_cast<int>(value.size()) <= track.channel) return;
                value[static_cast<size_t>(track.channel)] = v.x;
            } else if (type == "float") {
                value = v.x;
            } else if (type == "int") {
                // Rounds to the nearest integer, halves away from zero: 2.5 gives 3 and -2.5 gives
                // -3.
                value = static_cast<int>(std::lround(v.x));
            } else if (type == "bool") {
                value = v.x >= 0.5f;
            } else {
                // Every type not named here or above is written as four numbers.
                const int n = type == "vec2" ? 2 : type == "vec3" ? 3 : 4;
                value = json::array();
                for (int i = 0; i < n; ++i) value.push_back(v[i]);
            }
            QuietContext ctx;
            b.field->read(static_cast<Object*>(c), value, ctx);
            break;
        }
    }
}

bool ClipPlayer::Sample(const AnimationClip& clip, float t) {
    // Catches a clip that has not been bound, or whose number of tracks has changed.
    if (bindings_.size() != clip.tracks.size()) Bind(clip);
    // Taken before the first value is applied. The reference is tested before generation_, because
    // a destroyed player's members must not be read. Tracks apply in authored order, so the later
    // of two on one property wins.
    const uint64_t gen = generation_;
    const Ref<Component> self(this);
    for (size_t i = 0; i < clip.tracks.size(); ++i) {
        if (!bindings_[i].valid) continue;
        ApplyTrack(clip.tracks[i], bindings_[i], clip.tracks[i].Evaluate(t));
        // Activating an object runs its OnEnable, which may play something else here.
        if (!self || generation_ != gen) return false;
    }
    return true;
}

void ClipPlayer::FireEvent(const ClipEvent& e) {
    std::string path, type;
    SplitTarget(e.target, path, type);
    GameObject* go = FindRelative(gameObject(), path);
    // Without a component type the operation is called on the object itself.
    Object* target = go;
    if (go && !type.empty()) {
        // Cleared so that a type not found on the object ends in the error below instead of
        // calling the object.
        target = nullptr;
        const TypeInfo* want = Registry::Get().Find(type);
        for (auto& c : go->components())
            if (const TypeInfo* t = Registry::Get().Of(*c); t && want && t->IsA(*want)) {
                target = c.get();
                break;
            }
    }
    const TypeInfo* info = target ? Registry::Get().Of(*target) : nullptr;
    const OpInfo* op = info ? info->FindOp(e.call) : nullptr;
    if (!op) {
        Log::Error("ClipPlayer on " + Where() + ": clip \"" + currentClip + "\": event at " +
                   fmt::format("{}", e.time) + " s: no operation \"" + e.call + "\" on \"" + e.target + "\"");
        return;
    }
    // Must stay the last statement, as the call may destroy this player.
    op->call(target, e.arg);
}

bool ClipPlayer::FireEvents(const AnimationClip& clip, float from, float to) {
    const uint64_t gen = generation_;
    const Ref<Component> self(this);
    for (size_t idx : eventOrder_) {
        if (idx >= clip.events.size()) break;
        const ClipEvent& e = clip.events[idx];
        // The order is by time, so no later entry can be due.
        if (e.time > to) break;
        // The start is excluded so that adjoining windows fire an event once: with events at 0.5
        // and 1, the window from 0.5 to 1 fires only the second. Negative times never fire.
        if (from >= 0.f ? e.time <= from : e.time < 0.f) continue;
        const ClipEvent copy = e;  // the call may replace this player's clips
        FireEvent(copy);
        // Tested before the loop goes on, because a Play in the event has rebuilt eventOrder_.
        if (!self || generation_ != gen) return false;
    }
    return true;
}

void ClipPlayer::Advance(float delta) {
    if (!playing) return;
    const AnimationClip* clip = FindClip(currentClip);
    // The clip of that name is gone, so there is nothing left to play.
    if (!clip) {
        playing = false;
        return;
    }
    // `clip` stays valid while the generation is unchanged: only Play, Stop and AddClip change it.
    const float length = clip->EffectiveLength();
    float from = time;
    if (fresh_) {
        // Cleared before any callback runs, so that a Play made from one can set it again.
        fresh_ = false;
        time = 0.f;
        from = -1.f;  // events at time 0 are still to fire
        if (playFrame_ == Time::frameCount) {
            // Started earlier in this frame: shown at its start.
            if (!Sample(*clip, 0.f) || !FireEvents(*clip, -1.f, 0.f)) return;
            if (length <= 0.f) playing = false;
            return;
        }
        // Started after the last animation stage: this frame's time has passed since.
    }
    float to = time + delta;
    // A looping clip of zero length is handled here too, as it could not be wrapped.
    if (!clip->loop || length <= 0.f) {
        const bool ended = to >= length;
        if (ended) to = length;
        // Stored before the callbacks, so that a Play made from one keeps its own time of 0. With
        // length 1, time 0.9 and delta 0.25, the clip stops at 1.
        time = to;
        if (!Sample(*clip, to) || !FireEvents(*clip, from, to)) return;
        // Reached only if nothing else was started; otherwise this would stop the new clip.
        if (ended) playing = false;
        return;
    }
    // Looping: every pass fires its events; the wrap passes through time 0 again.
    if (to >= 2.f * length) to = std::fmod(to, length) + length;  // far behind: skip whole passes
    // After the skip, to is below twice the length, so one wrap is enough: with length 1, 5.3
    // becomes 1.3.
    float start = from;
    // With length 1, time 0.9 and delta 0.25, this fires the events after 0.9 up to 1, then leaves
    // to = 0.15 and start = -1, so that the last call fires those from 0 to 0.15.
    if (to >= length) {
        if (!FireEvents(*clip, start, length)) return;
        to -= length;
        start = -1.f;
    }
    time = to;
    if (!Sample(*clip, to)) return;
    // The result is not needed, as nothing follows. A delta of 0 leaves no window to fire.
    if (start < 0.f || to > start) FireEvents(*clip, start, to);
}

}  // namespace engine
