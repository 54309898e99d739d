/*
 * Registers the test component so its two operations go by name.
 */
#include "DevicesFixture.h"

LL_REGISTER_TYPE_AS(devices_test::Probe, DevicesTestProbe, "DevicesTestProbe") {
    t.Base<engine::Component>();
    t.Op("A", &devices_test::Probe::A);
    t.Op("B", &devices_test::Probe::B);
}
