/*
 * Publishes one component through a static handle and switches the coach object on or off. Awake
 * sets the handle and hides the coach; LevelStart later asks the catalogue whether the coach is
 * wanted, so it has to run after Awake or its choice would be undone.
 */
#include "game/tutorial/TutorialManager.h"

#include "engine/core/Registry.h"
#include "engine/ui/Image.h"
#include "game/levels/LevelsBank.h"
#include "game/tutorial/GestureTutoAnimSystem.h"

namespace game {
namespace {
// A function-local static is built on first use, so the handle is ready whatever order static
// objects are initialised in.
engine::Ref<TutorialManager>& Live() {
    static engine::Ref<TutorialManager> live;
    return live;
}
}  // namespace

TutorialManager* TutorialManager::Instance() {
    return Live().get();
}

void TutorialManager::Awake() {
    Live() = engine::Ref<TutorialManager>(this);
    if (engine::Image* blocker = raycastBlocker.get()) blocker->raycastTarget = false;
    if (GestureTutoAnimSystem* coach = gesturesAnim.get()) coach->gameObject().SetActive(false);
}

void TutorialManager::OnDestroy() {
    // If a newer manager has already taken the handle in its own Awake, destroying this one must
    // leave that entry alone.
    if (Live().get() == this) Live() = {};
}

void TutorialManager::LevelStart() {
    GestureTutoAnimSystem* coach = gesturesAnim.get();
    if (!coach || !levelsBank) return;
    if (!levelsBank->IsTutorial()) {
        coach->gameObject().SetActive(false);
        return;
    }
    // For another tutorial step the coach is left as it stands, neither shown nor hidden.
    if (levelsBank->GetTutorialStep() != TutorialStep::ControlsAndKey) return;
    coach->gameObject().SetActive(true);
    // A tutorial played again (a restart) starts from a fresh coach, hand included.
    coach->ResetCoach();
}

LL_REGISTER_TYPE(TutorialManager, "TutorialManager") {
    t.Base<engine::Component>();
    t.Field("levelsBank", &TutorialManager::levelsBank, "the catalogue: is the tutorial being played");
    t.Field("gesturesAnim", &TutorialManager::gesturesAnim, "the coach, shown only in the tutorial");
    t.Field("raycastBlocker", &TutorialManager::raycastBlocker, "lets the pointer through from the start");
    t.Op("LevelStart", &TutorialManager::LevelStart);
}

}  // namespace game
