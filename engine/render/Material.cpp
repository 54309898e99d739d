/*
 * Stores a material's values by property name and reduces them to one number that tells which
 * materials may share a draw. In the colour and texture accessors, "_Color" and "_MainTex" stand
 * for fields of their own, while other names go to the maps, where a missing entry reads as a
 * fallback and not as an error. Shader names are plain text until looked up: CheckMaterial reports
 * unknown ones for asset checks, and OnEnable logs them at run time.
 */
#include "engine/render/Material.h"

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderAsset.h"
#include "engine/render/Texture.h"

namespace engine {

// The name alone decides which material comes back. Shader, queue and setup count only in the call
// that creates it; a later call with the same name gets the first material as it now stands.
// Entries are never erased, so the reference stays valid while the program runs.
Material& DefaultMaterial(const std::string& name, const std::string& shader, int renderQueue,
                          void (*setup)(Material&)) {
    static std::map<std::string, std::unique_ptr<Material>, std::less<>> made;
    std::unique_ptr<Material>& m = made[name];
    if (!m) {
        m = std::make_unique<Material>();
        m->SetName(name);
        m->shader = shader;
        m->renderQueue = renderQueue;
        if (setup) setup(*m);
    }
    return *m;
}

Color Material::GetColor(const std::string& p) const {
    if (p == "_Color") return color;
    auto it = vectors.find(p);
    // An unset colour reads as transparent black, not white.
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
    // The two built-in names are always present, even when no main texture is set.
    return p == "_Color" || p == "_MainTex" || floats.count(p) || vectors.count(p) || textures.count(p);
}
std::string Material::GetTexture(const std::string& p) const {
    if (p == "_MainTex") return mainTexture;
    auto it = textures.find(p);
    return it == textures.end() ? std::string() : it->second;
}
void Material::SetTexture(const std::string& p, const std::string& textureName) {
    ++version_;
    if (p == "_MainTex")
        mainTexture = textureName;
    else
        textures[p] = textureName;
}
// Copies the values one by one, so changes to the clone don't reach the original. The clone counts
// its own versions from 0. A new property field has to be added here too, or clones will lose it.
std::unique_ptr<Material> Material::Clone() const {
    auto m = std::make_unique<Material>();
    m->SetName(name() + " (Instance)");
    m->shader = shader;
    m->color = color;
    m->renderQueue = renderQueue;
    m->floats = floats;
    m->vectors = vectors;
    m->mainTexture = mainTexture;
    m->textures = textures;
    return m;
}

// Values named here are left out of batchSignature and have to reach the shader through
// InstanceData. Outline widths of 0.02 and 0.05 can therefore share a draw; a name added here
// without a place in the instance data would let materials merge and lose their difference.
bool Material::IsInstancedProperty(const std::string& p) {
    return p == "_Color" || p == "_OutlineWidth";
}

namespace {
// Folds values into one running number in which order matters, so equal materials have to feed it
// in the same sequence. String hashes come from std::hash, which may differ between library
// implementations, so the result is for use within a run and not for saving.
struct Hasher {
    uint64_t h = 1469598103934665603ull;
    void Mix(uint64_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); }
    void Str(const std::string& s) { Mix(std::hash<std::string>{}(s)); }
    void F(float f) {
        if (f == 0.f) f = 0.f;  // -0 and +0 draw the same
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        Mix(bits);
    }
};
}  // namespace

// The maps iterate in key order, so the order in which properties were set makes no difference.
// Names are mixed in along with values: 0.5 under one name must not match 0.5 under another. The
// render queue is not part of the signature.
uint64_t Material::batchSignature() const {
    Hasher h;
    h.Str(shader);
    h.Str(mainTexture);
    for (auto& [k, v] : textures) {
        h.Str(k);
        h.Str(v);
    }
    for (auto& [k, v] : floats)
        if (!IsInstancedProperty(k)) {
            h.Str(k);
            h.F(v);
        }
    for (auto& [k, v] : vectors)
        if (!IsInstancedProperty(k)) {
            h.Str(k);
            for (int i = 0; i < 4; ++i) h.F(v[i]);
        }
    return h.h;
}

// Appends to the list without clearing it, so one list can gather the problems of many materials.
// An empty texture name means none and is no problem.
void CheckMaterial(const Material& m, std::vector<std::string>& problems) {
    const std::string where = "material \"" + m.name() + "\": ";
    if (!FindShader(m.shader)) {
        std::string all;
        for (auto& s : BuiltinShaders()) all += (all.empty() ? "" : ", ") + s.name;
        // Always puts a comma in front, which relies on the built-in names having been listed
        // first.
        for (const ShaderInfo* s : RegisteredShaders()) all += ", " + s->name;
        problems.push_back(where + "shader: unknown shader \"" + m.shader + "\" (one of: " + all + ")");
    }
    auto checkTexture = [&](const std::string& slot, const std::string& tex) {
        if (!tex.empty() && !Textures::Exists(tex))
            problems.push_back(where + slot + ": no texture named \"" + tex + "\"");
    };
    checkTexture("mainTexture", m.mainTexture);
    for (auto& [slot, tex] : m.textures) checkTexture("textures." + slot, tex);
}

// Only logs: the field keeps the unknown name.
void Material::OnEnable() {
    if (!FindShader(shader))
        Log::Error("material \"" + name() + "\": unknown shader \"" + shader + "\"; drawn Unlit");
}

LL_REGISTER_TYPE(Material, "Material") {
    t.Field("shader", &Material::shader,
            "shader name: Lit, Unlit, Transparent, Additive, Outline, Line, Sprite, Particle, "
            "ParticleAdditive, Fog, "
            "ShadowBlob, UI, Blit, or the name of a shader asset");
    t.Field("color", &Material::color, "main colour");
    t.Field("renderQueue", &Material::renderQueue, "draw order; 2500 and up are sorted after opaque")
        .Range(0, 5000);
    t.Field("floats", &Material::floats, "named float properties (\"_OutlineWidth\", \"_ScrollSpeed\" ...)");
    t.Field("vectors", &Material::vectors,
            "named vector and colour properties (\"_Tint\", \"_MainTex_ST\" ...)");
    t.Field("mainTexture", &Material::mainTexture, "texture name");
    t.Field("textures", &Material::textures, "other texture slots: property name to texture name");
}

}  // namespace engine
