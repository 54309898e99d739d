#pragma once
// Shows the coach (GestureTutoAnimSystem) only while the tutorial level is the one played.
// LevelStart is wired in the scene to run when a level starts, before the level's Init.
#include "engine/core/Component.h"

namespace engine {
class Image;
}

namespace game {

class GestureTutoAnimSystem;
class LevelsBank;

class TutorialManager : public engine::Component {
public:
    LevelsBank* levelsBank = nullptr;
    engine::Ref<GestureTutoAnimSystem> gesturesAnim;
    engine::Ref<engine::Image> raycastBlocker;  // lets the pointer through from the start

    // The live manager, set on creation.
    static TutorialManager* Instance();

    void Awake() override;
    void OnDestroy() override;
    void LevelStart();
};

}  // namespace game
