#pragma once
// The built-in shaders, by the names materials use ("Lit", "Outline", "Line" ...), with the
// render state each one draws with. GLSL is written once, in the subset OpenGL ES 3.0
// accepts, and gets a "#version 330 core" or "#version 300 es" preamble for the context.
//
// Every shader reads the same per-vertex attributes and per-instance data, so any mesh can be
// drawn with any shader and repeated meshes are drawn instanced:
//   0 position, 1 normal, 2 uv, 3 colour | instance: 4-7 model matrix, 8 colour, 9 parameters
// Instance colour is the material's main colour ("_Color"); parameters.x is "_OutlineWidth".
// Other material properties are uniforms of the same name ("_Tint", "_MainTex_ST" ...).
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>
#include "engine/core/Math.h"

namespace engine {

enum class BlendMode { Off, Alpha, Additive };
enum class CullMode { Off, Back, Front };

struct ShaderInfo {
    std::string name;
    BlendMode blend = BlendMode::Off;
    CullMode cull = CullMode::Back;
    bool zWrite = true;
    bool zTest = true;
    // Values of properties a material leaves unset (floats in x).
    std::map<std::string, Vec4> defaults;
    std::string_view vertexBody, fragmentBody;

    bool blended() const { return blend != BlendMode::Off; }
    Vec4 Default(const std::string& property) const;
};

// Null for an unknown name: shader assets first (see ShaderAsset.h), then the built-ins.
// Works without a GL context.
const ShaderInfo* FindShader(std::string_view name);
const std::vector<ShaderInfo>& BuiltinShaders();

enum class ShaderStage { Vertex, Fragment };
// Complete GLSL source for the profile: preamble, shared declarations, then the body.
std::string ShaderSource(const ShaderInfo& shader, ShaderStage stage, bool gles);

// Instance attributes (see the table above).
constexpr int kAttribPosition = 0, kAttribNormal = 1, kAttribUV = 2, kAttribColor = 3;
constexpr int kAttribInstanceModel = 4, kAttribInstanceColor = 8, kAttribInstanceParams = 9;

// A linked GL program and its active uniforms.
class ShaderProgram {
public:
    struct Uniform {
        std::string name;  // array uniforms without their "[0]"
        int location = -1;
        unsigned type = 0;
        int size = 1;
        int textureUnit = -1;  // samplers: the unit assigned at link time
    };
    // Null with `log` set when compiling or linking fails.
    static std::unique_ptr<ShaderProgram> Build(const std::string& vertexSource,
                                                const std::string& fragmentSource, std::string& log);
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    unsigned id() const { return id_; }
    const std::vector<Uniform>& uniforms() const { return uniforms_; }
    const Uniform* Find(std::string_view name) const;
    int Location(std::string_view name) const {
        const Uniform* u = Find(name);
        return u ? u->location : -1;
    }

    // Bookkeeping of the renderer: what was last uploaded to this program.
    uint64_t frameSerial = 0;
    uint64_t globalsVersion = 0;
    const void* lastMaterial = nullptr;
    uint64_t lastMaterialKey = 0;

private:
    ShaderProgram() = default;
    unsigned id_ = 0;
    uint32_t generation_ = 0;
    std::vector<Uniform> uniforms_;
};

// The programs of the current context, compiled on first use. A shader that fails to
// compile is reported once and drawn with "Unlit" (or not at all if that fails too).
class ShaderCache {
public:
    static ShaderCache& Get();
    ShaderProgram* Program(const ShaderInfo& shader);
    // Compiles every built-in and registered shader now; returns "name: log" for each failure.
    std::vector<std::string> CompileAll();
    // Drops the program of one shader (its source changed); it is compiled again on next use.
    void Forget(std::string_view name);
    // Forgets the programs (a new context).
    void Clear();

private:
    struct Entry {
        std::unique_ptr<ShaderProgram> program;
        bool failed = false;
    };
    std::map<std::string, Entry, std::less<>> programs_;
    uint32_t generation_ = 0;
};

}  // namespace engine
