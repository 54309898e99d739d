#pragma once
// The scene's key light: a directional light shining along its object's +z. The renderer
// uses the first active one; without any, a soft light from above, in front and to the left
// (the camera's side), so the faces the player sees are lit.
#include "engine/core/Component.h"

namespace engine {

class Light : public Component {
public:
    Color color{1.f, 0.97f, 0.92f, 1.f};
    float intensity = 0.5f;  // multiplies colour; 0 leaves only the ambient light

    // Unit vector from the lit surface towards the light.
    Vec3 towardsLight() const;

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
