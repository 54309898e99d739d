#pragma once
// The game camera's finish: a vignette (the image darkens toward a colour away from a centre)
// and an optional two-pass blur at a reduced resolution, both through materials made at run
// time from two shader assets. The vignette's power eases every frame toward a target the
// scene sets (danger raises it), with an optional flicker; the blur is switched on behind the
// pause and settings panels. With both passes off the frame reaches the screen untouched.
#include <limits>
#include <memory>
#include <vector>
#include "engine/core/Math.h"
#include "engine/render/ImageEffect.h"
#include "engine/render/Material.h"

namespace engine {
class ShaderAsset;
}

namespace game {

class PostProcessor : public engine::ImageEffect {
public:
    // Property names the two shaders read, resolved once.
    struct ShaderUniforms {
        static const std::string VignettePower;   // "_VignettePower": float
        static const std::string VignetteCenter;  // "_VignetteCenter": (x, y, 0, 0)
        static const std::string VignetteColor;   // "_VignetteColor": colour
        static const std::string BlurRadius;      // "_Radius": float
        static const std::string BlurDir;         // "_Dir": (0, 1, 0, 0) vertical, (1, 0, 0, 0) horizontal
    };

    // Every material this component made; destroyed when it is disabled.
    std::vector<std::unique_ptr<engine::Material>> Materials;

    // ---- Vignette ----
    bool VignetteEnabled = true;
    float VignettePower = 0.5f;       // present strength, 0 to 1; eased every frame
    float targetVignettePower = 0.f;  // what the power eases toward
    float vignetteSmoothSpeed = 0.f;  // easing rate per second (0 holds the power)
    float randomNumber = 0.f;         // present flicker offset, -0.5 to 0.5
    float currentTime = std::numeric_limits<float>::infinity();  // seconds since it was drawn
    bool powerVariationEnabled = false;                          // adds the flicker to the target
    engine::Vec2 VignetteCenter{0.f};                            // offset from the screen's middle, in uv
    engine::Color VignetteColor{0, 0, 0, 1};
    engine::ShaderAsset* VignetteShader = nullptr;
    engine::Material* CurVignetteMaterial = nullptr;

    // ---- Blur ----
    bool BlurEnabled = false;
    float BlurRadius = 2.f;                    // texels at the reduced size, 0 to 10
    float BlurTextureResolutionDivider = 1.f;  // the blur runs at the image size over this, 1 to 10
    engine::ShaderAsset* BlurShader = nullptr;
    engine::Material* CurBlurMaterial = nullptr;

    // Scene setters (one argument each, for scene events).
    void SetVignetteSmoothSpeed(float value);
    void SetVignettePowerTarget(float value);
    void ActivePowerVariation(bool active);
    // Switches the blur (the screens that want it behind them call this).
    void SetBlurEnabled(bool enabled);

    // One frame of easing; `deltaTime` seconds of game time.
    void EasePower(float deltaTime);

    void Update() override;
    void OnDisable() override;
    void OnRenderImage(engine::RenderTexture& source, engine::RenderTexture& destination) override;

private:
    engine::Material* VignetteMaterial();
    engine::Material* BlurMaterial();
    engine::Material* MakeMaterial(const engine::ShaderAsset& shader, const char* role);
    bool Owns(const engine::Material* m) const;
    void VignettePass(engine::RenderTexture& in, engine::RenderTexture& out);
    void BlurPasses(engine::RenderTexture& in, engine::RenderTexture& vertical,
                    engine::RenderTexture& horizontal);
};

}  // namespace game
