#include "engine/platform/Platform.h"
#include "engine/core/ProcessState.h"

#include <cstdlib>
#include <filesystem>
#include "engine/core/Log.h"

namespace engine {

int Platform::targetFrameRate = -1;

namespace {
std::string DefaultDataDir() {
#ifdef __EMSCRIPTEN__
    return "/data";  // the page mounts the browser's lasting storage (IDBFS) there
#else
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/lootloop";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/lootloop";
    return "lootloop-data";
#endif
}
std::string& Dir() {
    static std::string d = DefaultDataDir();
    return d;
}
}  // namespace

const std::string& Platform::DataDir() {
    return Dir();
}

bool Platform::SetDataDir(const std::string& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        Log::Error("cannot create data directory " + dir + ": " + ec.message());
        return false;
    }
    Dir() = dir;
    return true;
}

// The data directory stays: it is where the session keeps its files, not state of its own.
LL_PROCESS_STORE(Platform, [] {
    Platform::ResetRequests();
    Platform::targetFrameRate = -1;
});
}  // namespace engine
