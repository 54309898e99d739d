#pragma once
// The screen shown during play: the room number of the level, hidden in the tutorial.
#include "engine/ui/Text.h"
#include "game/ui/UIBehaviourBase.h"

namespace game {

class LevelsBank;

class InGameCanvas : public UIBehaviourBase {
public:
    engine::Ref<engine::Text> levelText;
    LevelsBank* levelsBank = nullptr;

    // Called by the scene when a level starts: "~ Room N ~" with N = saved index + 1.
    void StartLevel();
};

}  // namespace game
