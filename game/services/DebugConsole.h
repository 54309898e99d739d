#pragma once
// The team's debug console (Dear ImGui, drawn over the game): jump to any level, reset the
// saved data, switch the frame-time overlay and the frame rate, read the end of the log.
// It exists only once initialised (the settings manager does that when debugMode is set);
// F1 or the settings panel's console button shows and hides it.
#include "engine/core/Component.h"

namespace game {

class DebugLevelJumping;
class DynamicResolution;
class GameSettingVariable;
class LevelsBank;
class Reset;

class DebugConsole : public engine::Component {
public:
    LevelsBank* levelsBank = nullptr;
    GameSettingVariable* settings = nullptr;
    engine::Ref<DebugLevelJumping> levelJumping;       // does the jump
    engine::Ref<Reset> reset;                          // does the reset
    engine::Ref<DynamicResolution> dynamicResolution;  // its report and scale steps are shown

    // Run-time state.
    bool initialised = false;
    bool open = false;

    // Makes the console available, open.
    void Init();
    // Shows or hides it, or shows it (the settings panel's button); only once initialised.
    void TOGGLE();
    void OPEN();

    // What its controls do.
    void JumpTo(int levelIndex);
    void ResetSavedData();
    void ToggleFrameTimeOverlay();
    void SetFrameRatePreset(int preset);

    void Update() override;
    void OnGUI() override;

private:
    void DrawLevels();
    void DrawSettings();
    void DrawLogTail();
    void DrawRenderScale();
    int jumpIndex_ = 0;
};

}  // namespace game
