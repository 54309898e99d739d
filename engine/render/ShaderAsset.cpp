#include "engine/render/ShaderAsset.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/core/Registry.h"

namespace engine {
namespace {

// Registered shaders own their source text; the ShaderInfo views point into it. An asset loaded
// again rewrites its entry in place, so a draw list holding a ShaderInfo* stays valid; entries go
// only with the assets themselves (the process-wide reset).
struct Registered {
    ShaderInfo info;
    std::string vertexBody, fragmentBody;
};
std::deque<std::unique_ptr<Registered>>& Registry_() {
    static std::deque<std::unique_ptr<Registered>> shaders;
    return shaders;
}

// GLSL files are small; anything past this is not a shader.
constexpr std::uintmax_t kMaxSourceBytes = 256 * 1024;

bool ReadSource(const std::string& relative, std::string& out, std::string& problem) {
    namespace fs = std::filesystem;
    if (relative.empty()) {
        problem = "no file named";
        return false;
    }
    // Authored data names the file: keep it inside the assets folder (no absolute paths, no
    // way up), so an asset can never read anything else on the machine.
    const fs::path rel(relative);
    if (rel.is_absolute() || rel.has_root_name() ||
        std::any_of(rel.begin(), rel.end(), [](const fs::path& part) { return part == ".."; })) {
        problem = relative + ": not a file under the assets folder";
        return false;
    }
    const fs::path path = fs::path(Assets::Get().root()) / rel;
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
        problem = path.string() + ": no such file";
        return false;
    }
    if (fs::file_size(path, ec) > kMaxSourceBytes) {
        problem = path.string() + ": larger than 256 KB";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    if (!in && !in.eof()) {
        problem = path.string() + ": cannot be read";
        return false;
    }
    out = s.str();
    return true;
}

}  // namespace

LL_PROCESS_STORE(RegisteredShaders, [] {
    for (const auto& r : Registry_()) ShaderCache::Get().Forget(r->info.name);
    Registry_().clear();
});

std::vector<const ShaderInfo*> RegisteredShaders() {
    std::vector<const ShaderInfo*> out;
    for (const auto& r : Registry_()) out.push_back(&r->info);
    return out;
}

const ShaderInfo& RegisterShader(ShaderInfo info, std::string vertexBody, std::string fragmentBody) {
    Registered* entry = nullptr;
    for (const auto& r : Registry_())
        if (r->info.name == info.name) entry = r.get();
    if (!entry) entry = Registry_().emplace_back(std::make_unique<Registered>()).get();
    entry->vertexBody = std::move(vertexBody);
    entry->fragmentBody = std::move(fragmentBody);
    entry->info = std::move(info);
    entry->info.vertexBody = entry->vertexBody;
    entry->info.fragmentBody = entry->fragmentBody;
    entry->info.defaults.emplace("_MainTex_ST", Vec4{1, 1, 0, 0});
    entry->info.defaults.emplace("_Tint", Vec4{1, 1, 1, 1});
    ShaderCache::Get().Forget(entry->info.name);
    return entry->info;
}

void ShaderAsset::OnEnable() {
    loaded_ = false;
    problem_.clear();
    std::string vs(BuiltinVertexBody(vertex));
    if (vs.empty()) {
        std::string why;
        if (!ReadSource(vertex, vs, why)) {
            problem_ = "vertex: " + why;
        }
    }
    std::string fs;
    if (problem_.empty()) {
        std::string why;
        if (!ReadSource(fragment, fs, why)) problem_ = "fragment: " + why;
    }
    if (!problem_.empty()) {
        Log::Error("shader \"" + name() + "\": " + problem_);
        return;
    }
    ShaderInfo s;
    s.name = name();
    s.blend = blend;
    s.cull = cull;
    s.zWrite = zWrite;
    s.zTest = zTest;
    s.defaults = defaults;
    RegisterShader(std::move(s), std::move(vs), std::move(fs));
    loaded_ = true;
}

const ShaderInfo* ShaderAsset::info() const {
    return loaded_ ? FindShader(name()) : nullptr;
}

LL_REGISTER_ENUM(BlendMode, "Off", "Alpha", "Additive");
LL_REGISTER_ENUM(CullMode, "Off", "Back", "Front");

LL_REGISTER_TYPE(ShaderAsset, "Shader") {
    t.Field("vertex", &ShaderAsset::vertex,
            "\"Screen\" (full-screen pass), \"Lit\", \"Unlit\", or a GLSL file under the assets folder");
    t.Field("fragment", &ShaderAsset::fragment, "GLSL file under the assets folder (the fragment body)");
    t.Field("blend", &ShaderAsset::blend, "Off, Alpha or Additive");
    t.Field("cull", &ShaderAsset::cull, "Off, Back or Front");
    t.Field("zWrite", &ShaderAsset::zWrite, "writes depth");
    t.Field("zTest", &ShaderAsset::zTest, "tests depth");
    t.Field("defaults", &ShaderAsset::defaults, "values of properties a material leaves unset (floats in x)");
}

// A shader asset whose file is missing is a content problem, reported by --check.
[[maybe_unused]] static const bool kShaderCheck = [] {
    Assets::AddValidator([](Assets& assets, std::vector<std::string>& problems) {
        for (ShaderAsset* s : assets.All<ShaderAsset>())
            if (!s->loaded()) problems.push_back("shader \"" + s->name() + "\": " + s->problem());
    });
    return true;
}();

}  // namespace engine
