#pragma once
// A shader authored as an asset: a data asset (assets/data/shaders/*.json) naming a GLSL text
// file under the assets folder, read when the asset loads. Its source is written in the GLSL
// ES 3.00 subset, like the built-in shaders, and gets the same per-profile preamble and
// shared declarations; materials draw with it by the asset's name. A shader asset whose name
// is also a built-in shader's replaces the built-in one.
//
//   {"type": "Shader", "name": "VignetteShader", "vertex": "Screen",
//    "fragment": "shaders/vignette.frag", "defaults": {"_VignettePower": [0.5, 0, 0, 0]}}
#include <map>
#include <string>
#include <vector>
#include "engine/core/DataAsset.h"
#include "engine/core/Math.h"
#include "engine/render/Shader.h"

namespace engine {

class ShaderAsset : public DataAsset {
public:
    // "Screen" (the full-screen pass), "Lit" or "Unlit" (the built-in object programs), or a
    // file under the assets folder holding a vertex body of its own.
    std::string vertex = "Screen";
    std::string fragment;  // file under the assets folder: the fragment body
    BlendMode blend = BlendMode::Off;
    CullMode cull = CullMode::Off;
    bool zWrite = false;
    bool zTest = false;
    std::map<std::string, Vec4> defaults;  // values of properties a material leaves unset

    // Reads the source and registers the shader (before any material checks its shader).
    void OnEnable() override;
    int enablePass() const override { return 0; }

    // Whether the source was read; `problem` says why not.
    bool loaded() const { return loaded_; }
    const std::string& problem() const { return problem_; }
    // The shader the materials draw with; null until loaded.
    const ShaderInfo* info() const;

private:
    bool loaded_ = false;
    std::string problem_;
};

// The shaders registered at run time by shader assets, in the order they were registered.
std::vector<const ShaderInfo*> RegisteredShaders();
// Registers (or replaces, keeping its address) a shader made from source text.
const ShaderInfo& RegisterShader(ShaderInfo info, std::string vertexBody, std::string fragmentBody);
// Built-in vertex bodies by name ("Screen", "Lit", "Unlit"); empty for other names.
std::string_view BuiltinVertexBody(std::string_view name);

}  // namespace engine
