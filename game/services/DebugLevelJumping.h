#pragma once
// Debug button: jump to a level by storing its index, then raise the event that (re)enters play.
#include "engine/core/Component.h"

namespace game {

class LevelsBank;
class Event;

class DebugLevelJumping : public engine::Component {
public:
    LevelsBank* levelsBank = nullptr;
    int levelID = 0;                 // saved level index to jump to (-1 = tutorial)
    Event* onInGameEnter = nullptr;  // raised after the jump; none: nothing is raised

    void GoToLevel();
};

}  // namespace game
