#pragma once
// Keeps a reference to the level's navigation surface for the ground's dynamic colliders;
// it has no behaviour of its own (scenes may carry it).
#include "engine/core/Component.h"

namespace engine {
class NavMeshSurface;
}

namespace game {

class GroundDynamicColliderSystem : public engine::Component {
public:
    engine::Ref<engine::NavMeshSurface> surface;
};

}  // namespace game
