/*
 * Polls two keys every frame and raises a scene event for each. R is first checked against the
 * blocking screens; Esc is not.
 */
#include "game/services/GameKeys.h"

#include "engine/core/Registry.h"
#include "engine/input/Input.h"

namespace game {

void GameKeys::Update() {
    if (engine::Input::GetKeyDown(engine::Key::R) && !RestartBlocked()) onRestartKey.Invoke();
    if (engine::Input::GetKeyDown(engine::Key::Escape)) onMenuKey.Invoke();
}

bool GameKeys::RestartBlocked() const {
    // One open screen is enough to block. Unset entries are passed over, and an empty list blocks
    // nothing.
    for (const auto& screen : restartBlockedBy)
        if (screen && screen->IsOpen()) return true;
    return false;
}

LL_REGISTER_TYPE(GameKeys, "GameKeys") {
    t.Base<engine::Component>();
    t.Field("onRestartKey", &GameKeys::onRestartKey, "raised when R is pressed");
    t.Field("onMenuKey", &GameKeys::onMenuKey, "raised when Esc is pressed");
    t.Field("restartBlockedBy", &GameKeys::restartBlockedBy, "screens during which R does nothing");
}

}  // namespace game
