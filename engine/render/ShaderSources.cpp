// GLSL of the built-in shaders and their render states. Kept to what OpenGL ES 3.0 accepts:
// explicit attribute and output locations, no features beyond GLSL ES 3.00.
#include "engine/render/Shader.h"
#include "engine/render/ShaderAsset.h"

namespace engine {
namespace {

// ShaderSource puts this before every vertex body, so a body must not declare these names again.
// The locations have to agree with the kAttrib constants in Shader.h. The model matrix arrives as
// four columns, one per location, which puts the translation in iModel3. At 40 seconds uTime holds
// (2, 40, 80, 120).
constexpr std::string_view kVertexShared = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 iModel0;
layout(location = 5) in vec4 iModel1;
layout(location = 6) in vec4 iModel2;
layout(location = 7) in vec4 iModel3;
layout(location = 8) in vec4 iColor;
layout(location = 9) in vec4 iParams;
uniform mat4 uViewProj;
uniform vec3 uCameraPos;
uniform vec4 uTime;  // t / 20, t, 2t, 3t in seconds of game time
mat4 InstanceModel() { return mat4(iModel0, iModel1, iModel2, iModel3); }
)";

// Goes before every fragment body, which has to write fragColor. With fog from 10 to 30, a point
// 20 away gets f = 0.5, and a fog alpha of 0.8 makes that a 40% mix; the max() avoids dividing by
// zero when start and end are equal. Lighting expects unit vectors: the key light counts fully on
// a surface facing it, 0.25 side-on (0.5 squared) and 0 facing away, while n.y moves the ambient
// from ground (-1) to sky (1).
constexpr std::string_view kFragmentShared = R"(
uniform vec3 uCameraPos;
uniform vec4 uTime;
uniform vec4 uFogColor;
uniform vec4 uFogParams;  // start distance, end distance, on (1) or off (0)
uniform vec3 uLightDir;   // towards the light
uniform vec3 uLightColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
layout(location = 0) out vec4 fragColor;

vec3 ApplyFog(vec3 c, vec3 worldPos) {
    if (uFogParams.z < 0.5) return c;
    float d = distance(worldPos, uCameraPos);
    float f = clamp((d - uFogParams.x) / max(uFogParams.y - uFogParams.x, 0.0001), 0.0, 1.0);
    return mix(c, uFogColor.rgb, f * uFogColor.a);
}

// Soft key light plus a sky-to-ground ambient: readable shapes without harsh shading.
vec3 Lighting(vec3 n) {
    float wrap = clamp(dot(n, uLightDir) * 0.5 + 0.5, 0.0, 1.0);
    vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
    return ambient + uLightColor * (wrap * wrap);
}
)";

// ---- Lit: the scenery and characters ----
constexpr std::string_view kLitVertex = R"(
uniform vec4 _MainTex_ST;
out vec3 vNormal;
out vec2 vUV;
out vec4 vColor;
out vec3 vWorld;
void main() {
    mat4 m = InstanceModel();
    vec4 w = m * vec4(aPosition, 1.0);
    vWorld = w.xyz;
    vNormal = transpose(inverse(mat3(m))) * aNormal;
    vUV = aUV * _MainTex_ST.xy + _MainTex_ST.zw;
    vColor = aColor * iColor;
    gl_Position = uViewProj * w;
}
)";
// The vertex body uses the inverse transpose so that normals stay perpendicular under uneven
// scaling, but leaves their length alone, and interpolation changes it again; hence the normalize
// here. Emission is added after lighting, so it shows in the dark, yet before fog, so it still
// fades with distance. "Lit" gives _EmissionColor no default, which makes it zero.
constexpr std::string_view kLitFragment = R"(
uniform sampler2D _MainTex;
uniform vec4 _EmissionColor;
in vec3 vNormal;
in vec2 vUV;
in vec4 vColor;
in vec3 vWorld;
void main() {
    vec4 base = texture(_MainTex, vUV) * vColor;
    vec3 n = normalize(vNormal);
    vec3 c = base.rgb * Lighting(n) + _EmissionColor.rgb;
    fragColor = vec4(ApplyFog(c, vWorld), base.a);
}
)";

// ---- Unlit, Transparent, Additive, Sprite, Particle, UI: colour times texture ----
constexpr std::string_view kUnlitVertex = R"(
uniform vec4 _MainTex_ST;
out vec2 vUV;
out vec4 vColor;
out vec3 vWorld;
void main() {
    vec4 w = InstanceModel() * vec4(aPosition, 1.0);
    vWorld = w.xyz;
    vUV = aUV * _MainTex_ST.xy + _MainTex_ST.zw;
    vColor = aColor * iColor;
    gl_Position = uViewProj * w;
}
)";
// Fog changes only the colour; alpha passes through, so a distant transparent surface keeps its
// coverage.
constexpr std::string_view kUnlitFragment = R"(
uniform sampler2D _MainTex;
in vec2 vUV;
in vec4 vColor;
in vec3 vWorld;
void main() {
    vec4 c = texture(_MainTex, vUV) * vColor;
    fragColor = vec4(ApplyFog(c.rgb, vWorld), c.a);
}
)";
// Alpha is multiplied in here: red 0.8 at alpha 0.25 adds 0.2. With the output alpha at 1,
// blending by source alpha or by one gives the same sum. Fog is left out because mixing towards
// its colour would add light even where the texture is black.
constexpr std::string_view kAdditiveFragment = R"(
uniform sampler2D _MainTex;
in vec2 vUV;
in vec4 vColor;
in vec3 vWorld;
void main() {
    vec4 c = texture(_MainTex, vUV) * vColor;
    fragColor = vec4(c.rgb * c.a, 1.0);
}
)";
// Used by "UI" together with kUnlitVertex, without fog, so colours do not depend on the distance
// to the camera. The vertex body named "Screen" is kBlitVertex, not the partner of this one.
constexpr std::string_view kScreenFragment = R"(
uniform sampler2D _MainTex;
in vec2 vUV;
in vec4 vColor;
in vec3 vWorld;
void main() { fragColor = texture(_MainTex, vUV) * vColor; }
)";

// ---- Line: scrolling textured ribbons (power cables, trails, strokes) ----
constexpr std::string_view kLineVertex = R"(
uniform vec4 _MainTex_ST;
uniform float _ScrollSpeed;  // texture repeats per second along the line
out vec2 vUV;
out vec4 vColor;
out vec3 vWorld;
void main() {
    vec4 w = InstanceModel() * vec4(aPosition, 1.0);
    vWorld = w.xyz;
    vUV = aUV * _MainTex_ST.xy + _MainTex_ST.zw - vec2(_ScrollSpeed * uTime.y, 0.0);
    vColor = aColor * iColor;
    gl_Position = uViewProj * w;
}
)";

// ---- Outline: the inverted hull, pushed out along the normals by _OutlineWidth ----
// It writes no depth, so its render queue decides whether it shows: drawn first (queue 0), the
// floor and everything after paint over it; drawn late (just before its body), it lies on top
// of the scene and the body covers its middle.
constexpr std::string_view kOutlineVertex = R"(
out vec3 vWorld;
out vec4 vColor;
void main() {
    vec3 p = aPosition + normalize(aNormal) * iParams.x;
    vec4 w = InstanceModel() * vec4(p, 1.0);
    vWorld = w.xyz;
    vColor = iColor;
    gl_Position = uViewProj * w;
}
)";
// The hull is pushed out in object space, before the model matrix, so the instance's scale also
// scales the rim: a width of 0.04 at scale 2 is 0.08 world units.
constexpr std::string_view kOutlineFragment = R"(
in vec3 vWorld;
in vec4 vColor;
void main() { fragColor = vec4(ApplyFog(vColor.rgb, vWorld), vColor.a); }
)";

// ---- Fog: a tinted sheet that thickens away from its object's centre ----
constexpr std::string_view kFogVertex = R"(
out vec3 vWorld;
out vec3 vCenter;
out vec4 vColor;
void main() {
    mat4 m = InstanceModel();
    vec4 w = m * vec4(aPosition, 1.0);
    vWorld = w.xyz;
    vCenter = m[3].xyz;
    vColor = aColor * iColor;
    gl_Position = uViewProj * w;
}
)";
// Distance is measured on the ground plane only, so height has no effect. With the defaults of 8
// and 20, a point 14 away gets f = 0.5 and one 11 away about 0.16. The max() keeps the end beyond
// the start, since smoothstep is undefined when its edges meet or cross.
constexpr std::string_view kFogFragment = R"(
uniform vec4 _Tint;
uniform float _FogStart;  // world units from the centre where the sheet starts to show
uniform float _FogEnd;    // where it is fully _Tint
in vec3 vWorld;
in vec3 vCenter;
in vec4 vColor;
void main() {
    float d = length(vWorld.xz - vCenter.xz);
    float f = smoothstep(_FogStart, max(_FogEnd, _FogStart + 0.001), d);
    fragColor = vec4(_Tint.rgb * vColor.rgb, _Tint.a * vColor.a * f);
}
)";

// ---- ShadowBlob: a soft round shadow on the ground ----
constexpr std::string_view kBlobVertex = R"(
out vec2 vUV;
out vec4 vColor;
void main() {
    vUV = aUV * 2.0 - 1.0;
    vColor = iColor;
    gl_Position = uViewProj * (InstanceModel() * vec4(aPosition, 1.0));
}
)";
// The vertex body maps uv 0..1 to -1..1, so r is 0 at the centre and 1 at the middle of each side;
// the corners, at about 1.41, are fully clear. The shadow has full strength up to 0.35 and half at
// 0.675.
constexpr std::string_view kBlobFragment = R"(
in vec2 vUV;
in vec4 vColor;
void main() {
    float r = length(vUV);
    float a = 1.0 - smoothstep(0.35, 1.0, r);
    fragColor = vec4(vColor.rgb, vColor.a * a);
}
)";

// ---- Full-screen passes: the copy (the effects' own passes are shader assets) ----
constexpr std::string_view kBlitVertex = R"(
uniform vec4 _MainTex_ST;
out vec2 vUV;
void main() {
    vUV = aUV * _MainTex_ST.xy + _MainTex_ST.zw;
    gl_Position = vec4(aPosition.xy, 0.0, 1.0);
}
)";
// The vertex body takes aPosition.xy as clip coordinates and ignores camera and instance matrix,
// so a mesh has to span -1..1 to cover the target.
constexpr std::string_view kBlitFragment = R"(
uniform sampler2D _MainTex;
in vec2 vUV;
void main() { fragColor = texture(_MainTex, vUV); }
)";
ShaderInfo Make(std::string name, BlendMode blend, CullMode cull, bool zWrite, bool zTest,
                std::string_view vs, std::string_view fs, std::map<std::string, Vec4> defaults = {}) {
    ShaderInfo s;
    s.name = std::move(name);
    s.blend = blend;
    s.cull = cull;
    s.zWrite = zWrite;
    s.zTest = zTest;
    // These are views, not copies. The bodies passed in here are string constants, so they outlive
    // every ShaderInfo; text made at run time needs an owner, as in RegisterShader.
    s.vertexBody = vs;
    s.fragmentBody = fs;
    s.defaults = std::move(defaults);
    // emplace keeps a value the caller already gave. Without this entry the default would be zero,
    // and scaling by it would collapse every uv to one texel.
    s.defaults.emplace("_MainTex_ST", Vec4{1, 1, 0, 0});
    s.defaults.emplace("_Tint", Vec4{1, 1, 1, 1});
    return s;
}

std::vector<ShaderInfo> MakeShaders() {
    using B = BlendMode;
    using C = CullMode;
    std::vector<ShaderInfo> v;
    // Argument order after blend and cull is depth write, then depth test.
    v.push_back(Make("Lit", B::Off, C::Back, true, true, kLitVertex, kLitFragment));
    v.push_back(Make("Unlit", B::Off, C::Back, true, true, kUnlitVertex, kUnlitFragment));
    // Blended shaders test depth but do not write it, so they are hidden by solid objects without
    // hiding what is drawn behind them later.
    v.push_back(Make("Transparent", B::Alpha, C::Off, false, true, kUnlitVertex, kUnlitFragment));
    v.push_back(Make("Additive", B::Additive, C::Off, false, true, kUnlitVertex, kAdditiveFragment));
    // Culling front faces leaves only the far side of the enlarged hull, which shows as a rim
    // around the body instead of covering it.
    v.push_back(Make("Outline", B::Off, C::Front, false, true, kOutlineVertex, kOutlineFragment,
                     {{"_OutlineWidth", Vec4{0.04f, 0, 0, 0}}}));
    // No default for _ScrollSpeed means zero: the line stands still unless a material sets it.
    v.push_back(Make("Line", B::Alpha, C::Off, false, true, kLineVertex, kUnlitFragment));
    v.push_back(Make("Sprite", B::Alpha, C::Off, false, true, kUnlitVertex, kUnlitFragment));
    v.push_back(Make("Particle", B::Alpha, C::Off, false, true, kUnlitVertex, kUnlitFragment));
    v.push_back(Make("ParticleAdditive", B::Additive, C::Off, false, true, kUnlitVertex, kAdditiveFragment));
    v.push_back(Make("Fog", B::Alpha, C::Off, false, true, kFogVertex, kFogFragment,
                     {{"_FogStart", Vec4{8, 0, 0, 0}}, {"_FogEnd", Vec4{20, 0, 0, 0}}}));
    v.push_back(Make("ShadowBlob", B::Alpha, C::Off, false, true, kBlobVertex, kBlobFragment));
    // With depth off, draw order alone decides which element ends up on top.
    v.push_back(Make("UI", B::Alpha, C::Off, false, false, kUnlitVertex, kScreenFragment));
    v.push_back(Make("Blit", B::Off, C::Off, false, false, kBlitVertex, kBlitFragment));
    return v;
}

}  // namespace

const std::vector<ShaderInfo>& BuiltinShaders() {
    // Built on the first call and never changed afterwards, so the element pointers FindShader
    // returns stay valid.
    static const std::vector<ShaderInfo> shaders = MakeShaders();
    return shaders;
}

std::string_view BuiltinVertexBody(std::string_view name) {
    if (name == "Screen") return kBlitVertex;
    if (name == "Lit") return kLitVertex;
    if (name == "Unlit") return kUnlitVertex;
    // ShaderAsset::OnEnable takes an empty result to mean that the name is a file path.
    return {};
}

// Every call scans both lists and builds a new vector of the registered shaders, so keep the
// returned pointer instead of looking it up per draw. A pointer to a registered shader survives a
// reload but not the clearing of the registry.
const ShaderInfo* FindShader(std::string_view name) {
    // Shader assets first: one named like a built-in replaces it.
    for (const ShaderInfo* s : RegisteredShaders())
        if (s->name == name) return s;
    for (const ShaderInfo& s : BuiltinShaders())
        if (s.name == name) return &s;
    return nullptr;
}

std::string ShaderSource(const ShaderInfo& shader, ShaderStage stage, bool gles) {
    // GLSL wants #version ahead of everything but comments and blank space, so a body must not
    // bring its own. The precision lines matter for ES fragment shaders, which have no default
    // precision for floats.
    std::string src =
        gles ? "#version 300 es\nprecision highp float;\nprecision highp int;\n" : "#version 330 core\n";
    if (stage == ShaderStage::Vertex) {
        src += kVertexShared;
        src += shader.vertexBody;
    } else {
        // Shared text comes first because GLSL needs ApplyFog and Lighting declared before a body
        // calls them.
        src += kFragmentShared;
        src += shader.fragmentBody;
    }
    return src;
}

}  // namespace engine
