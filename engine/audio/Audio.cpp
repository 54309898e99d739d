/*
 * Plays sounds by name through one shared mixer and keeps a list of the names asked for. Sounds
 * are registered as sample buffers; Play and PlayMusic start voices in the mixer, and once
 * OpenDevice has hooked MixCallback, SDL pulls the mixed samples from it. None of this needs an
 * open device, so names are looked up and recorded without one too.
 */
#include "engine/audio/Audio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <cmath>
#include <set>
#include <unordered_map>
#include "engine/audio/Synth.h"
#include "engine/core/ProcessState.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"

namespace engine {

namespace {
struct Entry {
    std::shared_ptr<const SampleBuffer> samples;
    float cooldown = 0.0f;
    float pitchJitter = 0.0f;
    // Far enough in the past that the first play passes any ordinary cooldown.
    float lastPlayed = -1e9f;
};

struct State {
    Mixer mixer;
    std::unordered_map<std::string, Entry> sounds;
    std::vector<std::string> recorded;
    // Names already warned about, so that a missing sound played again and again logs one line
    // until Reset.
    std::set<std::string> reportedMissing;
    std::string music;
    int musicVoice = 0;
    bool deviceOpen = false;
    int deviceChannels = 2;
};

// Never destroyed: sound assets unregister from their destructors, which may run at exit after
// any other static would be gone.
State& S() {
    static State* s = new State;
    return *s;
}

void MixCallback(void*, Uint8* stream, int len) {
    const int channels = S().deviceChannels;
    // `len` counts bytes: 4096 bytes of 16-bit stereo are 4096 / 2 / 2 = 1024 frames.
    const int frames = len / static_cast<int>(sizeof(int16_t)) / channels;
    S().mixer.Mix(reinterpret_cast<int16_t*>(stream), frames, channels);
}
}  // namespace

void Audio::Register(const std::string& name, std::shared_ptr<const SampleBuffer> samples, float cooldown,
                     float pitchJitter) {
    // Replaces an existing entry completely, including its last play time, so its cooldown starts
    // afresh.
    S().sounds[name] = Entry{std::move(samples), cooldown, pitchJitter};
}

void Audio::Unregister(const std::string& name, const SampleBuffer* samples) {
    auto it = S().sounds.find(name);
    // The buffer must match: if the name has since been registered with other samples, the old
    // owner's late call leaves the new entry alone.
    if (it != S().sounds.end() && it->second.samples.get() == samples) S().sounds.erase(it);
}

bool Audio::Has(const std::string& name) {
    return S().sounds.count(name) > 0;
}

void Audio::Play(const std::string& name, float gain) {
    State& s = S();
    // Recorded before any check, so the list also holds missing sounds and those held back by
    // their cooldown.
    s.recorded.push_back(name);
    auto it = s.sounds.find(name);
    if (it == s.sounds.end()) {
        if (s.reportedMissing.insert(name).second) Log::Warning("no sound named \"" + name + "\"");
        return;
    }
    Entry& e = it->second;
    // A refused play does not restart the wait. With a cooldown of 0.1 and a play at 1.00, one at
    // 1.05 is dropped and one at 1.12 is heard.
    if (e.cooldown > 0.0f && Time::time - e.lastPlayed < e.cooldown) return;
    e.lastPlayed = Time::time;
    // The jitter is in semitones: a draw of 12 doubles the rate, and -12 halves it.
    float rate = 1.0f;
    // Detune draws from the cosmetic stream: gameplay numbers never shift with the sound.
    if (e.pitchJitter > 0.0f)
        rate = std::exp2(Random::Cosmetic().Range(-e.pitchJitter, e.pitchJitter) / 12.0f);
    s.mixer.Play(e.samples, gain, rate);
}

void Audio::PlayMusic(const std::string& name, float gain) {
    State& s = S();
    // Asking for the track that is already playing lets it run on instead of starting it over.
    if (name == s.music && s.mixer.IsPlaying(s.musicVoice)) return;
    // Happens before the lookup, so an unknown name leaves silence, not the old track.
    StopMusic();
    auto it = s.sounds.find(name);
    if (it == s.sounds.end()) {
        if (s.reportedMissing.insert(name).second) Log::Warning("no music named \"" + name + "\"");
        return;
    }
    s.music = name;
    s.musicVoice = s.mixer.Play(it->second.samples, gain, 1.0f, true);
}

void Audio::StopMusic() {
    State& s = S();
    s.mixer.Stop(s.musicVoice);
    s.musicVoice = 0;
    s.music.clear();
}

const std::string& Audio::CurrentMusic() {
    return S().music;
}

void Audio::SetListenerVolume(float v) {
    S().mixer.SetMasterVolume(v);
}
float Audio::ListenerVolume() {
    return S().mixer.MasterVolume();
}
void Audio::SetPaused(bool paused) {
    S().mixer.SetPaused(paused);
}
Mixer& Audio::GetMixer() {
    return S().mixer;
}
const std::vector<std::string>& Audio::Recorded() {
    return S().recorded;
}
void Audio::ClearRecorded() {
    S().recorded.clear();
}

// Returns false when there is no usable sound output, after undoing the steps already taken.
// Calling it again while open does nothing.
bool Audio::OpenDevice() {
    State& s = S();
    if (s.deviceOpen) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Info(std::string("no sound: ") + SDL_GetError());
        return false;
    }
    // Small buffers keep the delay from a tap to its sound under ~25 ms.
    if (Mix_OpenAudio(Mixer::kContentRate, AUDIO_S16SYS, 2, 1024) != 0) {
        Log::Info(std::string("no sound: ") + Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    int rate = 0;
    Uint16 format = 0;
    int channels = 0;
    // The device may have been opened with other values than those asked for, so the real ones are
    // read back.
    Mix_QuerySpec(&rate, &format, &channels);
    // MixCallback writes int16_t samples straight into the stream, so another format cannot be
    // served.
    if (format != AUDIO_S16SYS || channels <= 0) {
        Log::Info("no sound: the device does not take 16-bit samples");
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    // Channels and rate must be set before the hook goes in, because SDL may call MixCallback from
    // its audio thread right after that.
    s.deviceChannels = channels;
    s.mixer.SetOutputRate(rate);
    Mix_HookMusic(&MixCallback, nullptr);
    s.deviceOpen = true;
    return true;
}

void Audio::CloseDevice() {
    State& s = S();
    if (!s.deviceOpen) return;
    // Unhooked first, so that the callback is out of use before the device closes.
    Mix_HookMusic(nullptr, nullptr);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    s.deviceOpen = false;
}

bool Audio::DeviceOpen() {
    return S().deviceOpen;
}

// Silences everything and restores the default volume and pause state. Registered sounds and an
// open device stay as they are.
void Audio::Reset() {
    State& s = S();
    s.mixer.StopAll();
    s.mixer.SetMasterVolume(1.0f);
    s.mixer.SetPaused(false);
    s.recorded.clear();
    s.reportedMissing.clear();
    s.music.clear();
    s.musicVoice = 0;
}

LL_PROCESS_STORE(Audio, [] { Audio::Reset(); });

}  // namespace engine
