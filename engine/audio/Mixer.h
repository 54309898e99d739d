#pragma once
// The game's software mixer: a fixed set of voices summed into the device's buffer. The audio
// thread pulls Mix(); the game thread starts and stops voices. Neither side allocates or blocks
// for more than a few copies, so the sound never stalls a frame and a frame never stalls the
// sound. Without a device (headless runs, tests) nobody pulls it; tests call Mix() themselves.
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace engine {

using SampleBuffer = std::vector<float>;  // mono, at Mixer::kContentRate

class Mixer {
public:
    static constexpr int kContentRate = 44100;  // every sound is rendered at this rate
    static constexpr int kMaxVoices = 32;       // a new sound beyond this replaces the oldest one-shot

    // Starts a voice and returns its id (> 0). `rate` is the playback speed (1 = as rendered).
    int Play(std::shared_ptr<const SampleBuffer> samples, float gain, float rate = 1.0f, bool loop = false);
    void Stop(int id);
    void StopAll();
    bool IsPlaying(int id) const;
    int ActiveVoices() const;

    // The listener volume: every voice is scaled by it (0 silences everything at once).
    void SetMasterVolume(float v);
    float MasterVolume() const;
    // A paused mixer writes silence and holds every voice where it is.
    void SetPaused(bool paused);
    bool Paused() const;

    // The device's sample rate; voices are resampled to it.
    void SetOutputRate(int hz);
    // Writes `frames` frames of `channels` interleaved 16-bit samples.
    void Mix(int16_t* out, int frames, int channels);

private:
    struct Voice {
        std::shared_ptr<const SampleBuffer> samples;
        double pos = 0.0;
        float gain = 1.0f;
        float rate = 1.0f;
        bool loop = false;
        int id = 0;
        uint64_t started = 0;
    };
    Voice* FreeSlot();

    mutable std::mutex mutex_;
    std::array<Voice, kMaxVoices> voices_{};
    float master_ = 1.0f;
    bool paused_ = false;
    int outputRate_ = kContentRate;
    int nextId_ = 1;
    uint64_t startCount_ = 0;
};

}  // namespace engine
