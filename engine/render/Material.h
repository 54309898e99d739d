#pragma once
// A material: a shader name, named properties and a render queue. Authored as a data asset
// and shared by every renderer that uses it; a renderer's own material is a private copy.
#include <map>
#include <memory>
#include <string>
#include "engine/core/DataAsset.h"
#include "engine/core/Math.h"

namespace engine {

class Texture;

class Material : public DataAsset {
public:
    std::string shader = "Lit";  // Lit, Unlit, Outline, Line, Sprite, Particle, Fog, UI ...
    Color color{1, 1, 1, 1};     // the main colour ("_Color")
    int renderQueue = 2000;      // < 2500 opaque; >= 2500 sorted, drawn after opaque
    std::map<std::string, float> floats;
    std::map<std::string, Vec4> vectors;  // colours too ("_Tint"), as r, g, b, a
    std::string mainTexture;              // texture asset name, empty for none

    Color GetColor(const std::string& property) const;
    void SetColor(const std::string& property, const Color& c);
    float GetFloat(const std::string& property, float fallback = 0.f) const;
    void SetFloat(const std::string& property, float v);
    Vec4 GetVector(const std::string& property, const Vec4& fallback = Vec4{0.f}) const;
    void SetVector(const std::string& property, const Vec4& v);
    bool HasProperty(const std::string& property) const;

    // A new, unnamed copy owned by the caller (a renderer's private material).
    std::unique_ptr<Material> Clone() const;
    // Bumped on every change so GPU-side caches know to refresh.
    uint64_t version() const { return version_; }

private:
    uint64_t version_ = 0;
};

}  // namespace engine
