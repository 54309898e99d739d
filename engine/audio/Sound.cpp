/*
 * Turns sound and music assets into sample buffers at load and registers them with Audio under the
 * asset's name. A Sound renders its synth settings once; a MusicLoop goes through RenderMusic,
 * which renders each sounding note with RenderSynth and adds it into one buffer. Each asset holds
 * a shared pointer to its buffer, and its destructor passes that address to Audio::Unregister to
 * say which samples it means. The registrations at the end bind field names, help texts and
 * ranges.
 */
#include "engine/audio/Sound.h"

#include <algorithm>
#include <cmath>
#include "engine/audio/Audio.h"
#include "engine/core/Registry.h"

namespace engine {

namespace {
uint32_t SeedOf(const std::string& name) {
    uint32_t h = 2166136261u;  // FNV-1a: the same noise for the same sound, run after run
    for (char c : name) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
    return h;
}
}  // namespace

void Sound::OnEnable() {
    samples_ = std::make_shared<const SampleBuffer>(RenderSynth(synth, Mixer::kContentRate, SeedOf(name())));
    Audio::Register(name(), samples_, cooldown, pitchJitter);
}

Sound::~Sound() {
    Audio::Unregister(name(), samples_.get());
}

std::vector<float> RenderMusic(const MusicLoop& loop, int sampleRate) {
    // The floor of 1 bpm avoids a division by zero. At 120 bpm a beat lasts 0.5 s.
    const float secondsPerBeat = 60.0f / std::max(loop.bpm, 1.0f);
    float beats = 0.0f;
    // The longest track sets the loop's length: 8 beats at 120 bpm and 44100 Hz make 176400
    // samples.
    for (const MusicTrack& t : loop.tracks) {
        float b = 0.0f;
        for (const MusicNote& n : t.notes) b += n.beats;
        beats = std::max(beats, b);
    }
    std::vector<float> out(
        static_cast<size_t>(std::ceil(beats * secondsPerBeat * static_cast<float>(sampleRate))), 0.0f);
    for (const MusicTrack& t : loop.tracks) {
        if (!t.instrument || t.notes.empty()) continue;
        float trackBeats = 0.0f;
        for (const MusicNote& n : t.notes) trackBeats += n.beats;
        // A track of no length would never advance the repeat loop below.
        if (trackBeats <= 0.0f) continue;
        // Each track starts from the same seed, and each sounding note takes the next one, so
        // noise varies between notes but not between runs.
        uint32_t seed = SeedOf(loop.name());
        // Repeat the track until the loop is full; notes ring into the next bar and wrap round.
        for (float start = 0.0f; start < beats; start += trackBeats) {
            float at = start;
            for (const MusicNote& n : t.notes) {
                // Rests only move the time on. Notes starting past the end are dropped: a 3-beat
                // track in an 8-beat loop starts at 0, 3 and 6, and its third pass stops at beat
                // 8.
                if (n.velocity > 0.0f && at < beats) {
                    // A copy of the instrument's settings, not its rendered samples, so the Sound
                    // need not have been enabled first.
                    SynthParams p = t.instrument->synth;
                    p.frequency = Transpose(p.frequency, n.semitone);
                    // The slide target moves with the start, keeping the same interval. 0 means no
                    // slide and must stay 0.
                    if (p.slideTo > 0.0f) p.slideTo = Transpose(p.slideTo, n.semitone);
                    // The release is taken out of the note's length so the tail ends with the
                    // beat: 0.5 s less a release of 0.08 holds for 0.42 s. The minimum of 0.01 s
                    // keeps very short notes audible, and their tails overlap the next note.
                    p.duration = std::max(n.beats * secondsPerBeat - p.release, 0.01f);
                    p.volume *= n.velocity * loop.volume;
                    p.repeats = 1;
                    const std::vector<float> voice = RenderSynth(p, sampleRate, seed++);
                    const auto offset = static_cast<size_t>(
                        std::lround(at * secondsPerBeat * static_cast<float>(sampleRate)));
                    // The modulo folds a tail that runs past the end onto the loop's start, where
                    // it sounds when the loop comes round. The buffer is not empty here, since a
                    // track with positive length made beats positive.
                    for (size_t i = 0; i < voice.size(); ++i) out[(offset + i) % out.size()] += voice[i];
                }
                at += n.beats;
            }
        }
    }
    return out;
}

void MusicLoop::OnEnable() {
    std::vector<float> samples = RenderMusic(*this, Mixer::kContentRate);
    // With no notes there is nothing to play, so the name is left unregistered.
    if (samples.empty()) return;
    samples_ = std::make_shared<const SampleBuffer>(std::move(samples));
    Audio::Register(name(), samples_);
}

MusicLoop::~MusicLoop() {
    Audio::Unregister(name(), samples_.get());
}

LL_REGISTER_ENUM(Waveform, "Sine", "Square", "Triangle", "Saw", "Noise");

LL_REGISTER_TYPE(SynthParams, "SynthParams") {
    t.Field("waveform", &SynthParams::waveform, "Sine, Square, Triangle, Saw or Noise");
    // The lower bound keeps the start frequency above zero, which RenderVoice divides by when it
    // slides.
    t.Field("frequency", &SynthParams::frequency, "Hz at the start").Range(20, 20000);
    t.Field("slideTo", &SynthParams::slideTo, "Hz reached at the end of the duration; 0 = no slide")
        .Range(0, 20000);
    t.Field("duration", &SynthParams::duration, "seconds from the attack to the release").Range(0, 30);
    t.Field("attack", &SynthParams::attack, "seconds").Range(0, 10);
    t.Field("decay", &SynthParams::decay, "seconds").Range(0, 10);
    t.Field("sustain", &SynthParams::sustain, "level held after the decay, 0..1").Range(0, 1);
    t.Field("release", &SynthParams::release, "seconds").Range(0, 10);
    t.Field("noise", &SynthParams::noise, "share of white noise, 0..1").Range(0, 1);
    t.Field("lowpass", &SynthParams::lowpass, "low-pass cut-off in Hz; 0 = off").Range(0, 20000);
    t.Field("vibratoRate", &SynthParams::vibratoRate, "Hz").Range(0, 50);
    t.Field("vibratoDepth", &SynthParams::vibratoDepth, "semitones").Range(0, 12);
    t.Field("volume", &SynthParams::volume, "0..1").Range(0, 1);
    t.Field("repeats", &SynthParams::repeats, "copies of the voice").Range(1, 32);
    t.Field("repeatGap", &SynthParams::repeatGap, "seconds between copies").Range(0, 5);
    t.Field("repeatPitch", &SynthParams::repeatPitch, "semitones added per copy").Range(-24, 24);
}

LL_REGISTER_TYPE(Sound, "Sound") {
    t.Field("synth", &Sound::synth, "the voice's synthesizer settings");
    t.Field("pitchJitter", &Sound::pitchJitter, "semitones of random detune per play").Range(0, 12);
    t.Field("cooldown", &Sound::cooldown, "seconds before the same sound plays again").Range(0, 60);
}

LL_REGISTER_TYPE(MusicNote, "MusicNote") {
    t.Field("semitone", &MusicNote::semitone, "above the instrument's frequency").Range(-48, 48);
    // A positive minimum gives every note some length, so a track with notes can fill the loop.
    t.Field("beats", &MusicNote::beats, "length in beats").Range(0.0625, 64);
    t.Field("velocity", &MusicNote::velocity, "0..1; 0 is a rest").Range(0, 1);
}

LL_REGISTER_TYPE(MusicTrack, "MusicTrack") {
    t.Field("instrument", &MusicTrack::instrument, "a Sound whose voice plays the notes");
    t.Field("notes", &MusicTrack::notes, "the tune, in order");
}

LL_REGISTER_TYPE(MusicLoop, "MusicLoop") {
    t.Field("bpm", &MusicLoop::bpm, "beats per minute").Range(20, 300);
    t.Field("volume", &MusicLoop::volume, "0..1").Range(0, 1);
    t.Field("tracks", &MusicLoop::tracks, "voices played together");
}

}  // namespace engine
