#include "engine/render/Material.h"

#include "engine/core/Registry.h"

namespace engine {

Color Material::GetColor(const std::string& p) const {
    if (p == "_Color") return color;
    auto it = vectors.find(p);
    return it == vectors.end() ? Color{0, 0, 0, 0} : Color::FromVec(it->second);
}
void Material::SetColor(const std::string& p, const Color& c) {
    ++version_;
    if (p == "_Color")
        color = c;
    else
        vectors[p] = c.vec();
}
float Material::GetFloat(const std::string& p, float fallback) const {
    auto it = floats.find(p);
    return it == floats.end() ? fallback : it->second;
}
void Material::SetFloat(const std::string& p, float v) {
    ++version_;
    floats[p] = v;
}
Vec4 Material::GetVector(const std::string& p, const Vec4& fallback) const {
    auto it = vectors.find(p);
    return it == vectors.end() ? fallback : it->second;
}
void Material::SetVector(const std::string& p, const Vec4& v) {
    ++version_;
    vectors[p] = v;
}
bool Material::HasProperty(const std::string& p) const {
    return p == "_Color" || floats.count(p) || vectors.count(p);
}
std::unique_ptr<Material> Material::Clone() const {
    auto m = std::make_unique<Material>();
    m->SetName(name() + " (Instance)");
    m->shader = shader;
    m->color = color;
    m->renderQueue = renderQueue;
    m->floats = floats;
    m->vectors = vectors;
    m->mainTexture = mainTexture;
    return m;
}

LL_REGISTER_TYPE(Material, "Material") {
    t.Field("shader", &Material::shader, "shader name: Lit, Unlit, Outline, Line, Sprite, Particle, Fog, UI");
    t.Field("color", &Material::color, "main colour");
    t.Field("renderQueue", &Material::renderQueue, "draw order; 2500 and up are sorted after opaque").Range(0, 5000);
    t.Field("floats", &Material::floats, "named float properties");
    t.Field("vectors", &Material::vectors, "named vector and colour properties");
    t.Field("mainTexture", &Material::mainTexture, "texture name");
}

}  // namespace engine
