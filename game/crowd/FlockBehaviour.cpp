/*
 * Registers the abstract steering base under its name, without fields.
 */
#include "game/crowd/FlockBehaviour.h"

#include "engine/core/Registry.h"

namespace game {

LL_REGISTER_TYPE(FlockBehaviour, "FlockBehaviour") {}

}  // namespace game
