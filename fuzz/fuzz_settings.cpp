// The text of a settings.json through the settings reader.
#include "FuzzSupport.h"
#include "engine/platform/Prefs.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::SetQuiet(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const engine::Prefs::Parsed p = engine::Prefs::Parse(fuzz::Text(data, size));
    // What is kept must be what a save writes back and a load reads again.
    if (!p.unusable) {
        engine::json back = engine::json::object();
        for (auto& [k, v] : p.values) back[k] = v;
        const engine::Prefs::Parsed again = engine::Prefs::Parse(back.dump());
        if (again.values != p.values || !again.rejected.empty()) __builtin_trap();
    }
    return 0;
}
