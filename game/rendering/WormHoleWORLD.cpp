/*
 * Copies this object's position and two tunable values into shader globals on each update.
 */
#include "game/rendering/WormHoleWORLD.h"

#include "engine/core/Registry.h"
#include "engine/render/ShaderGlobals.h"

namespace game {

// The global names are shared by the whole class, so with several of these components the last to
// publish decides what shaders read.
void WormHoleWORLD::Publish() {
    engine::ShaderGlobals::SetVector(kPosGlobal, engine::Vec4{transform().position(), 0.f});
    engine::ShaderGlobals::SetFloat(kRangeGlobal, wormHoleRange);
    engine::ShaderGlobals::SetFloat(kPowerGlobal, wormHolePower);
}

void WormHoleWORLD::Update() {
    Publish();
}

LL_REGISTER_TYPE(WormHoleWORLD, "WormHoleWORLD") {
    t.Base<engine::Component>();
    t.Field("wormHoleRange", &WormHoleWORLD::wormHoleRange, "range of the swirl, world units").Range(0, 200);
    t.Field("wormHolePower", &WormHoleWORLD::wormHolePower, "how hard the swirl winds");
}

}  // namespace game
