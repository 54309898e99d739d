/*
 * Draws a Dear ImGui window of debug controls and passes their actions on to the linked objects.
 * Nothing shows until Init has run; after that the open flag, shared by F1, OPEN and the window's
 * own close box, decides whether OnGUI draws. The draw methods run anew on each GUI pass and act
 * at once when a control reports a click. Links may be unset: the section or button concerned is
 * then left out, does nothing or logs an error.
 */
#include "game/services/DebugConsole.h"

#include <imgui.h>
#include <string>
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/input/Input.h"
#include "engine/render/GraphicsContext.h"
#include "game/databank/GameSettingVariable.h"
#include "game/levels/LevelsBank.h"
#include "game/rendering/DynamicResolution.h"
#include "game/services/DebugLevelJumping.h"
#include "game/services/GameSettingsManager.h"
#include "game/services/Reset.h"

namespace game {

void DebugConsole::Init() {
    initialised = true;
    open = true;
    // The jump field starts at the saved level; without a catalogue it keeps its present value, 0
    // at first.
    if (levelsBank) jumpIndex_ = levelsBank->CurrentLevelID();
    engine::Log::Info("debug console ready (F1 shows and hides it)");
}

void DebugConsole::TOGGLE() {
    if (initialised) open = !open;
}

void DebugConsole::OPEN() {
    if (initialised) open = true;
}

void DebugConsole::Update() {
    // Going through TOGGLE keeps the key without effect until Init has run.
    if (engine::Input::GetKeyDown(engine::Key::F1)) TOGGLE();
}

void DebugConsole::JumpTo(int levelIndex) {
    if (!levelJumping) {
        engine::Log::Error("DebugConsole on \"" + gameObject().name() + "\": no levelJumping to jump with");
        return;
    }
    // The index has to be stored before the call, because GoToLevel takes no argument and reads
    // levelID.
    levelJumping->levelID = levelIndex;
    levelJumping->GoToLevel();
}

void DebugConsole::ResetSavedData() {
    if (reset)
        reset->RESET_PLAYER_PREFS();
    else
        engine::Log::Error("DebugConsole on \"" + gameObject().name() + "\": no reset to reset with");
}

void DebugConsole::ToggleFrameTimeOverlay() {
    if (settings) settings->showFPS = !settings->showFPS;
}

// The preset is the number of a TARGET_FPS value, 0 to 2, in the order of the radio buttons in
// DrawSettings; other numbers change nothing. The custom rate is switched off as well, or no radio
// button would show as chosen.
void DebugConsole::SetFrameRatePreset(int preset) {
    if (!settings || preset < 0 || preset > 2) return;
    settings->customFrameRate = false;
    settings->targetFrameRate = static_cast<GameSettingVariable::TARGET_FPS>(preset);
    // Edited settings apply at once, as they do when edited in the editor.
    if (GameSettingsManager* m = GameSettingsManager::I()) m->ApplyFrameRate();
}

void DebugConsole::OnGUI() {
    // Dear ImGui calls need a current context, so without one the whole pass is skipped.
    if (!initialised || !open || !ImGui::GetCurrentContext()) return;
    const float w = static_cast<float>(engine::GraphicsContext::width());
    const float h = static_cast<float>(engine::GraphicsContext::height());
    // Position and size are only first-use defaults, shares of the screen: on a 1000 pixel wide
    // screen the window starts at x = 40 and is 920 wide. Later moves and resizes by the user are
    // kept.
    ImGui::SetNextWindowPos(ImVec2(w * 0.04f, h * 0.08f), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(w * 0.92f, h * 0.6f), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowBgAlpha(0.88f);
    // Begin returns false when the window is collapsed or clipped, and the contents can then be
    // skipped. It clears open when the close box is clicked.
    if (ImGui::Begin("Debug console", &open)) {
        DrawLevels();
        ImGui::Separator();
        DrawSettings();
        ImGui::Separator();
        DrawRenderScale();
        DrawLogTail();
    }
    // End has to match Begin whatever Begin returned, so it stands outside the if.
    ImGui::End();
}

void DebugConsole::DrawLevels() {
    if (!levelsBank) return;
    const int current = levelsBank->CurrentLevelID();
    ImGui::Text("Saved level index: %d (chapter %d, level %d)", current,
                levelsBank->GetCurrentChapterID() + 1, levelsBank->GetCurrentSubLevelID() + 1);
    if (ImGui::Button("Tutorial")) JumpTo(LevelsBank::kTutorialIndex);
    // The saved index runs through all chapters without a break. If the first chapter has 3
    // levels, its buttons jump to 0, 1 and 2, and the button "2-1" jumps to 3.
    int index = 0;
    for (size_t c = 0; c < levelsBank->chapters.size(); ++c)
        for (size_t l = 0; l < levelsBank->chapters[c].subLevels.size(); ++l, ++index) {
            ImGui::SameLine();
            // SameLine has already put the cursor after the previous button; with under 60 pixels
            // left in the row, NewLine wraps to the next one.
            if (ImGui::GetContentRegionAvail().x < 60.f) ImGui::NewLine();
            const std::string label = std::to_string(c + 1) + "-" + std::to_string(l + 1);
            if (ImGui::Button(label.c_str())) JumpTo(index);
        }
    ImGui::SetNextItemWidth(120.f);
    ImGui::InputInt("##jump", &jumpIndex_);
    // Typed or stepped values below the tutorial's index are raised to it before the button can
    // use them.
    if (jumpIndex_ < LevelsBank::kTutorialIndex) jumpIndex_ = LevelsBank::kTutorialIndex;
    ImGui::SameLine();
    if (ImGui::Button("Go to level index")) JumpTo(jumpIndex_);
}

void DebugConsole::DrawSettings() {
    if (ImGui::Button("Reset saved data")) ResetSavedData();
    if (!settings) return;
    ImGui::SameLine();
    // The checkbox works on a copy because ToggleFrameTimeOverlay flips the setting itself. Given
    // the setting directly, a click would flip it twice and leave it unchanged.
    bool overlay = settings->showFPS;
    if (ImGui::Checkbox("Frame-time overlay", &overlay)) ToggleFrameTimeOverlay();
    ImGui::Text("Frame rate:");
    static const char* const kPresets[] = {"30", "60", "120"};
    for (int p = 0; p < 3; ++p) {
        ImGui::SameLine();
        const bool on = !settings->customFrameRate && static_cast<int>(settings->targetFrameRate) == p;
        if (ImGui::RadioButton(kPresets[p], on)) SetFrameRatePreset(p);
    }
}

void DebugConsole::DrawRenderScale() {
    if (!dynamicResolution) return;
    // Drawn unformatted so that a percent sign in the report is shown as text and not read as a
    // format; the log lines are drawn the same way.
    ImGui::TextUnformatted(dynamicResolution->report.c_str());
    if (ImGui::Button("Scale -")) dynamicResolution->StepDown();
    ImGui::SameLine();
    if (ImGui::Button("Scale +")) dynamicResolution->StepUp();
    if (settings) {
        ImGui::SameLine();
        // Here the checkbox writes straight into the settings, as no other method flips this flag.
        ImGui::Checkbox("Automatic", &settings->autoRenderScale);
    }
    ImGui::TextUnformatted("F3 / F4 step the render scale down / up");
    ImGui::Separator();
}

void DebugConsole::DrawLogTail() {
    ImGui::Text("Log");
    // A size of 0 by 0 takes all the space left in the window, which is why the log is drawn last.
    // EndChild is needed even if the child is clipped.
    ImGui::BeginChild("log", ImVec2(0.f, 0.f), true, ImGuiWindowFlags_HorizontalScrollbar);
    for (const std::string& line : engine::Log::Tail()) ImGui::TextUnformatted(line.c_str());
    // Follow the newest line unless the reader scrolled up.
    if (ImGui::GetScrollY() >= ImGui::GetScrollMaxY() - 1.f) ImGui::SetScrollHereY(1.f);
    ImGui::EndChild();
}

LL_REGISTER_TYPE(DebugConsole, "DebugConsole") {
    t.Base<engine::Component>();
    t.Field("levelsBank", &DebugConsole::levelsBank, "the level catalogue (its levels are listed)");
    t.Field("settings", &DebugConsole::settings, "the game settings (overlay and frame rate switches)");
    t.Field("levelJumping", &DebugConsole::levelJumping, "what jumps to a level");
    t.Field("reset", &DebugConsole::reset, "what resets the saved data");
    t.Field("dynamicResolution", &DebugConsole::dynamicResolution,
            "the render-scale tool whose report is shown");
    t.State("initialised", &DebugConsole::initialised);
    t.State("open", &DebugConsole::open);
    t.Op("TOGGLE", &DebugConsole::TOGGLE);
    t.Op("OPEN", &DebugConsole::OPEN);
    t.Op("JumpTo", &DebugConsole::JumpTo);
    t.Op("ResetSavedData", &DebugConsole::ResetSavedData);
    t.Op("ToggleFrameTimeOverlay", &DebugConsole::ToggleFrameTimeOverlay);
}

}  // namespace game
