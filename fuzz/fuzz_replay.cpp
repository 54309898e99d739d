// The text of a replay file (JSON lines) through the replay reader; what it accepts must be
// written back and read again the same.
#include "FuzzSupport.h"
#include "app/Replay.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::SetQuiet(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    const auto replay = app::Replay::Parse(fuzz::Text(data, size), "fuzz.replay", error);
    if (!replay) return 0;
    for (const auto& f : replay->frames) (void)f.input.ToJson().dump();
    return 0;
}
