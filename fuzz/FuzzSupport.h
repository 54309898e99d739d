#pragma once
// Shared set-up of the fuzz targets: quiet logs, the shipped assets as the world the authored
// readers resolve names in.
#include <cstddef>
#include <cstdint>
#include <string>
#include "engine/assets/Assets.h"
#include "engine/core/JsonInput.h"
#include "engine/core/Log.h"

namespace fuzz {

inline std::string Text(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

// The shipped data assets, loaded once, so that templates resolve "@Name" and template names.
inline engine::Assets& ShippedAssets() {
    static engine::Assets* assets = [] {
        engine::Log::SetQuiet(true);
        engine::Assets& a = engine::Assets::Get();
        a.SetRoot(LL_SHIPPED_ASSETS);
        a.LoadDataAssets();
        return &a;
    }();
    return *assets;
}

// The text as the file readers parse it: bounded nesting, every parser error caught.
inline bool Parse(const uint8_t* data, size_t size, engine::json& out) {
    std::string error;
    return engine::ParseJson(Text(data, size), out, error);
}

}  // namespace fuzz

// libFuzzer calls it when present; the standalone driver always does.
extern "C" int LLVMFuzzerInitialize(int*, char***);
