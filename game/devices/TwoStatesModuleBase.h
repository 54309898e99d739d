#pragma once
// Base of the powered devices (lasers, sliding doors). Switches raise and lower the device's
// power count through ADD_POWER / REMOVE_POWER (scene wiring); the device is ON while the
// count is at least powerNeeded. Subclasses add their visuals to ON_State / OFF_State.
#include "engine/core/Component.h"

namespace game {

class TwoStatesModuleBase : public engine::Component {
public:
    // Names of the two state operations, for tools that wire devices.
    static constexpr const char* OnStateMethodName = "ON_State";
    static constexpr const char* OffStateMethodName = "OFF_State";

    int powerNeeded = 1;  // power count at which the device switches on, >= 1
    bool state = false;   // true while ON
    int powerCount = 0;   // power received and not withdrawn; may go below 0

    void ADD_POWER();
    void REMOVE_POWER();

protected:
    // Overrides run the base first (it records the state), then their visuals.
    virtual void ON_State();
    virtual void OFF_State();

private:
    void ApplyPowerRule();
};

}  // namespace game
