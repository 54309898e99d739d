/*
 * Keeps two on/off settings in step across four places: the stored value, the engine's live state,
 * this component's fields and the toggle's look. Awake pulls the stored values in and applies
 * them. Each press goes the other way, flipping the live state, storing it as 1 or 0 and redrawing
 * through ShowToggle.
 */
#include "game/ui/SettingsManager.h"

#include "engine/audio/Audio.h"
#include "engine/core/Registry.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/Prefs.h"

namespace game {

namespace {
// The stored state, written as on (1) when nothing is stored yet.
int StoredOrOn(const char* key) {
    // Testing for the key keeps a stored 0 (off) distinct from a key that was never written.
    if (engine::Prefs::HasKey(key)) return engine::Prefs::GetInt(key);
    engine::Prefs::SetInt(key, 1);
    return 1;
}
}  // namespace

// Both settings are loaded and applied before Instance is published. Without a settings object the
// console button is hidden, just as when debugMode is off.
void SettingsManager::Awake() {
    GetPrefs();
    Instance = this;
    if (debugConsoleButton) debugConsoleButton->SetActive(GameSettingV && GameSettingV->debugMode);
}

void SettingsManager::OnDestroy() {
    // The comparison matters when a newer panel has already taken over Instance: destroying the
    // older one must not clear the newer one's pointer.
    if (Instance == this) Instance = nullptr;
}

void SettingsManager::GetPrefs() {
    // Only 1 is on: any other stored value reads as off, and the next press stores 1.
    haptic = StoredOrOn(kHapticKey);
    engine::Haptics::enabled = haptic == 1;
    ShowToggle(hapticImage.get(), hapticTransform.get(), haptic == 1);

    sound = StoredOrOn(kSoundKey);
    soundMute = sound != 1;
    engine::Audio::SetListenerVolume(soundMute ? 0.f : 1.f);
    ShowToggle(soundImage.get(), soundTransform.get(), !soundMute);
}

// Flips the engine's flag rather than the haptic field, so a press inverts whatever is in force at
// that moment; the field and the store then follow it.
void SettingsManager::TOGGLE_HAPTIC() {
    engine::Haptics::enabled = !engine::Haptics::enabled;
    haptic = engine::Haptics::enabled ? 1 : 0;
    engine::Prefs::SetInt(kHapticKey, haptic);
    ShowToggle(hapticImage.get(), hapticTransform.get(), engine::Haptics::enabled);
}

// Works from soundMute, the inverse of the stored value: from sound 1, a press gives soundMute
// true, sound 0 and listener volume 0.
void SettingsManager::TOGGLE_SOUND() {
    soundMute = !soundMute;
    sound = soundMute ? 0 : 1;
    engine::Audio::SetListenerVolume(soundMute ? 0.f : 1.f);
    engine::Prefs::SetInt(kSoundKey, sound);
    ShowToggle(soundImage.get(), soundTransform.get(), !soundMute);
}

// Each reference is tested by itself, so a toggle with only an image or only a scaled element
// still shows its state.
void SettingsManager::ShowToggle(engine::Image* image, engine::GameObject* placement, bool on) const {
    if (image) image->color = on ? onColor : offColor;
    if (placement) placement->transform().SetLocalScale(engine::Vec3{on ? kOnScale : kOffScale});
}

LL_REGISTER_TYPE(SettingsManager, "SettingsManager") {
    t.Base<engine::Component>();
    t.Field("GameSettingV", &SettingsManager::GameSettingV,
            "the game settings (debugMode shows the console's button)");
    t.Field("debugConsoleButton", &SettingsManager::debugConsoleButton,
            "button that opens the debug console; shown only in debug mode (optional)");
    t.Field("offColor", &SettingsManager::offColor, "colour of a toggle that is off");
    t.Field("onColor", &SettingsManager::onColor, "colour of a toggle that is on");
    t.Field("hapticImage", &SettingsManager::hapticImage, "image of the haptics toggle");
    t.Field("hapticTransform", &SettingsManager::hapticTransform, "element scaled to show the haptics state");
    t.Field("soundImage", &SettingsManager::soundImage, "image of the sound toggle");
    t.Field("soundTransform", &SettingsManager::soundTransform, "element scaled to show the sound state");
    t.State("haptic", &SettingsManager::haptic, "as stored: 1 on, 0 off");
    t.State("sound", &SettingsManager::sound, "as stored: 1 on, 0 off");
    t.State("soundMute", &SettingsManager::soundMute);
    t.Op("TOGGLE_HAPTIC", &SettingsManager::TOGGLE_HAPTIC);
    t.Op("TOGGLE_SOUND", &SettingsManager::TOGGLE_SOUND);
}

}  // namespace game
