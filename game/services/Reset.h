#pragma once
// Debug buttons: forget every saved value and start again, or just reload the scene.
#include "engine/core/Component.h"

namespace game {

class Reset : public engine::Component {
public:
    // Deletes every key of the settings store (saved level, toggles, first-run mark) and
    // reloads the scene: the next start is a first run.
    void RESET_PLAYER_PREFS();
    // Reloads the scene.
    void RELOAD();
};

}  // namespace game
