/*
 * Counts power and calls ON_State or OFF_State only when the count crosses powerNeeded.
 */
#include "game/devices/TwoStatesModuleBase.h"

#include "engine/core/Registry.h"

namespace game {

void TwoStatesModuleBase::ADD_POWER() {
    ++powerCount;
    ApplyPowerRule();
}

void TwoStatesModuleBase::REMOVE_POWER() {
    --powerCount;
    ApplyPowerRule();
}

// With powerNeeded 2, counts of 1, 2, 3, 2, 1 switch ON at the first 2 and OFF at the last 1. This
// relies on the base methods setting state; an override that skipped them would be called again on
// the next change.
void TwoStatesModuleBase::ApplyPowerRule() {
    if (powerCount >= powerNeeded && !state)
        ON_State();
    else if (powerCount < powerNeeded && state)
        OFF_State();
}

void TwoStatesModuleBase::ON_State() {
    state = true;
}

void TwoStatesModuleBase::OFF_State() {
    state = false;
}

LL_REGISTER_TYPE(TwoStatesModuleBase, "TwoStatesModuleBase") {
    t.Base<engine::Component>();
    t.Field("powerNeeded", &TwoStatesModuleBase::powerNeeded, "power count at which the device switches on")
        .Min(1);
    t.State("state", &TwoStatesModuleBase::state, "true while the device is ON");
    t.State("powerCount", &TwoStatesModuleBase::powerCount, "power received and not withdrawn");
    t.Op("ADD_POWER", &TwoStatesModuleBase::ADD_POWER);
    t.Op("REMOVE_POWER", &TwoStatesModuleBase::REMOVE_POWER);
}

}  // namespace game
