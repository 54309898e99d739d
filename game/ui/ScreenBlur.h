#pragma once
// Blurs the room behind the screens that stand over a paused game (the pause and settings
// panels): the camera's blur is on exactly while one of `screens` is open. Screens over a
// room in motion (the ending's dance, the home map the player pans) are left out of the list.
#include <vector>
#include "engine/core/Component.h"
#include "game/ui/UIBehaviourBase.h"

namespace game {

class PostProcessor;

class ScreenBlur : public engine::Component {
public:
    engine::Ref<PostProcessor> postProcessor;
    std::vector<engine::Ref<UIBehaviourBase>> screens;

    bool AnyOpen() const;
    void LateUpdate() override;
    void OnDisable() override;
};

}  // namespace game
