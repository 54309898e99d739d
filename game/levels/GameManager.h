#pragma once
// Starts the game: raises its starting event once, on its first frame. What the event starts
// (the crowd, the first level, the drawing control, the in-game screen) is wired in the scene.
#include "engine/core/Component.h"
#include "game/databank/Event.h"

namespace game {

class GameManager : public engine::Component {
public:
    Event* startingState = nullptr;  // none: nothing is raised

    void Start() override;
};

}  // namespace game
