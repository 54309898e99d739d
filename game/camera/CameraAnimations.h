#pragma once
// Plays the camera's two named clips: the home view behind the menu and the move in at the
// start of a level.
#include <string>
#include "engine/core/Component.h"

namespace engine {
class ClipPlayer;
}

namespace game {

class CameraAnimations : public engine::Component {
public:
    engine::Ref<engine::ClipPlayer> anim;  // the camera's clip player
    std::string homeStateHash;             // name of the home-view clip
    std::string startLevelHash;            // name of the level-start clip

    void HomeState();
    void StartLevel();
};

}  // namespace game
