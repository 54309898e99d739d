/*
 * Two scene-callable operations pass straight through to RatingPrompt's static functions; the
 * component keeps no count or state of its own.
 */
#include "game/services/Sample.h"

#include "engine/core/Registry.h"
#include "game/services/RatingPrompt.h"

namespace game {

void Sample::IncreaseEvent() {
    RatingPrompt::SignificantEvent();
}
void Sample::ShowRatePopup() {
    RatingPrompt::ShowNow();
}

LL_REGISTER_TYPE(Sample, "Sample") {
    t.Base<engine::Component>();
    t.Op("IncreaseEvent", &Sample::IncreaseEvent);
    t.Op("ShowRatePopup", &Sample::ShowRatePopup);
}

}  // namespace game
