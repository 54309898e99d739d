/*
 * Applies the settings asset once in Awake, then keeps and draws a smoothed frame time while
 * showFPS is on. Update feeds the smoothed value and OnGUI turns it into text, both reading the
 * flag anew each time, so the overlay can be switched during play. ApplyFrameRate can be called
 * again after an edit.
 */
#include "game/services/GameSettingsManager.h"

#include <cmath>
#include <imgui.h>
#include <cstdio>
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/render/GraphicsContext.h"
#include "game/services/DebugConsole.h"
#include "game/services/OverlayFont.h"
#include "game/services/RatingPrompt.h"

namespace game {

void GameSettingsManager::Awake() {
    instance_ = engine::Ref<GameSettingsManager>(this);
    // The key has to be looked up before it is written, or firstStart would be false on every run.
    firstStart = !engine::Prefs::HasKey(kFirstStartKey);
    if (firstStart) engine::Prefs::SetInt(kFirstStartKey, 1);
    cam = engine::Camera::main();
    engine::Input::multiTouchEnabled = false;
    // What stands above needs no asset and is done in any case; the frame rate, console and font
    // steps below are skipped without one.
    if (!GameSettingV) {
        engine::Log::Error("GameSettingsManager on \"" + gameObject().name() +
                           "\": no settings asset (GameSettingV); the defaults apply");
        return;
    }
    ApplyFrameRate();
    if (GameSettingV->debugMode && debugConsole) debugConsole->Init();
    // Done here even if the overlay is off, because the font can only be added before Dear ImGui's
    // atlas is built. A screen 1080 pixels high gives size 21.
    PrepareOverlayFont(OverlayFontSize(engine::GraphicsContext::height()));
}

void GameSettingsManager::ApplyFrameRate() {
    if (!GameSettingV) return;
    engine::Platform::targetFrameRate = GameSettingV->TargetFrameRate(engine::Platform::targetFrameRate);
}

void GameSettingsManager::Update() {
    // Each step moves a tenth of the way to the new frame time. From 0, steady frames of 0.020 s
    // give 0.002, then 0.0038, so the label climbs at first. While the overlay is off the value
    // stands still.
    if (GameSettingV && GameSettingV->showFPS) deltaTime = Smooth(deltaTime, engine::Time::unscaledDeltaTime);
}

std::string GameSettingsManager::OverlayText(float frameSeconds) {
    char text[64];
    // Guards the division: before the first measured frame the time is 0 and the rate is shown as
    // dashes. A time of 0.020 s reads "20.0 ms (50 fps)".
    if (frameSeconds > 0.f)
        std::snprintf(text, sizeof text, "%.1f ms (%.0f fps)", frameSeconds * 1000.f, 1.f / frameSeconds);
    else
        std::snprintf(text, sizeof text, "0.0 ms (-- fps)");
    return text;
}

void GameSettingsManager::OnGUI() {
    if (!GameSettingV || !GameSettingV->showFPS || !ImGui::GetCurrentContext()) return;
    const int h = OverlayFontSize(engine::GraphicsContext::height());
    const std::string text = OverlayText(deltaTime);
    // Upper left, just under the HUD's top band (its buttons and labels stay readable), white,
    // in front of every window of the console.
    const float top = std::round(static_cast<float>(engine::GraphicsContext::height()) * kOverlayTop);
    // The rounded top keeps the text on whole pixels: 1080 high gives 91.8, drawn at 92. A null
    // font makes AddText use Dear ImGui's current one at the same size.
    ImGui::GetForegroundDrawList()->AddText(OverlayFont(), static_cast<float>(h), ImVec2(0.f, top),
                                            IM_COL32(255, 255, 255, 255), text.c_str());
}

void GameSettingsManager::Rating() {
    RatingPrompt::SignificantEvent();
}

LL_REGISTER_TYPE(GameSettingsManager, "GameSettingsManager") {
    t.Base<engine::Component>();
    t.Field("GameSettingV", &GameSettingsManager::GameSettingV, "the game settings asset");
    t.Field("DisplayDollarSymbol", &GameSettingsManager::DisplayDollarSymbol,
            "show a dollar sign with cash amounts (not read: cash popups never show one)");
    t.Field("debugConsole", &GameSettingsManager::debugConsole, "the debug console, started when debugMode");
    // firstStart is not dumped: it tells runs on one data directory apart, not what was played.
    t.State("isHome", &GameSettingsManager::isHome);
    t.State("deltaTime", &GameSettingsManager::deltaTime,
            "smoothed unscaled frame time for the overlay, seconds");
    t.Op("Rating", &GameSettingsManager::Rating);
    t.Op("ApplyFrameRate", &GameSettingsManager::ApplyFrameRate);
}

}  // namespace game
