/*
 * Writes the current room number into a label when a level starts, or hides the label during the
 * tutorial.
 */
#include "game/ui/InGameCanvas.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "game/levels/LevelsBank.h"

namespace game {

LL_REGISTER_TYPE(InGameCanvas, "InGameCanvas") {
    t.Base<UIBehaviourBase>();
    t.Field("levelText", &InGameCanvas::levelText, "label showing the room number");
    t.Field("levelsBank", &InGameCanvas::levelsBank, "the level catalogue (saved index, tutorial test)");
    t.Op("StartLevel", &InGameCanvas::StartLevel);
}

void InGameCanvas::StartLevel() {
    engine::Text* label = levelText.get();
    if (!label || !levelsBank) {
        engine::Log::Error("InGameCanvas on " + gameObject().path() +
                           ": levelText and levelsBank must be set");
        return;
    }
    if (levelsBank->IsTutorial()) {
        label->gameObject().SetActive(false);
        return;
    }
    // Undoes the hiding that a tutorial level left behind; without it the label would stay off in
    // the rooms that follow.
    label->gameObject().SetActive(true);
    // 64 bits: the index counts up without bound, and its successor must not overflow.
    const long long room = static_cast<long long>(levelsBank->CurrentLevelID()) + 1;
    // A saved index of 0 reads "~ Room 1 ~".
    label->SetText("~ Room " + std::to_string(room) + " ~");
}

}  // namespace game
