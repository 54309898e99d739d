// A level file (assets/levels) through the object tree reader (levels are templates), with
// the shipped data assets and templates to resolve names in.
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::ShippedAssets();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::json j;
    if (!fuzz::Parse(data, size, j)) return 0;
    engine::Assets& a = fuzz::ShippedAssets();
    a.ClearProblems();
    a.AddTemplateJson("__fuzz__", j, "fuzz.json");
    return 0;
}
