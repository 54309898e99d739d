#pragma once
// The game's sound: named sounds (rendered from Sound and MusicLoop assets) played as one-shots
// or as the music loop, through one mixer, scaled by the listener volume. The window run opens
// the device; headless runs and tests have none and stay silent (tests pull the mixer by hand).
#include <memory>
#include <string>
#include <vector>
#include "engine/audio/Mixer.h"

namespace engine {

class Audio {
public:
    // Makes `name` playable. `cooldown` is in seconds of game time (Time::time).
    static void Register(const std::string& name, std::shared_ptr<const SampleBuffer> samples,
                         float cooldown = 0.0f, float pitchJitter = 0.0f);
    // Forgets `name` if it still plays `samples` (a newer asset of the same name keeps its own).
    static void Unregister(const std::string& name, const SampleBuffer* samples);
    static bool Has(const std::string& name);
    // A one-shot. An unknown name is reported once in the log and otherwise ignored.
    static void Play(const std::string& name, float gain = 1.0f);
    // Loops `name` as the music (replacing the current one; the same name again does nothing).
    static void PlayMusic(const std::string& name, float gain = 1.0f);
    static void StopMusic();
    static const std::string& CurrentMusic();

    // The listener volume, 0..1 (the sound toggle sets 1 or 0).
    static void SetListenerVolume(float v);
    static float ListenerVolume();
    // The app going to the background pauses every voice.
    static void SetPaused(bool paused);

    static Mixer& GetMixer();
    // Every one-shot requested (played or not, muted or not), for tests.
    static const std::vector<std::string>& Recorded();
    static void ClearRecorded();

    // Opens the sound device (SDL_mixer) and starts pulling the mixer; false (logged) when
    // there is no device. CloseDevice is safe to call without one.
    static bool OpenDevice();
    static void CloseDevice();
    static bool DeviceOpen();

    // Stops every voice and the music, forgets the recording; volume back to 1, not paused.
    // The named sounds stay: they live as long as the assets they were rendered from.
    static void Reset();
};

}  // namespace engine
