#include "game/levels/GameManager.h"

#include "engine/audio/Audio.h"
#include "game/databank/Sfx.h"
#include "engine/core/Registry.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/Button.h"

namespace game {

void GameManager::Start() {
    engine::Button::defaultClickSound = sfx::kButton;
    // The stored sound toggle (1 on, 0 off); the settings panel changes it.
    engine::Audio::SetListenerVolume(engine::Prefs::GetInt("sound", 1) != 0 ? 1.f : 0.f);
    engine::Audio::PlayMusic(sfx::kMusic);
    if (startingState) startingState->Invoke();
}

LL_REGISTER_TYPE(GameManager, "GameManager") {
    t.Base<engine::Component>();
    t.Field("startingState", &GameManager::startingState, "event raised on the first frame");
}

}  // namespace game
