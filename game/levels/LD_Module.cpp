/*
 * Registers the common device type, naming Component as its base.
 */
#include "game/levels/LD_Module.h"

#include "engine/core/Registry.h"

namespace game {

LL_REGISTER_TYPE(LD_Module, "LD_Module") {
    t.Base<engine::Component>();
}

}  // namespace game
