#pragma once
// A small synthesizer: every sound of the game is rendered from a handful of numbers at load,
// so sounds are authored as text (data assets) and no audio file ever ships.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

enum class Waveform { Sine, Square, Triangle, Saw, Noise };

// One synthesized voice. Times in seconds, frequencies in Hz, levels 0..1.
struct SynthParams {
    Waveform waveform = Waveform::Sine;
    float frequency = 440.0f;  // at the start
    float slideTo = 0.0f;      // frequency reached at the end of `duration` (0 = no slide)
    float duration = 0.2f;     // from the start of the attack to the start of the release
    float attack = 0.005f;
    float decay = 0.05f;
    float sustain = 0.6f;  // level held after the decay
    float release = 0.08f;
    float noise = 0.0f;         // share of white noise mixed into the oscillator
    float lowpass = 0.0f;       // one-pole low-pass cut-off (0 = off)
    float vibratoRate = 0.0f;   // Hz
    float vibratoDepth = 0.0f;  // semitones
    float volume = 0.5f;
    int repeats = 1;  // copies of the voice, each `repeatGap` after the previous
    float repeatGap = 0.1f;
    float repeatPitch = 0.0f;  // semitones added per repeat (arpeggios, coin runs)
};

// Mono samples at `sampleRate`. The noise is seeded by `seed`, so a sound renders the same every
// time (deterministic tests, identical runs).
std::vector<float> RenderSynth(const SynthParams& p, int sampleRate, uint32_t seed = 1);

// Length in samples of what RenderSynth produces.
size_t SynthLength(const SynthParams& p, int sampleRate);

// The frequency `semitones` above (below, if negative) `hz`.
float Transpose(float hz, float semitones);

}  // namespace engine
