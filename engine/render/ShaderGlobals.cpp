/*
 * Holds named floats, ints, vectors and vector arrays in one process-wide store behind static
 * functions. Every setter also raises a version number, so a reader can compare it with the one it
 * last saw and skip an upload when nothing changed. The four kinds are separate maps, so one name
 * can exist in several of them. Nothing here locks, so calls from several threads need ordering by
 * the caller.
 */
#include "engine/render/ShaderGlobals.h"
#include "engine/core/ProcessState.h"

namespace engine {
namespace {
struct Store {
    std::map<std::string, float> floats;
    std::map<std::string, int> ints;
    std::map<std::string, Vec4> vectors;
    std::map<std::string, std::vector<Vec4>> arrays;
    // Starts above the 0 of ShaderProgram::globalsVersion, so a new program differs from it even
    // before any global is set.
    uint64_t version = 1;
};
Store& S() {
    static Store s;
    return s;
}
}  // namespace

void ShaderGlobals::SetFloat(const std::string& name, float v) {
    S().floats[name] = v;
    // Raised even if the new value equals the old one.
    ++S().version;
}
void ShaderGlobals::SetInt(const std::string& name, int v) {
    S().ints[name] = v;
    ++S().version;
}
void ShaderGlobals::SetVector(const std::string& name, const Vec4& v) {
    S().vectors[name] = v;
    ++S().version;
}
void ShaderGlobals::SetVectorArray(const std::string& name, const std::vector<Vec4>& values) {
    auto& a = S().arrays[name];
    // The first length set is kept, like a shader array's fixed size: shorter updates fill
    // the front, longer ones are cut.
    if (a.empty()) a.resize(values.size());
    // After a first set of 4 values, an update with 2 changes entries 0 and 1 and leaves 2 and 3;
    // one with 6 loses its last two.
    for (size_t i = 0; i < a.size() && i < values.size(); ++i) a[i] = values[i];
    ++S().version;
}
float ShaderGlobals::GetFloat(const std::string& name, float fallback) {
    auto it = S().floats.find(name);
    return it == S().floats.end() ? fallback : it->second;
}
int ShaderGlobals::GetInt(const std::string& name, int fallback) {
    auto it = S().ints.find(name);
    return it == S().ints.end() ? fallback : it->second;
}
Vec4 ShaderGlobals::GetVector(const std::string& name, const Vec4& fallback) {
    auto it = S().vectors.find(name);
    return it == S().vectors.end() ? fallback : it->second;
}
const std::vector<Vec4>& ShaderGlobals::GetVectorArray(const std::string& name) {
    // Lives as long as the process, so the returned reference is valid for unknown names too.
    static const std::vector<Vec4> empty;
    auto it = S().arrays.find(name);
    return it == S().arrays.end() ? empty : it->second;
}
uint64_t ShaderGlobals::version() {
    return S().version;
}
void ShaderGlobals::Clear() {
    // The version goes on from its old value: back at 1, it could equal a number a program had
    // already recorded, and the clear would go unnoticed.
    const uint64_t v = S().version;
    S() = Store{};
    S().version = v + 1;
}
const std::map<std::string, float>& ShaderGlobals::floats() {
    return S().floats;
}
const std::map<std::string, int>& ShaderGlobals::ints() {
    return S().ints;
}
const std::map<std::string, Vec4>& ShaderGlobals::vectors() {
    return S().vectors;
}
const std::map<std::string, std::vector<Vec4>>& ShaderGlobals::vectorArrays() {
    return S().arrays;
}

LL_PROCESS_STORE(ShaderGlobals, [] { ShaderGlobals::Clear(); });
}  // namespace engine
