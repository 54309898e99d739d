// A scene file (assets/scenes) through the reader the scene loader uses: its objects read as
// the children of one holder, with the shipped data assets and templates.
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::ShippedAssets();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::json j;
    if (!fuzz::Parse(data, size, j)) return 0;
    if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array()) return 0;
    engine::Assets& a = fuzz::ShippedAssets();
    a.ClearProblems();
    const engine::json holder = {{"name", "__scene__"}, {"children", j["objects"]}};
    a.AddTemplateJson("__fuzz_scene__", holder, "fuzz.json");
    return 0;
}
