#pragma once
// Values set once and read by every material's shader ("GLOBAL_Points", "GLOBAL_WormHolePos"
// ...). Kept without a GL context too, so the components that publish them run headless; the
// renderer uploads them to each program that declares a uniform of the same name.
#include <cstdint>
#include <map>
#include <string>
#include <vector>
#include "engine/core/Math.h"

namespace engine {

class ShaderGlobals {
public:
    static void SetFloat(const std::string& name, float v);
    static void SetInt(const std::string& name, int v);
    static void SetVector(const std::string& name, const Vec4& v);
    static void SetVectorArray(const std::string& name, const std::vector<Vec4>& values);

    static float GetFloat(const std::string& name, float fallback = 0.f);
    static int GetInt(const std::string& name, int fallback = 0);
    static Vec4 GetVector(const std::string& name, const Vec4& fallback = Vec4{0.f});
    // Empty when never set.
    static const std::vector<Vec4>& GetVectorArray(const std::string& name);

    // Bumped on every change.
    static uint64_t version();
    static void Clear();

    static const std::map<std::string, float>& floats();
    static const std::map<std::string, int>& ints();
    static const std::map<std::string, Vec4>& vectors();
    static const std::map<std::string, std::vector<Vec4>>& vectorArrays();
};

}  // namespace engine
