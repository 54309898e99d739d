/*
 * Each LateUpdate sets the post processor's blur to whether one of the listed screens is open.
 */
#include "game/ui/ScreenBlur.h"

#include "engine/core/Registry.h"
#include "game/rendering/PostProcessor.h"

namespace game {

bool ScreenBlur::AnyOpen() const {
    for (const auto& s : screens)
        if (s && s->IsOpen()) return true;
    return false;
}

void ScreenBlur::LateUpdate() {
    if (postProcessor) postProcessor->SetBlurEnabled(AnyOpen());
}

// Turns the blur off, so disabling this component while a screen is open does not leave the room
// blurred.
void ScreenBlur::OnDisable() {
    if (postProcessor) postProcessor->SetBlurEnabled(false);
}

LL_REGISTER_TYPE(ScreenBlur, "ScreenBlur") {
    t.Base<engine::Component>();
    t.Field("postProcessor", &ScreenBlur::postProcessor, "the camera's effects whose blur is switched");
    t.Field("screens", &ScreenBlur::screens, "screens the room is blurred behind while open");
}

}  // namespace game
