#pragma once
// Haptic pulses. Medium and heavy pulses become rumble where SDL offers it and are always
// recorded (tests read them); they are dropped while haptics are switched off.
#include <functional>
#include <vector>

namespace engine {

enum class HapticPulse { Medium, Heavy };

class Haptics {
public:
    static bool enabled;
    static void Medium() { Pulse(HapticPulse::Medium); }
    static void Heavy() { Pulse(HapticPulse::Heavy); }
    static void Pulse(HapticPulse p);
    static const std::vector<HapticPulse>& Recorded();
    static void ClearRecorded();
    // The window layer installs the device rumble here.
    static void SetDevice(std::function<void(HapticPulse)> device);
};

}  // namespace engine
