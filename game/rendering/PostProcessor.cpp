/*
 * Finishes the camera image with up to two effects and keeps the vignette strength moving between
 * frames. Update eases VignettePower and OnRenderImage hands it to the shader, so the setters only
 * change values that the next ease or render picks up. Rendering passes one working image along:
 * source, vignetted copy, blurred copy, then the blit to destination, with each temporary given
 * back once it has been read. Materials owns what the two Cur pointers refer to, and both are
 * filled on first use.
 */
#include "game/rendering/PostProcessor.h"

#include <algorithm>
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/ShaderAsset.h"

namespace game {

using engine::Graphics;
using engine::Material;
using engine::RenderTexture;

const std::string PostProcessor::ShaderUniforms::VignettePower = "_VignettePower";
const std::string PostProcessor::ShaderUniforms::VignetteCenter = "_VignetteCenter";
const std::string PostProcessor::ShaderUniforms::VignetteColor = "_VignetteColor";
const std::string PostProcessor::ShaderUniforms::BlurRadius = "_Radius";
const std::string PostProcessor::ShaderUniforms::BlurDir = "_Dir";

void PostProcessor::SetVignetteSmoothSpeed(float value) {
    vignetteSmoothSpeed = value;
}
void PostProcessor::SetVignettePowerTarget(float value) {
    targetVignettePower = value;
}
void PostProcessor::ActivePowerVariation(bool active) {
    powerVariationEnabled = active;
}
void PostProcessor::SetBlurEnabled(bool enabled) {
    BlurEnabled = enabled;
}

void PostProcessor::Update() {
    EasePower(engine::Time::deltaTime);
}

void PostProcessor::EasePower(float deltaTime) {
    // A new flicker offset at most every 0.1 s; the first frame always draws one. The draw
    // comes from the cosmetic stream so the flicker never shifts the game's own random draws.
    currentTime += deltaTime;
    // Infinity plus any frame time is still infinity, which is why the first call passes this
    // test. Later the timer restarts from 0: with frames of 0.03 s it reads 0.03, 0.06, 0.09,
    // 0.12, so every fourth frame draws.
    if (currentTime > 0.1f) {
        currentTime = 0.f;
        // Maps a draw from 0..1 onto -0.5..0.5; 0.75 gives 0.25.
        randomNumber = (2.f * engine::Random::Cosmetic().value() - 1.f) * 0.5f;
    }
    float target = targetVignettePower + (powerVariationEnabled ? randomNumber : 0.f);
    // The flicker can push the sum outside the shader's range: a target of 0.2 with an offset of
    // -0.4 becomes 0.
    target = std::clamp(target, 0.f, 1.f);
    // Closes a share of the remaining gap: from 0.5 toward 1 at speed 2 and 0.1 s, the share is
    // 0.2 and the power becomes 0.6. Capping the share at 1 makes a long frame land on the target
    // instead of overshooting it.
    VignettePower += (target - VignettePower) * std::clamp(deltaTime * vignetteSmoothSpeed, 0.f, 1.f);
}

// The Cur pointers refer into Materials, so they are nulled along with it; the next render after
// enabling makes new materials.
void PostProcessor::OnDisable() {
    Materials.clear();
    CurVignetteMaterial = nullptr;
    CurBlurMaterial = nullptr;
}

// Compares addresses only and never dereferences `m`, so a null or stale pointer just yields false
// and its caller makes a new material.
bool PostProcessor::Owns(const Material* m) const {
    return m && std::any_of(Materials.begin(), Materials.end(), [m](const auto& p) { return p.get() == m; });
}

Material* PostProcessor::MakeMaterial(const engine::ShaderAsset& shader, const char* role) {
    auto m = std::make_unique<Material>();
    // Made at run time: named for the log and the dump, never written to a scene file.
    m->SetName(gameObject().name() + "/PostProcessor " + role + " (run time)");
    m->shader = shader.name();
    // The vector holds pointers, so a material keeps its address when the vector grows and the raw
    // pointers handed out earlier stay valid.
    Materials.push_back(std::move(m));
    return Materials.back().get();
}

// Dereferences the shader when it has to make the material, so VignettePass checks for a null
// shader first; BlurPasses does the same for BlurMaterial.
Material* PostProcessor::VignetteMaterial() {
    if (!Owns(CurVignetteMaterial)) CurVignetteMaterial = MakeMaterial(*VignetteShader, "vignette");
    return CurVignetteMaterial;
}

Material* PostProcessor::BlurMaterial() {
    if (!Owns(CurBlurMaterial)) CurBlurMaterial = MakeMaterial(*BlurShader, "blur");
    return CurBlurMaterial;
}

void PostProcessor::OnRenderImage(RenderTexture& source, RenderTexture& destination) {
    RenderTexture* working = &source;
    if (VignetteEnabled) {
        RenderTexture* vignetted = RenderTexture::GetTemporary(source.width(), source.height());
        VignettePass(source, *vignetted);
        working = vignetted;
    }
    if (BlurEnabled && BlurRadius > 0.f) {
        // Keeps the divider at 1 or more, which rules out division by zero and a blur target
        // larger than the image. The corrected value stays in the field.
        BlurTextureResolutionDivider = std::max(1.f, BlurTextureResolutionDivider);
        BlurRadius = std::max(0.f, BlurRadius);
        // The cast drops the fraction: a width of 1080 over 4 gives 270, over 7 gives 154.
        const int w = static_cast<int>(static_cast<float>(working->width()) / BlurTextureResolutionDivider);
        const int h = static_cast<int>(static_cast<float>(working->height()) / BlurTextureResolutionDivider);
        RenderTexture* horizontal = RenderTexture::GetTemporary(w, h);
        RenderTexture* vertical = RenderTexture::GetTemporary(w, h);
        BlurPasses(*working, *vertical, *horizontal);
        // Only the first pass's output is finished with here; `horizontal` holds the result and
        // lives on as the working image.
        RenderTexture::ReleaseTemporary(vertical);
        // The vignetted copy has been read by the blur and can go back. `source` belongs to the
        // caller and must not be released here.
        if (working != &source) RenderTexture::ReleaseTemporary(working);
        working = horizontal;
    }
    // Also scales a reduced blur result back to the size of the destination.
    Graphics::Blit(*working, destination);
    if (working != &source) RenderTexture::ReleaseTemporary(working);
}

void PostProcessor::VignettePass(RenderTexture& in, RenderTexture& out) {
    if (!VignetteShader) {
        // Without a shader the image is copied unchanged, because the caller goes on to read `out`
        // either way.
        Graphics::Blit(in, out);
        engine::Log::Error("Vignette shader missing");
        return;
    }
    Material* m = VignetteMaterial();
    m->SetFloat(ShaderUniforms::VignettePower, VignettePower);
    m->SetVector(ShaderUniforms::VignetteCenter, engine::Vec4{VignetteCenter.x, VignetteCenter.y, 0.f, 0.f});
    m->SetColor(ShaderUniforms::VignetteColor, VignetteColor);
    Graphics::Blit(in, out, m);
}

void PostProcessor::BlurPasses(RenderTexture& in, RenderTexture& vertical, RenderTexture& horizontal) {
    if (!BlurShader) {
        // The copy goes to `horizontal`, where the caller looks for the result; `vertical` stays
        // unwritten.
        Graphics::Blit(in, horizontal);
        engine::Log::Error("Blur shader missing");
        return;
    }
    Material* m = BlurMaterial();
    m->SetVector(ShaderUniforms::BlurDir, engine::Vec4{0, 1, 0, 0});
    m->SetFloat(ShaderUniforms::BlurRadius, BlurRadius);
    Graphics::Blit(in, vertical, m);
    // Both passes share one material, so the direction may change only after the first blit has
    // used it.
    m->SetVector(ShaderUniforms::BlurDir, engine::Vec4{1, 0, 0, 0});
    Graphics::Blit(vertical, horizontal, m);
}

LL_REGISTER_TYPE(PostProcessor, "PostProcessor") {
    t.Base<engine::ImageEffect>();
    t.Field("VignetteEnabled", &PostProcessor::VignetteEnabled, "run the vignette pass");
    t.Field("VignettePower", &PostProcessor::VignettePower, "vignette strength at the start, 0 to 1")
        .Range(0, 1);
    t.Field("vignetteSmoothSpeed", &PostProcessor::vignetteSmoothSpeed,
            "how fast the power eases toward its target, per second (0 holds it)")
        .Min(0);
    t.Field("targetVignettePower", &PostProcessor::targetVignettePower, "strength the power eases toward")
        .Range(0, 1);
    t.Field("VignetteCenter", &PostProcessor::VignetteCenter,
            "centre offset from the screen's middle, in uv");
    t.Field("VignetteColor", &PostProcessor::VignetteColor, "colour the edges darken toward");
    t.Field("VignetteShader", &PostProcessor::VignetteShader, "shader asset of the vignette pass");
    t.Field("BlurEnabled", &PostProcessor::BlurEnabled, "run the blur passes");
    t.Field("BlurRadius", &PostProcessor::BlurRadius, "blur radius in texels at the reduced size")
        .Range(0, 10);
    t.Field("BlurTextureResolutionDivider", &PostProcessor::BlurTextureResolutionDivider,
            "the blur runs at the image size divided by this")
        .Range(1, 10);
    t.Field("BlurShader", &PostProcessor::BlurShader, "shader asset of the blur passes");
    t.State("powerVariationEnabled", &PostProcessor::powerVariationEnabled);
    t.Op("SetVignetteSmoothSpeed", &PostProcessor::SetVignetteSmoothSpeed);
    t.Op("SetVignettePowerTarget", &PostProcessor::SetVignettePowerTarget);
    t.Op("ActivePowerVariation", &PostProcessor::ActivePowerVariation);
    t.Op("SetBlurEnabled", &PostProcessor::SetBlurEnabled);
}

}  // namespace game
