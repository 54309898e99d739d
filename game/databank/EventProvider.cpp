/*
 * Empties the parameterless callback registry together with each typed one used so far, whose
 * reset functions are collected in a shared list.
 */
#include "game/databank/EventProvider.h"
#include "engine/core/ProcessState.h"

namespace game {

namespace {
// A function-local static is built on first call, so registration during static initialization
// works.
std::vector<void (*)()>& Resets() {
    static std::vector<void (*)()> resets;
    return resets;
}
}  // namespace

void detail::AddRegistryReset(void (*reset)()) {
    Resets().push_back(reset);
}

CallbackRegistry<>& EventProvider::Registry() {
    static CallbackRegistry<>* registry = new CallbackRegistry<>();  // lives for the whole run
    return *registry;
}

void EventProvider::ResetAll() {
    Reset();
    for (auto reset : Resets()) reset();
}

LL_PROCESS_STORE(EventProvider, [] { EventProvider::ResetAll(); });
}  // namespace game
