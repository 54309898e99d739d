#pragma once
// The GL half of the renderer: runs a DrawList's batches with as few state changes as it
// can (programs, blend, cull and depth state, material uniforms are only set when they
// change), draws single meshes for custom passes and blits for image effects.
// Only used while a GL context exists.
#include <cstdint>
#include "engine/render/DrawList.h"
#include "engine/render/RenderSettings.h"

namespace engine {

class Mesh;
class Material;
class RenderTexture;
class ShaderProgram;
class Texture;
struct ShaderInfo;

struct RenderStats {
    int cameras = 0;
    int drawCalls = 0;  // instanced draws issued (custom draws not counted)
    int instances = 0;  // copies drawn by them
    int customDraws = 0;
    int blits = 0;
    int depthTextures = 0;  // cameras that rendered a depth texture
};

// A GL texture standing in for a material's "_MainTex" (a render texture being blitted).
struct TextureOverride {
    unsigned id = 0;
    int width = 0, height = 0;
};

class RenderDevice {
public:
    static RenderDevice& Get();

    // Forget the cached GL state (after GL calls made elsewhere: ImGui, custom draws).
    void ResetState();
    // The camera and lighting that the following draws use.
    void BeginPass(const CameraView& view, const LightingState& lighting);
    const CameraView& view() const { return view_; }
    const LightingState& lighting() const { return lighting_; }

    void Draw(const DrawList& list, RenderStats& stats);
    // One mesh with the current pass's camera (custom passes, UI).
    void DrawMesh(Mesh& mesh, int subMesh, const Material& material, const InstanceData& instance,
                  Texture* texture = nullptr, const TextureOverride* mainTexture = nullptr);
    // A full-screen pass from `source` into `destination` with `material` (a copy when null).
    void Blit(RenderTexture& source, RenderTexture& destination, const Material* material);

    RenderStats& frameStats() { return stats_; }
    // The depth texture of the camera whose effects run now ("_CameraDepthTexture"); none
    // (id 0) outside them, and shaders then read white (the far plane).
    void SetCameraDepthTexture(const TextureOverride& depth) { cameraDepth_ = depth; }

private:
    bool Prepare(const ShaderInfo& shader, const Material& material, uint64_t materialKey, Texture* texture,
                 const TextureOverride* mainTexture, ShaderProgram*& program);
    void ApplyState(const ShaderInfo& shader);
    void UploadPassUniforms(ShaderProgram& p);
    void UploadGlobals(ShaderProgram& p);
    void ApplyMaterial(ShaderProgram& p, const ShaderInfo& shader, const Material& m, Texture* texture,
                       const TextureOverride* mainTexture);
    void PointInstances(unsigned buffer, size_t byteOffset);
    unsigned Buffer(unsigned& id, uint32_t& generation);

    CameraView view_;
    LightingState lighting_;
    uint64_t passSerial_ = 0;
    unsigned instanceVbo_ = 0, singleVbo_ = 0;
    uint32_t instanceGen_ = 0, singleGen_ = 0;
    unsigned program_ = ~0u;
    const ShaderProgram* texturesBoundBy_ = nullptr;  // the program whose material the texture units hold
    int blend_ = -1, cull_ = -1, zWrite_ = -1, zTest_ = -1;
    RenderStats stats_;
    TextureOverride cameraDepth_;
};

}  // namespace engine
