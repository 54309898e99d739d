/*
 * Keeps two lists of named callbacks, one that resets stores and one that rebuilds GL resources,
 * filled as registrations arrive and run front to back on request. Both runs go through RunAll and
 * share one running flag, so a callback of either list must not start a run of the other.
 */
#include "engine/core/ProcessState.h"

#include "engine/core/Assert.h"

namespace engine {

namespace {
struct Entry {
    std::string name;
    std::function<void()> fn;
};
struct Lists {
    std::vector<Entry> stores, gl;
    bool running = false;
};
// Built on first use: registrations run from static initialisers of other files.
Lists& L() {
    static Lists lists;
    return lists;
}
void RunAll(const std::vector<Entry>& entries) {
    LL_ASSERT(!L().running, "process state reset from inside a reset");
    L().running = true;
    for (const Entry& e : entries) e.fn();
    L().running = false;
}
std::vector<std::string> Names(const std::vector<Entry>& entries) {
    std::vector<std::string> out;
    for (const Entry& e : entries) out.push_back(e.name);
    return out;
}
}  // namespace

void ProcessState::AddStore(std::string name, std::function<void()> reset) {
    // Names are not checked for duplicates: registering one twice keeps both entries, and both
    // run.
    L().stores.push_back({std::move(name), std::move(reset)});
}
void ProcessState::AddGlResource(std::string name, std::function<void()> rebuild) {
    L().gl.push_back({std::move(name), std::move(rebuild)});
}
void ProcessState::ResetAll() {
    RunAll(L().stores);
}
void ProcessState::GlContextLost() {
    RunAll(L().gl);
}
std::vector<std::string> ProcessState::StoreNames() {
    return Names(L().stores);
}
std::vector<std::string> ProcessState::GlResourceNames() {
    return Names(L().gl);
}

}  // namespace engine
