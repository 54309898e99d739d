/*
 * Describes the test types to the engine's registry, so that code knowing only strings can reach
 * their fields, run-time state and operations. The bounds given here repeat those noted beside the
 * members in TestTypes.h, and the two must be changed together.
 */
#include "TestTypes.h"

#include "engine/core/Registry.h"

namespace assettest {

LL_REGISTER_TYPE(TestSettings, "TestSettings") {
    t.Base<DataAsset>();
    t.Field("count", &TestSettings::count, "how many").Range(0, 10);
    t.Field("speed", &TestSettings::speed, "units per second").Min(0);
    t.Field("title", &TestSettings::title);
    t.Field("fallback", &TestSettings::fallback);
}

LL_REGISTER_TYPE(OtherSettings, "OtherSettings") {
    t.Base<DataAsset>();
}

LL_REGISTER_TYPE(Gizmo, "Gizmo") {
    t.Base<Component>();
}

// Names pair with enumerators by position, so they must keep the order of the enum: Idle, then
// Armed.
LL_REGISTER_ENUM(GadgetMode, "Idle", "Armed");

// The registered name differs from the C++ one, so data has to say "TestSpawn".
LL_REGISTER_TYPE(Spawn, "TestSpawn") {
    t.Field("point", &Spawn::point);
    t.Field("count", &Spawn::count).Min(1);
}

LL_REGISTER_TYPE(Gadget, "Gadget") {
    t.Base<Component>();
    t.Field("power", &Gadget::power, "charge units").Range(0, 5);
    t.Field("delay", &Gadget::delay, "seconds");
    t.Field("armed", &Gadget::armed);
    t.Field("mode", &Gadget::mode);
    t.Field("offset", &Gadget::offset);
    t.Field("target", &Gadget::target);
    t.Field("peer", &Gadget::peer);
    t.Field("points", &Gadget::points);
    t.Field("spawns", &Gadget::spawns);
    t.Field("onFire", &Gadget::onFire);
    t.Field("settings", &Gadget::settings);
    t.Field("prefab", &Gadget::prefab);
    // State marks values that change during play, apart from the authored fields above.
    t.State("fired", &Gadget::fired);
    t.State("charge", &Gadget::charge);
    t.Op("Fire", &Gadget::Fire);
    t.Op("Charge", &Gadget::Charge);
}

}  // namespace assettest
