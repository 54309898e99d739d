#pragma once
// A material: a shader name, named properties and a render queue. Authored as a data asset
// and shared by every renderer that uses it; a renderer's own material is a private copy.
#include <map>
#include <memory>
#include <string>
#include <vector>
#include "engine/core/DataAsset.h"
#include "engine/core/Math.h"

namespace engine {

class Texture;

class Material;

// The shared default material of a built-in renderer, made on first use under `name` and
// kept for the run: `shader` at `renderQueue`, with whatever `setup` adds. Renderers that look
// alike ask for the same name and share one material (and so one draw batch).
Material& DefaultMaterial(const std::string& name, const std::string& shader, int renderQueue,
                          void (*setup)(Material&) = nullptr);

class Material : public DataAsset {
public:
    std::string shader = "Lit";  // Lit, Unlit, Outline, Line, Sprite, Particle, Fog, UI ...
    Color color{1, 1, 1, 1};     // the main colour ("_Color")
    int renderQueue = 2000;      // < 2500 opaque; >= 2500 sorted, drawn after opaque
    std::map<std::string, float> floats;
    std::map<std::string, Vec4> vectors;          // colours too ("_Tint"), as r, g, b, a
    std::string mainTexture;                      // texture asset name, empty for none
    std::map<std::string, std::string> textures;  // other texture slots by property name

    Color GetColor(const std::string& property) const;
    void SetColor(const std::string& property, const Color& c);
    float GetFloat(const std::string& property, float fallback = 0.f) const;
    void SetFloat(const std::string& property, float v);
    Vec4 GetVector(const std::string& property, const Vec4& fallback = Vec4{0.f}) const;
    void SetVector(const std::string& property, const Vec4& v);
    bool HasProperty(const std::string& property) const;
    // "_MainTex" is mainTexture; other names are slots of `textures`. Empty when unset.
    std::string GetTexture(const std::string& property) const;
    void SetTexture(const std::string& property, const std::string& textureName);

    // A new, unnamed copy owned by the caller (a renderer's private material).
    std::unique_ptr<Material> Clone() const;
    // Bumped on every change so GPU-side caches know to refresh.
    uint64_t version() const { return version_; }

    // Everything that must match for two materials to share one instanced draw: shader,
    // textures and properties, but not the per-instance ones (main colour, "_OutlineWidth").
    // Computed from the values, so direct writes to the public fields count too.
    uint64_t batchSignature() const;
    // Properties that travel with each instance instead of splitting draw calls.
    static bool IsInstancedProperty(const std::string& property);

    void OnEnable() override;

private:
    uint64_t version_ = 0;
};

// Problems of an authored material (unknown shader, missing texture files), for asset checks.
void CheckMaterial(const Material& m, std::vector<std::string>& problems);

}  // namespace engine
