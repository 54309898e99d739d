#pragma once
// Applies the game settings asset when the scene starts: the first-run flag, one touch only,
// the target frame rate, the debug console; and draws the frame-time overlay while showFPS.
#include <string>
#include "engine/core/Component.h"
#include "game/databank/GameSettingVariable.h"

namespace engine {
class Camera;
}

namespace game {

class DebugConsole;

class GameSettingsManager : public engine::Component {
public:
    static constexpr float kOverlayTop =
        0.085f;  // share of the screen height above the overlay (the HUD band)
    static constexpr const char* kFirstStartKey = "FirstStart";

    static GameSettingsManager* I() { return instance_.get(); }

    GameSettingVariable* GameSettingV = nullptr;  // the settings asset
    bool DisplayDollarSymbol = false;             // not read: cash popups never show a dollar sign
    engine::Ref<DebugConsole> debugConsole;       // initialised when debugMode; optional
    bool firstStart = false;                      // true on the very first run of the app
    bool isHome = true;                           // not read
    engine::Camera* cam = nullptr;                // the main camera on creation; not read
    float deltaTime = 0.f;                        // smoothed unscaled frame time, seconds

    void Awake() override;
    void Update() override;
    void OnGUI() override;

    // Applies the target frame rate of the settings again (after they were edited).
    void ApplyFrameRate();
    // Counts one significant event toward the rating prompt (bound to buttons).
    void Rating();

    // The overlay's label: font size in pixels for a screen `screenHeight` pixels high, and
    // its text for a smoothed frame time in seconds.
    static int OverlayFontSize(int screenHeight) { return screenHeight * 2 / 100; }
    static std::string OverlayText(float frameSeconds);
    // One step of the overlay's smoothing.
    static float Smooth(float smoothed, float frameSeconds) {
        return smoothed + (frameSeconds - smoothed) * 0.1f;
    }

private:
    static inline engine::Ref<GameSettingsManager> instance_;
};

}  // namespace game
