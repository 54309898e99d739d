#pragma once
// A floor button: the first activation latches it on for good. Its lamp turns to color_ON,
// its devices keep the power it gave, and it never raises onDeactivated.
#include "engine/core/Math.h"
#include "game/devices/ElectricSource.h"

namespace engine {
class SpriteRenderer;
}

namespace game {

class SimpleButtonModule : public ElectricSource {
public:
    engine::Ref<engine::SpriteRenderer> stateRenderer;  // the button's lamp
    engine::Color color_ON{0.3f, 1.f, 0.45f, 1.f};      // lamp once pressed
    engine::Color color_OFF{1.f, 0.25f, 0.3f, 1.f};     // lamp before
    bool activated = false;                             // true once the button has fired

    void Awake() override;

protected:
    void OnActivated() override;
    void OnDeactivated() override;
};

}  // namespace game
