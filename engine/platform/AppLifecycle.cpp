/*
 * Switches the app between running and paused, carrying the time scale across the gap in
 * savedTimeScale_. The paused_ flag makes a repeated call return early.
 */
#include "engine/platform/AppLifecycle.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/platform/Prefs.h"

namespace engine {

void AppLifecycle::Pause(Scene& scene) {
    if (paused_) return;
    paused_ = true;
    // A second Pause never gets here, otherwise it would save the 0 set below and Resume would
    // leave time stopped.
    savedTimeScale_ = Time::timeScale;
    Time::timeScale = 0.f;
    audioPaused_ = true;
    if (audioDevice_) audioDevice_(true);
    // Components hear first, so settings they change in reply are in the save.
    scene.SendApplicationPause(true);
    if (!Prefs::Save()) Log::Warning("the settings could not be written while going to the background");
    Log::Info("app paused");
}

void AppLifecycle::Resume(Scene& scene) {
    if (!paused_) return;
    paused_ = false;
    Time::timeScale = savedTimeScale_;
    audioPaused_ = false;
    if (audioDevice_) audioDevice_(false);
    scene.SendApplicationPause(false);
    Log::Info("app resumed");
}

void AppLifecycle::Quit() {
    if (!Prefs::Save()) Log::Warning("the settings could not be written on quit");
}

void AppLifecycle::Reset() {
    if (paused_) Time::timeScale = savedTimeScale_;
    paused_ = audioPaused_ = false;
    savedTimeScale_ = 1.f;
}

}  // namespace engine
