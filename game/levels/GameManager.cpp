#include "game/levels/GameManager.h"

#include "engine/core/Registry.h"

namespace game {

void GameManager::Start() {
    if (startingState) startingState->Invoke();
}

LL_REGISTER_TYPE(GameManager, "GameManager") {
    t.Base<engine::Component>();
    t.Field("startingState", &GameManager::startingState, "event raised on the first frame");
}

}  // namespace game
