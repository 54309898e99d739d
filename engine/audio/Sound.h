#pragma once
// A sound effect authored as synthesizer settings ({"type": "Sound", "name": "SfxLasso", ...}).
// It is rendered once when loaded and played by name through Audio::Play.
#include <memory>
#include <vector>
#include "engine/audio/Mixer.h"
#include "engine/audio/Synth.h"
#include "engine/core/DataAsset.h"

namespace engine {

class Sound : public DataAsset {
public:
    SynthParams synth;
    float pitchJitter = 0.0f;  // semitones of random detune per play (footsteps, coins)
    float cooldown = 0.0f;     // seconds of game time before the same sound plays again

    void OnEnable() override;  // renders and registers the sound under its name
    ~Sound() override;

private:
    std::shared_ptr<const SampleBuffer> samples_;
};

// A music loop: a tune of notes played on a Sound's voice ({"type": "MusicLoop", ...}).
struct MusicNote {
    float semitone = 0.0f;  // above the instrument's frequency
    float beats = 1.0f;
    float velocity = 1.0f;  // 0 = a rest
};

struct MusicTrack {
    Sound* instrument = nullptr;
    std::vector<MusicNote> notes;
};

class MusicLoop : public DataAsset {
public:
    float bpm = 90.0f;
    float volume = 0.5f;
    std::vector<MusicTrack> tracks;

    void OnEnable() override;  // renders the whole loop and registers it under its name
    ~MusicLoop() override;

private:
    std::shared_ptr<const SampleBuffer> samples_;
};

// The loop's mono samples; tracks shorter than the longest repeat to fill it.
std::vector<float> RenderMusic(const MusicLoop& loop, int sampleRate);

}  // namespace engine
