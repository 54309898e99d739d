/*
 * Sets the default click sound and starts the music before raising the scene's starting event, so
 * whatever that event launches begins with both already in place.
 */
#include "game/levels/GameManager.h"

#include "engine/audio/Audio.h"
#include "game/databank/Sfx.h"
#include "engine/core/Registry.h"
#include "engine/ui/Button.h"

namespace game {

void GameManager::Start() {
    engine::Button::defaultClickSound = sfx::kButton;
    engine::Audio::PlayMusic(sfx::kMusic);
    if (startingState) startingState->Invoke();
}

LL_REGISTER_TYPE(GameManager, "GameManager") {
    t.Base<engine::Component>();
    t.Field("startingState", &GameManager::startingState, "event raised on the first frame");
}

}  // namespace game
