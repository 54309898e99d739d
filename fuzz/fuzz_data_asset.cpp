// A data asset file (assets/data/**.json) through the asset reader: type, name, every field.
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::SetQuiet(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::json j;
    if (!fuzz::Parse(data, size, j)) return 0;
    // A fresh database each time: an asset's name is taken only once per database.
    engine::Assets& a = engine::Assets::Get();
    a.Reset();
    a.AddAssetJson(j, "fuzz.json");
    return 0;
}
