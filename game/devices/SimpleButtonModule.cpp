/*
 * Latches a power source on at its first activation and colours its lamp to match.
 */
#include "game/devices/SimpleButtonModule.h"

#include "engine/core/Registry.h"
#include "engine/render/SpriteRenderer.h"

namespace game {

void SimpleButtonModule::Awake() {
    ElectricSource::Awake();
    if (stateRenderer) stateRenderer->color = color_OFF;
}

void SimpleButtonModule::OnActivated() {
    // Later activations stop here and never reach the base, so they cannot activate the source a
    // second time. OnDeactivated is empty for the same reason: the base must not see a release.
    if (activated) return;
    ElectricSource::OnActivated();
    if (stateRenderer) stateRenderer->color = color_ON;
    activated = true;
}

// A button stays pressed: leaving it withdraws nothing.
void SimpleButtonModule::OnDeactivated() {}

LL_REGISTER_TYPE(SimpleButtonModule, "SimpleButtonModule") {
    t.Base<ElectricSource>();
    t.Field("stateRenderer", &SimpleButtonModule::stateRenderer, "the button's lamp");
    t.Field("color_ON", &SimpleButtonModule::color_ON, "lamp colour once pressed");
    t.Field("color_OFF", &SimpleButtonModule::color_OFF, "lamp colour before");
    t.State("activated", &SimpleButtonModule::activated, "true once the button has fired");
}

}  // namespace game
