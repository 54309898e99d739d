#pragma once
// The game's settings asset: frame rate, debug console, frame-time overlay, and the switch for
// the local stand-in ad screen. Read on creation by the settings manager (services) and by the
// settings panel (ui).
#include <string>
#include "engine/core/DataAsset.h"

namespace game {

class GameSettingVariable : public engine::DataAsset {
public:
    enum class TARGET_FPS { _30 = 0, _60 = 1, _120 = 2 };

    std::string description;                    // note for the editor
    std::string AppID = "Insert Apple App ID";  // the store id on iOS; not read by the game
    bool customFrameRate = false;               // use customFPS instead of targetFrameRate
    TARGET_FPS targetFrameRate = TARGET_FPS::_60;
    int customFPS = 30;      // frames per second, used when customFrameRate
    bool debugMode = false;  // start the debug console and show its button
    bool showFPS = false;    // show the frame-time overlay
    // Our stand-in for the ad network: a placeholder card on screen for standInAdSeconds
    // instead of a real ad. Off in shipped settings: players never see placeholder cards.
    bool standInAds = false;
    float standInAdSeconds = 3.f;
    // Lets the render scale follow the frame time (lower when frames run long, higher again
    // with headroom) so a slow phone keeps its frame rate. Off: the scale stays where it is.
    bool autoRenderScale = false;

    // The frame rate these settings ask for; `current` when the preset is not one we know.
    int TargetFrameRate(int current) const;
};

}  // namespace game
