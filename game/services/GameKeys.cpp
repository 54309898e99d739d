#include "game/services/GameKeys.h"

#include "engine/core/Registry.h"
#include "engine/input/Input.h"

namespace game {

void GameKeys::Update() {
    if (engine::Input::GetKeyDown(engine::Key::R)) onRestartKey.Invoke();
    if (engine::Input::GetKeyDown(engine::Key::Escape)) onMenuKey.Invoke();
}

LL_REGISTER_TYPE(GameKeys, "GameKeys") {
    t.Base<engine::Component>();
    t.Field("onRestartKey", &GameKeys::onRestartKey, "raised when R is pressed");
    t.Field("onMenuKey", &GameKeys::onMenuKey, "raised when Esc is pressed");
}

}  // namespace game
