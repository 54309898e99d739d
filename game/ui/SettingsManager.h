#pragma once
// The settings panel: the haptics and sound toggles, kept in the settings store ("haptic",
// "sound": 1 on, 0 off) and shown by colour and scale, and the debug console's button, shown
// only when the game settings ask for the debug console.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/Image.h"
#include "game/databank/GameSettingVariable.h"

namespace game {

class SettingsManager : public engine::Component {
public:
    static constexpr float kOnScale = 1.1f;
    static constexpr float kOffScale = 0.9f;
    static constexpr const char* kHapticKey = "haptic";
    static constexpr const char* kSoundKey = "sound";

    static inline SettingsManager* Instance = nullptr;  // the live panel

    GameSettingVariable* GameSettingV = nullptr;         // only debugMode is read
    engine::Ref<engine::GameObject> debugConsoleButton;  // optional
    engine::Color offColor{0.55f, 0.58f, 0.66f, 1.f};
    engine::Color onColor{0.25f, 0.75f, 0.44f, 1.f};
    engine::Ref<engine::Image> hapticImage;
    engine::Ref<engine::GameObject> hapticTransform;  // scaled to show the haptics state
    engine::Ref<engine::Image> soundImage;
    engine::Ref<engine::GameObject> soundTransform;

    // Run-time state.
    int haptic = 1;
    int sound = 1;
    bool soundMute = false;

    void Awake() override;
    void OnDestroy() override;
    // Bound to the two toggle buttons.
    void TOGGLE_HAPTIC();
    void TOGGLE_SOUND();

private:
    void GetPrefs();
    void ShowToggle(engine::Image* image, engine::GameObject* placement, bool on) const;
};

}  // namespace game
