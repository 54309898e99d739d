/*
 * Renders a voice's settings to mono samples. RenderSynth sizes the buffer with SynthLength, then
 * calls RenderVoice for each repeat, which adds the filtered, enveloped oscillator and noise into
 * it sample by sample. One random state runs through all repeats, so their noise differs while the
 * result depends only on the settings, the rate and the seed.
 */
#include "engine/audio/Synth.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
constexpr float kTwoPi = 6.28318530718f;

// Envelope level at time t of a voice held for `duration`.
float Envelope(const SynthParams& p, float t) {
    if (t < 0.0f) return 0.0f;
    auto held = [&](float u) {
        if (p.attack > 0.0f && u < p.attack) return u / p.attack;
        const float d = u - p.attack;
        // With the default settings, 0.03 s is halfway through the decay: d is 0.025 of 0.05, so
        // the level is 1 - 0.4 * 0.5 = 0.8.
        if (p.decay > 0.0f && d < p.decay) return 1.0f + (p.sustain - 1.0f) * (d / p.decay);
        return p.sustain;
    };
    if (t < p.duration) return held(t);
    // The release fades from the level actually reached, so a voice cut short does not jump: held
    // for 0.1 s of a 0.2 s attack, it fades from 0.5.
    const float level = held(p.duration);
    if (p.release <= 0.0f) return 0.0f;
    const float r = (t - p.duration) / p.release;
    return r >= 1.0f ? 0.0f : level * (1.0f - r);
}

float Oscillator(Waveform w, float phase, float white) {
    switch (w) {
        case Waveform::Sine:
            return std::sin(kTwoPi * phase);
        case Waveform::Square:
            return phase < 0.5f ? 1.0f : -1.0f;
        case Waveform::Triangle:
            return phase < 0.5f ? 4.0f * phase - 1.0f : 3.0f - 4.0f * phase;
        case Waveform::Saw:
            return 2.0f * phase - 1.0f;
        case Waveform::Noise:
            return white;
    }
    return 0.0f;
}

// Renders one copy of the voice at `pitch` semitones into out[offset...], adding to what is there.
void RenderVoice(const SynthParams& p, float pitch, int sampleRate, uint32_t& rng, std::vector<float>& out,
                 size_t offset) {
    const float f0 = Transpose(p.frequency, pitch);
    const float f1 = p.slideTo > 0.0f ? Transpose(p.slideTo, pitch) : f0;
    // A coefficient of 1 makes the filter follow its input exactly, which is how 0 turns it off.
    const float lp =
        p.lowpass > 0.0f ? 1.0f - std::exp(-kTwoPi * p.lowpass / static_cast<float>(sampleRate)) : 1.0f;
    const size_t n =
        static_cast<size_t>(std::ceil((p.duration + p.release) * static_cast<float>(sampleRate)));
    float phase = 0.0f;
    float filtered = 0.0f;
    // Offset and length are rounded separately, so the bound on out cuts a last sample that would
    // overrun.
    for (size_t i = 0; i < n && offset + i < out.size(); ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(sampleRate);
        // Stops at 1, so the release holds the slide's final pitch.
        const float k = p.duration > 0.0f ? std::min(t / p.duration, 1.0f) : 1.0f;
        // From 440 to 880 Hz, the halfway point is about 622 Hz, six semitones up.
        float f = f0 * std::pow(f1 / f0, k);  // exponential slide: even steps in pitch
        if (p.vibratoDepth != 0.0f) f = Transpose(f, p.vibratoDepth * std::sin(kTwoPi * p.vibratoRate * t));
        phase += f / static_cast<float>(sampleRate);
        // Oscillator expects a phase from 0 up to 1.
        phase -= std::floor(phase);
        rng = rng * 1664525u + 1013904223u;
        // The upper 24 bits fit a float exactly and map to -1 up to just below 1.
        const float white = static_cast<float>(rng >> 8) / 8388608.0f - 1.0f;
        const float osc = Oscillator(p.waveform, phase, white);
        const float raw = (1.0f - p.noise) * osc + p.noise * white;
        filtered += lp * (raw - filtered);
        out[offset + i] += filtered * Envelope(p, t) * p.volume;
    }
}
}  // namespace

// Twelve semitones double the frequency: 440 Hz becomes 880 at +12 and 220 at -12.
float Transpose(float hz, float semitones) {
    return hz * std::exp2(semitones / 12.0f);
}

size_t SynthLength(const SynthParams& p, int sampleRate) {
    const int copies = std::max(p.repeats, 1);
    // The last copy's start plus one whole voice: three copies of 0.28 s, 0.1 s apart, take 0.48
    // s.
    const float seconds = p.repeatGap * static_cast<float>(copies - 1) + p.duration + p.release;
    return static_cast<size_t>(std::ceil(std::max(seconds, 0.0f) * static_cast<float>(sampleRate)));
}

std::vector<float> RenderSynth(const SynthParams& p, int sampleRate, uint32_t seed) {
    std::vector<float> out(SynthLength(p, sampleRate), 0.0f);
    uint32_t rng = seed;
    for (int k = 0; k < std::max(p.repeats, 1); ++k) {
        const size_t offset =
            static_cast<size_t>(std::lround(p.repeatGap * static_cast<float>(k * sampleRate)));
        RenderVoice(p, p.repeatPitch * static_cast<float>(k), sampleRate, rng, out, offset);
    }
    return out;
}

}  // namespace engine
