/*
 * Turns a fixed set of object slots into the point array and count that the floor's shader reads.
 * NewGarbage only assigns an object to a slot and scales it; Publish, run from Update, reads
 * positions and scales afresh, so moving or resizing an object later shows in the next frame's
 * points.
 */
#include "game/rendering/SendDatas_MultiDisplacementShader.h"

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/render/ShaderGlobals.h"

namespace game {

void SendDatas_MultiDisplacementShader::NewGarbage(engine::GameObject& garbage, float size) {
    // Guards the remainder below, which would divide by zero with no slots.
    if (pointsTransform.empty()) return;
    // The index is a public field and the slot list can be edited, so an index out of range
    // restarts at 0.
    if (currentPointTransformIndex < 0 ||
        currentPointTransformIndex >= static_cast<int>(pointsTransform.size()))
        currentPointTransformIndex = 0;
    pointsTransform[static_cast<size_t>(currentPointTransformIndex)] =
        engine::Ref<engine::GameObject>(&garbage);
    garbage.transform().SetLocalScale(engine::Vec3{size});
    // Wraps after the last slot: with 20 slots, 19 is followed by 0.
    currentPointTransformIndex = (currentPointTransformIndex + 1) % static_cast<int>(pointsTransform.size());
}

void SendDatas_MultiDisplacementShader::Publish() {
    if (pointsTransform.empty()) return;
    // The two arrays go slot by slot; a shorter authored points array grows to match.
    if (points.size() < pointsTransform.size()) points.resize(pointsTransform.size(), engine::Vec4{0.f});
    const float ownScale = transform().localScale().x;
    for (size_t j = 0; j < pointsTransform.size(); ++j) {
        engine::Vec4& p = points[j];
        const engine::GameObject* o = pointsTransform[j].get();
        if (!o) {
            p.w = 0.f;
            continue;
        }
        const engine::Vec3 at = o->transform().position();
        // Radius is half the object's x scale times this component's own: scales 2 and 1.5 give
        // 1.5.
        p = engine::Vec4{at, o->transform().localScale().x * ownScale * 0.5f};
        // The origin marks an unused point for the shader.
        if (at.x == 0.f && at.y == 0.f && at.z == 0.f) p.w = 0.f;
    }
    engine::ShaderGlobals::SetVectorArray(kPointsGlobal, points);
    // Counts slots, including empty ones, so the shader must rely on radius 0 to skip those.
    engine::ShaderGlobals::SetInt(kPointsNumberGlobal, static_cast<int>(pointsTransform.size()));
}

void SendDatas_MultiDisplacementShader::Update() {
    Publish();
}

LL_REGISTER_TYPE(SendDatas_MultiDisplacementShader, "SendDatas_MultiDisplacementShader") {
    t.Base<engine::Component>();
    t.Field("pointsTransform", &SendDatas_MultiDisplacementShader::pointsTransform,
            "objects whose positions become displacement points (empty slots allowed; 20 by default)");
    t.Field("points", &SendDatas_MultiDisplacementShader::points,
            "published values, one per slot: x, y, z, radius");
    t.State("currentPointTransformIndex", &SendDatas_MultiDisplacementShader::currentPointTransformIndex);
}

}  // namespace game
