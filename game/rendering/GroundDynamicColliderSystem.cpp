/*
 * Registers a component that only holds one reference, giving it a type name and a field for the
 * surface.
 */
#include "game/rendering/GroundDynamicColliderSystem.h"

#include "engine/core/Registry.h"
#include "engine/nav/NavMeshSurface.h"

namespace game {

LL_REGISTER_TYPE(GroundDynamicColliderSystem, "GroundDynamicColliderSystem") {
    t.Base<engine::Component>();
    t.Field("surface", &GroundDynamicColliderSystem::surface, "the navigation surface (kept, not used)");
}

}  // namespace game
