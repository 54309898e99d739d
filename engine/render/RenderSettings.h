#pragma once
// Scene-wide look: ambient light and distance fog. One per scene (the first active one
// counts). With `fogMaterial` set, the fog takes that material's "_Tint" every frame, so
// repainting the fog material for a chapter recolours the fog too.
#include "engine/core/Component.h"
#include "engine/render/Material.h"

namespace engine {

class RenderSettings : public Component {
public:
    Color ambientSkyColor{0.56f, 0.57f, 0.62f, 1.f};     // light on surfaces facing up
    Color ambientGroundColor{0.40f, 0.40f, 0.46f, 1.f};  // light on surfaces facing down
    bool fog = true;
    Color fogColor{0.53f, 0.74f, 0.86f, 1.f};
    float fogStartDistance = 35.f;  // world units from the camera
    float fogEndDistance = 90.f;
    Material* fogMaterial = nullptr;  // its "_Tint" overrides fogColor when set

    // The fog colour in effect now.
    Color currentFogColor() const;

    void OnEnable() override;
    void OnDisable() override;
};

// What the shaders light and fog with this frame.
struct LightingState {
    Vec3 towardsLight = math::Normalized(Vec3{-0.4f, 1.f, -0.5f});  // above, front left
    Vec3 lightColor{0.5f * 1.f, 0.5f * 0.97f, 0.5f * 0.92f};
    Vec3 ambientSky{0.56f, 0.57f, 0.62f};
    Vec3 ambientGround{0.40f, 0.40f, 0.46f};
    bool fog = false;
    Color fogColor{0.53f, 0.74f, 0.86f, 1.f};
    float fogStart = 35.f, fogEnd = 90.f;
};

}  // namespace engine
