/*
 * Picks the frame rate the settings ask for and registers the settings' fields with their names,
 * notes and ranges.
 */
#include "game/databank/GameSettingVariable.h"

#include "engine/core/Registry.h"

namespace game {

using TARGET_FPS = GameSettingVariable::TARGET_FPS;
// The labels follow the enumerators' values 0, 1 and 2, so a new preset needs its label at the
// matching position and a case in TargetFrameRate.
LL_REGISTER_ENUM(TARGET_FPS, "_30", "_60", "_120");

// The custom rate wins over the preset and is returned as stored, without clamping. With the
// header's defaults customFrameRate is false and the preset is _60, so the result is 60 and
// customFPS is ignored.
int GameSettingVariable::TargetFrameRate(int current) const {
    if (customFrameRate) return customFPS;
    switch (targetFrameRate) {
        case TARGET_FPS::_30:
            return 30;
        case TARGET_FPS::_60:
            return 60;
        case TARGET_FPS::_120:
            return 120;
    }
    // Reached when the stored preset matches no enumerator, for example 7.
    return current;
}

LL_REGISTER_TYPE(GameSettingVariable, "GameSettingVariable") {
    t.Field("description", &GameSettingVariable::description, "note for the editor");
    t.Field("AppID", &GameSettingVariable::AppID, "the app's store identifier on iOS (not read)");
    t.Field("customFrameRate", &GameSettingVariable::customFrameRate,
            "use customFPS instead of targetFrameRate");
    t.Field("targetFrameRate", &GameSettingVariable::targetFrameRate, "preset frame rate: _30, _60 or _120");
    t.Field("customFPS", &GameSettingVariable::customFPS, "frames per second when customFrameRate")
        .Range(1, 1000);
    t.Field("debugMode", &GameSettingVariable::debugMode, "start the debug console and show its button");
    t.Field("showFPS", &GameSettingVariable::showFPS, "show the frame-time overlay");
    t.Field("standInAds", &GameSettingVariable::standInAds,
            "show the local stand-in ad screen (placeholder cards) where an ad would play");
    t.Field("standInAdSeconds", &GameSettingVariable::standInAdSeconds,
            "seconds a stand-in ad card stays on screen")
        .Range(0, 60);
    t.Field("autoRenderScale", &GameSettingVariable::autoRenderScale,
            "lower the 3D render scale when frames run long, raise it again with headroom");
}

}  // namespace game
