/*
 * Records each pulse in a process-wide list and then passes it to the installed device, unless
 * haptics are switched off.
 */
#include "engine/platform/Haptics.h"
#include "engine/core/ProcessState.h"

namespace engine {
bool Haptics::enabled = true;
namespace {
std::vector<HapticPulse>& List() {
    static std::vector<HapticPulse> v;
    return v;
}
std::function<void(HapticPulse)>& Device() {
    static std::function<void(HapticPulse)> d;
    return d;
}
}  // namespace

void Haptics::Pulse(HapticPulse p) {
    if (!enabled) return;
    List().push_back(p);
    // An empty function means no device; calling it would throw.
    if (Device()) Device()(p);
}
const std::vector<HapticPulse>& Haptics::Recorded() {
    return List();
}
void Haptics::ClearRecorded() {
    List().clear();
}
void Haptics::SetDevice(std::function<void(HapticPulse)> device) {
    Device() = std::move(device);
}
// The installed device is kept; only the record and the switch go back.
LL_PROCESS_STORE(Haptics, [] {
    Haptics::ClearRecorded();
    Haptics::enabled = true;
});
}  // namespace engine
