#pragma once
// The app going to the background and coming back. Pausing stops game time (time scale 0,
// the scale in force kept for the return), pauses audio, tells every component
// (OnApplicationPause(true)) and writes every pending setting, so that a kill while in the
// background loses nothing. Resuming restores the time scale and audio and tells the
// components again. Repeated pauses or resumes count once.
#include <functional>

namespace engine {

class Scene;

class AppLifecycle {
public:
    static void Pause(Scene& scene);
    static void Resume(Scene& scene);
    // Quitting: components get OnApplicationQuit through the session; this writes the store.
    static void Quit();
    static bool paused() { return paused_; }
    static bool audioPaused() { return audioPaused_; }
    // The audio device's pause switch (the window layer installs SDL's); none in headless runs.
    static void SetAudioDevice(std::function<void(bool paused)> device) { audioDevice_ = std::move(device); }
    // Forget the state (a new session, tests).
    static void Reset();

private:
    static inline bool paused_ = false;
    static inline bool audioPaused_ = false;
    static inline float savedTimeScale_ = 1.f;
    static inline std::function<void(bool)> audioDevice_;
};

}  // namespace engine
