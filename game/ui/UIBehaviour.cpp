/*
 * Registers the abstract screen's two operations; the member pointers dispatch virtually to
 * overrides.
 */
#include "game/ui/UIBehaviour.h"

#include "engine/core/Registry.h"

namespace game {

LL_REGISTER_TYPE(UIBehaviour, "UIBehaviour") {
    t.Base<engine::Component>();
    t.Op("Open", &UIBehaviour::Open);
    t.Op("Close", &UIBehaviour::Close);
}

}  // namespace game
