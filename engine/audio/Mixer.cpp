/*
 * Sums up to 32 voices into 16-bit output, resampling each by linear interpolation. Play puts a
 * buffer into a slot, and Mix advances its position until a one-shot ends or a loop wraps. A slot
 * is free exactly when its samples pointer is null, so ending a voice means resetting it to an
 * empty Voice. The public methods lock mutex_; FreeSlot relies on its caller holding it.
 */
#include "engine/audio/Mixer.h"

#include <algorithm>
#include <cmath>

namespace engine {

Mixer::Voice* Mixer::FreeSlot() {
    Voice* oldest = nullptr;
    for (Voice& v : voices_) {
        if (!v.samples) return &v;
        // Loops (the music) are never stolen by a one-shot.
        if (!v.loop && (!oldest || v.started < oldest->started)) oldest = &v;
    }
    // Null when every slot holds a loop; Play then returns 0.
    return oldest;
}

int Mixer::Play(std::shared_ptr<const SampleBuffer> samples, float gain, float rate, bool loop) {
    // The negated test refuses a NaN rate too. Mix reads s[i] unchecked, so an empty buffer must
    // not get in.
    if (!samples || samples->empty() || !(rate > 0.0f)) return 0;
    std::lock_guard lock(mutex_);
    Voice* slot = FreeSlot();
    if (!slot) return 0;
    *slot = Voice{std::move(samples), 0.0, gain, rate, loop, nextId_++, ++startCount_};
    return slot->id;
}

void Mixer::Stop(int id) {
    // Free slots carry id 0, which Play also returns on failure, so 0 must not match.
    if (id <= 0) return;
    std::lock_guard lock(mutex_);
    for (Voice& v : voices_)
        if (v.id == id) v = Voice{};
}

void Mixer::StopAll() {
    std::lock_guard lock(mutex_);
    voices_.fill(Voice{});
}

bool Mixer::IsPlaying(int id) const {
    std::lock_guard lock(mutex_);
    return id > 0 && std::any_of(voices_.begin(), voices_.end(), [id](const Voice& v) { return v.id == id; });
}

int Mixer::ActiveVoices() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(
        std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.samples; }));
}

void Mixer::SetMasterVolume(float v) {
    std::lock_guard lock(mutex_);
    master_ = std::clamp(v, 0.0f, 1.0f);
}

float Mixer::MasterVolume() const {
    std::lock_guard lock(mutex_);
    return master_;
}

void Mixer::SetPaused(bool paused) {
    std::lock_guard lock(mutex_);
    paused_ = paused;
}

bool Mixer::Paused() const {
    std::lock_guard lock(mutex_);
    return paused_;
}

void Mixer::SetOutputRate(int hz) {
    std::lock_guard lock(mutex_);
    if (hz > 0) outputRate_ = hz;
}

void Mixer::Mix(int16_t* out, int frames, int channels) {
    std::lock_guard lock(mutex_);
    // Content samples per output frame: 44100 into 48000 Hz gives 0.91875, multiplied by each
    // voice's rate below.
    const double step = static_cast<double>(kContentRate) / static_cast<double>(outputRate_);
    for (int f = 0; f < frames; ++f) {
        float sum = 0.0f;
        if (!paused_) {
            for (Voice& v : voices_) {
                if (!v.samples) continue;
                const SampleBuffer& s = *v.samples;
                const size_t i = static_cast<size_t>(v.pos);
                const float frac = static_cast<float>(v.pos - static_cast<double>(i));
                const float a = s[i];
                // After the last sample a loop blends towards its first one and a one-shot towards
                // silence.
                const float b = i + 1 < s.size() ? s[i + 1] : (v.loop ? s[0] : 0.0f);
                sum += (a + (b - a) * frac) * v.gain;
                v.pos += step * static_cast<double>(v.rate);
                if (v.pos >= static_cast<double>(s.size())) {
                    // fmod keeps the overshoot, so a loop holds its timing: position 100.4 in 100
                    // samples resumes at 0.4.
                    if (v.loop)
                        v.pos = std::fmod(v.pos, static_cast<double>(s.size()));
                    else
                        v = Voice{};  // the buffer stays alive in the sound table: nothing is freed here
                }
            }
        }
        const float clipped = std::clamp(sum * master_, -1.0f, 1.0f);
        const auto sample = static_cast<int16_t>(std::lround(clipped * 32767.0f));
        for (int c = 0; c < channels; ++c) out[f * channels + c] = sample;
    }
}

}  // namespace engine
