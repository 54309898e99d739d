// The power network: the power count rule of two-state devices, switches counting robbers
// (slabs and their thresholds, latching buttons), their cables and their arrows.
#include <functional>
#include "DevicesFixture.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/SpriteRenderer.h"
#include "game/devices/SimpleButtonModule.h"
#include "game/devices/SlabModule.h"
#include "game/devices/TwoStatesModuleBase.h"
#include "game/devices/LevelSystem.h"

namespace {

using devices_test::kDt;
using engine::Color;
using engine::GameObject;
using engine::Vec3;
using engine::Vec4;
using game::ElectricSource;
using game::SimpleButtonModule;
using game::SlabModule;
using game::TwoStatesModuleBase;

const Color kOn{1.f, 0.9f, 0.f, 1.f};
const Color kOff{0.2f, 0.2f, 0.3f, 1.f};
// Texture offset per second, added to the z of _MainTex_ST. Both are negative, so the arrows keep
// their direction and run four times as fast when live.
constexpr float kSpeedOn = -2.f;
constexpr float kSpeedOff = -0.5f;

// Builds devices and switches in code instead of loading a level. The LevelSystem serves here as
// the argument that a switch's Init needs.
class PowerTest : public devices_test::DevicesTest {
protected:
    void SetUp() override {
        DevicesTest::SetUp();
        level = scene->CreateGameObject("Level").AddComponent<game::LevelSystem>();
        arrowsMaterial.SetName("TestArrows");
        arrowsMaterial.shader = "Line";
        // In this vector x and y are the tiling, z and w the offset. The offset of 0.25 is not
        // zero, so a test can tell a value read from the material from a default one.
        arrowsMaterial.SetVector("_MainTex_ST", Vec4{2.f, 1.f, 0.25f, 0.f});
    }

    // The counter gives each device its own name. powerNeeded is set before any power can arrive,
    // since nothing feeds the device yet.
    TwoStatesModuleBase& Device(const Vec3& position, int powerNeeded = 1) {
        GameObject& go = scene->CreateGameObject("Device" + std::to_string(devices++));
        go.transform().SetPosition(position);
        auto* d = go.AddComponent<TwoStatesModuleBase>();
        d->powerNeeded = powerNeeded;
        return *d;
    }

    // A switch of type T at `position` with a 2 x 2 volume, two cable lines (the second shows the
    // arrows), feeding `fed` (ADD_POWER / REMOVE_POWER) and the probe (A on, B off).
    template <class T>
    T& Switch(const Vec3& position, int countNeeded, const std::vector<TwoStatesModuleBase*>& fed,
              const std::function<void(T&, GameObject&)>& setup = {}) {
        // The switch is put together as a detached prototype and then cloned into the scene, so
        // its fields, events and children are complete before the clone is created. The prototype
        // dies when the function returns; only the clone may be used afterwards.
        auto proto = std::make_unique<GameObject>("Switch");
        proto->transform().SetPosition(position);
        auto* box = proto->AddComponent<engine::BoxCollider>();
        box->isTrigger = true;
        // Reaches from -1 to 1 in x and z and from 0 to 1 in height around the switch. Robbers
        // parked at z -6 are well outside it.
        box->size = Vec3{2.f, 1.f, 2.f};
        box->center = Vec3{0.f, 0.5f, 0.f};
        auto* sw = proto->AddComponent<T>();
        sw->agentTag = devices_test::kRobberTag;
        sw->countNeeded = countNeeded;
        sw->currentArrowsColor_ON = kOn;
        sw->currentArrowsColor_OFF = kOff;
        sw->currentArrowSpeed_ON = kSpeedOn;
        sw->currentArrowSpeed_OFF = kSpeedOff;
        for (const char* name : {"Cable", "Arrows"}) {
            auto line = std::make_unique<GameObject>(name);
            auto* r = line->AddComponent<engine::LineRenderer>();
            // Points are offsets from the switch and not world positions, which is why the cable
            // tests expect their first point at the origin.
            r->useWorldSpace = false;
            r->positions = {Vec3{0.f}, Vec3{0.f, 0.f, 1.f}};  // authored placeholder
            sw->electricCurrents.emplace_back(r);
            // Both lines go into electricCurrents and get the same path, but only this one carries
            // the scrolling material and the colours that show whether the switch is live.
            if (std::string(name) == "Arrows") {
                r->materials = {&arrowsMaterial};
                sw->currentArrowsRenderer = engine::Ref<engine::LineRenderer>(r);
            }
            // Ownership moves to the prototype, but the object stays where it is in memory, so the
            // pointers stored above remain valid until cloning.
            proto->AddChildForClone(std::move(line));
        }
        for (TwoStatesModuleBase* d : fed) {
            sw->onActivated.AddCall(*d, "ADD_POWER");
            sw->onDeactivated.AddCall(*d, "REMOVE_POWER");
        }
        sw->onActivated.AddCall(*probe, "A");
        sw->onDeactivated.AddCall(*probe, "B");
        // Runs before cloning, so whatever it sets is already there when the clone is created. The
        // lamp and glow tests rely on this: they check colours that are applied before Init.
        if (setup) setup(*sw, *proto);
        // The clone comes up hidden and counts nobody until a test calls Init on it.
        GameObject* go = scene->Instantiate(*proto);
        return *go->GetComponent<T>();
    }

    std::vector<Vec3> CablePoints(const ElectricSource& sw, size_t line = 0) const {
        return sw.electricCurrents.at(line)->positions;
    }

    game::LevelSystem* level = nullptr;
    engine::Material arrowsMaterial;
    int devices = 0;
};

// ---- The power count rule ----

TEST_F(PowerTest, DevicesFollowThePowerCountAgainstPowerNeeded) {
    struct Case {
        const char* name;
        int powerNeeded;
        std::string ops;    // '+' ADD_POWER, '-' REMOVE_POWER
        std::string after;  // state after each op: '1' on, '0' off
    };
    // The state is on exactly while the count is at least powerNeeded. For the third case the
    // count runs 1, 2, 3, 2, 1, 2 against a need of 2, which gives 011101. In the last it runs -1,
    // -2, -1, 0, 1: the count is not clamped at zero, so two units are used up before the third
    // switches the device on.
    const std::vector<Case> cases = {
        {"one unit switches on and off", 1, "+-", "10"},
        {"two sources, either keeps it on", 1, "++--", "1110"},
        {"needs two: on from the second unit until the count falls below two", 2, "+++--+", "011101"},
        {"needs two, one source never", 2, "+-+-", "0000"},
        {"withdrawn below zero, owed back first", 1, "--+++", "00001"},
    };
    for (const Case& c : cases) {
        TwoStatesModuleBase& d = Device(Vec3{0.f}, c.powerNeeded);
        std::string got;
        for (char op : c.ops) {
            // ops and after must have the same length, because one character is recorded for each
            // operation.
            op == '+' ? d.ADD_POWER() : d.REMOVE_POWER();
            got += d.state ? '1' : '0';
        }
        EXPECT_EQ(got, c.after) << c.name;
    }
}

TEST_F(PowerTest, TwoSlabsFeedADeviceThatNeedsBoth) {
    // Both slabs feed both devices, so the two always receive the same count and differ only in
    // powerNeeded: a count of 1 is enough for one and not for the other.
    TwoStatesModuleBase& both = Device(Vec3{0.f, 0.f, 10.f}, 2);
    TwoStatesModuleBase& either = Device(Vec3{2.f, 0.f, 10.f}, 1);
    SlabModule& left = Switch<SlabModule>(Vec3{-5.f, 0.f, 0.f}, 1, {&both, &either});
    SlabModule& right = Switch<SlabModule>(Vec3{5.f, 0.f, 0.f}, 1, {&both, &either});
    left.Init(*level);
    right.Init(*level);
    game::FlockAgent& a = Robber(Vec3{-5.f, 0.f, -6.f});
    game::FlockAgent& b = Robber(Vec3{5.f, 0.f, -6.f});

    Place(a, Vec3{-5.f, 0.f, 0.f});
    // A placed robber is not counted at once; the frames let the physics report the contact and
    // the slab act on it.
    Frames(3);
    EXPECT_FALSE(both.state);
    EXPECT_TRUE(either.state);
    Place(b, Vec3{5.f, 0.f, 0.f});
    Frames(3);
    EXPECT_TRUE(both.state);
    EXPECT_EQ(both.powerCount, 2);
    Place(a, Vec3{-5.f, 0.f, -6.f});
    Frames(3);
    EXPECT_FALSE(both.state) << "off as soon as either slab stops";
    EXPECT_TRUE(either.state) << "the other slab still feeds it";
    Place(b, Vec3{5.f, 0.f, -6.f});
    Frames(3);
    EXPECT_FALSE(either.state);
    EXPECT_EQ(both.powerCount, 0);
}

// ---- Switches counting robbers ----

TEST_F(PowerTest, SlabActivatesWhenTheCountRisesToItsThresholdAndStopsWhenItFallsFromIt) {
    TwoStatesModuleBase& door = Device(Vec3{0.f, 0.f, 8.f});
    SlabModule& slab = Switch<SlabModule>(Vec3{0.f}, 2, {&door});
    slab.Init(*level);
    std::vector<game::FlockAgent*> r;
    for (int i = 0; i < 3; ++i) r.push_back(&Robber(Vec3{static_cast<float>(i) * 2.f, 0.f, -6.f}));
    // All three spots lie inside the volume, which ends at 1 in x and z, and apart from each other
    // so that the robbers can stand there together.
    const Vec3 on[] = {Vec3{-0.5f, 0.f, 0.f}, Vec3{0.5f, 0.f, 0.f}, Vec3{0.f, 0.f, 0.5f}};
    // Moves one robber on or off and returns the count, the door's state and the totals of both
    // events as one string. The totals are never reset, so a repeated or missing event shows in
    // each later step as well.
    const auto step = [&](int robber, bool onSlab) {
        Place(*r[robber], onSlab ? on[robber] : Vec3{static_cast<float>(robber) * 2.f, 0.f, -6.f});
        Frames(3);
        return std::to_string(slab.agentsAboveCount) + (door.state ? " on" : " off") + " A" +
               std::to_string(probe->Count("A")) + " B" + std::to_string(probe->Count("B"));
    };
    EXPECT_EQ(step(0, true), "1 off A0 B0") << "the first robber changes nothing";
    EXPECT_EQ(step(1, true), "2 on A1 B0") << "the second activates";
    EXPECT_EQ(step(2, true), "3 on A1 B0") << "a third changes nothing";
    EXPECT_EQ(step(2, false), "2 on A1 B0") << "3 -> 2 changes nothing";
    EXPECT_EQ(step(1, false), "1 off A1 B1") << "2 -> 1 deactivates";
    EXPECT_EQ(step(1, true), "2 on A2 B1") << "stepping back on reactivates";
}

TEST_F(PowerTest, OnlyBodiesWithTheAgentTagCount) {
    SlabModule& slab = Switch<SlabModule>(Vec3{0.f}, 1, {});
    slab.Init(*level);
    game::FlockAgent& other = Robber(Vec3{0.f, 0.f, -6.f});
    // Only the tag is changed, so the robber still has the same body and collider as one that
    // would be counted.
    other.gameObject().SetTag("Cop");
    Place(other, Vec3{0.f});
    Frames(3);
    EXPECT_EQ(slab.agentsAboveCount, 0);
    EXPECT_EQ(probe->Count("A"), 0);
}

TEST_F(PowerTest, SwitchCountsNobodyBeforeInitAndRobbersAlreadyThereAfterIt) {
    SlabModule& slab = Switch<SlabModule>(Vec3{0.f}, 1, {});
    EXPECT_FALSE(slab.gameObject().activeSelf()) << "hidden on creation";
    // Placed while the switch is hidden and not moved again, so the count after Init has to come
    // from a body that is already inside.
    Robber(Vec3{0.f});
    Frames(3);
    EXPECT_EQ(slab.agentsAboveCount, 0);
    slab.Init(*level);
    EXPECT_TRUE(slab.gameObject().activeSelf());
    Frames(3);
    EXPECT_EQ(slab.agentsAboveCount, 1);
    EXPECT_EQ(probe->Count("A"), 1);
}

TEST_F(PowerTest, ButtonLatchesOnAtItsFirstActivation) {
    TwoStatesModuleBase& laser = Device(Vec3{0.f, 0.f, 8.f});
    const Color lampOn{0.f, 1.f, 0.f, 1.f}, lampOff{1.f, 0.f, 0.f, 1.f};
    // The lamp is a child of the prototype and b.stateRenderer points at it; after cloning, the
    // reference is expected to lead to the clone's own lamp.
    SimpleButtonModule& button =
        Switch<SimpleButtonModule>(Vec3{0.f}, 1, {&laser}, [&](SimpleButtonModule& b, GameObject& go) {
            auto lamp = std::make_unique<GameObject>("Lamp");
            auto* sprite = lamp->AddComponent<engine::SpriteRenderer>();
            b.stateRenderer = engine::Ref<engine::SpriteRenderer>(sprite);
            b.color_ON = lampOn;
            b.color_OFF = lampOff;
            go.AddChildForClone(std::move(lamp));
        });
    // Read before Init: the off colour is applied when the button is created.
    EXPECT_EQ(button.stateRenderer->color, lampOff);
    button.Init(*level);
    game::FlockAgent& r = Robber(Vec3{0.f, 0.f, -6.f});

    // Three visits with a full departure after each. A button that did not latch would fire A
    // again on every return and B on every departure.
    for (int visit = 0; visit < 3; ++visit) {
        Place(r, Vec3{0.f});
        Frames(3);
        EXPECT_TRUE(button.activated);
        EXPECT_EQ(button.stateRenderer->color, lampOn);
        Place(r, Vec3{0.f, 0.f, -6.f});
        Frames(3);
    }
    EXPECT_EQ(probe->Count("A"), 1) << "fires once";
    EXPECT_EQ(probe->Count("B"), 0) << "never deactivates";
    EXPECT_TRUE(laser.state);
    // REMOVE_POWER is wired to onDeactivated, which a latched button does not fire, so the one
    // unit it gave is never withdrawn.
    EXPECT_EQ(laser.powerCount, 1) << "its devices keep the power it gave";
    // Longer than the half second the arrows take to change. The robber has left by now, so a
    // return to the off colour would be visible.
    Seconds(0.6f);
    EXPECT_EQ(button.currentArrowsRenderer->startColor, kOn) << "its arrows stay live";
}

// ---- Cables ----

TEST_F(PowerTest, CableRunsAlongXThenZToEachTwoStateTarget) {
    struct Case {
        const char* name;
        std::vector<Vec3> devices;  // world positions (their height is dropped)
        std::vector<Vec3> points;   // expected offsets from the switch at (2, 0.5, 1)
    };
    // Offsets are the device's position less the switch's, with the height taken as 0: (6, 1, 5)
    // from (2, 0.5, 1) gives 4 along x, then 4 along z, at -0.5. A leg of no length adds no point.
    // With two devices the line goes from the end of the first route to the second's corner at
    // (-2, -0.5, 0), without a point back at the switch.
    const std::vector<Case> cases = {
        {"two legs", {{6.f, 1.f, 5.f}}, {{0, 0, 0}, {4, -0.5f, 0}, {4, -0.5f, 4}}},
        {"same x: one leg along z", {{2.f, 0.f, 7.f}}, {{0, 0, 0}, {0, -0.5f, 6}}},
        {"same z: one leg along x", {{-3.f, 0.f, 1.f}}, {{0, 0, 0}, {-5, -0.5f, 0}}},
        {"two devices follow each other",
         {{6.f, 0.f, 5.f}, {0.f, 0.f, 3.f}},
         {{0, 0, 0}, {4, -0.5f, 0}, {4, -0.5f, 4}, {-2, -0.5f, 0}, {-2, -0.5f, 2}}},
    };
    for (const Case& c : cases) {
        std::vector<TwoStatesModuleBase*> fed;
        // The order matters: the cable visits the devices in the order in which they were wired to
        // onActivated.
        for (const Vec3& p : c.devices) fed.push_back(&Device(p));
        SlabModule& slab = Switch<SlabModule>(Vec3{2.f, 0.5f, 1.f}, 1, fed);
        slab.Init(*level);
        // The plain cable and the arrows must follow the same route.
        for (size_t line = 0; line < 2; ++line) {
            const std::vector<Vec3> got = CablePoints(slab, line);
            ASSERT_EQ(got.size(), c.points.size()) << c.name;
            for (size_t i = 0; i < got.size(); ++i) {
                // Compared with a tolerance because the offsets come out of float arithmetic.
                EXPECT_NEAR(got[i].x, c.points[i].x, 1e-5f) << c.name << " point " << i;
                EXPECT_NEAR(got[i].y, c.points[i].y, 1e-5f) << c.name << " point " << i;
                EXPECT_NEAR(got[i].z, c.points[i].z, 1e-5f) << c.name << " point " << i;
            }
        }
    }
}

TEST_F(PowerTest, CableKeepsItsAuthoredPointsWithoutTwoStateTargets) {
    // The probe is also a target of onActivated, but it is no two-state device, so it must not
    // draw the cable towards itself.
    SlabModule& slab = Switch<SlabModule>(Vec3{0.f}, 1, {});  // feeds only the probe
    slab.Init(*level);
    EXPECT_EQ(CablePoints(slab).size(), 2u);
    EXPECT_EQ(CablePoints(slab)[1], (Vec3{0.f, 0.f, 1.f}));
}

TEST_F(PowerTest, HiddenCableStillCountsAndPowers) {
    TwoStatesModuleBase& d = Device(Vec3{4.f, 0.f, 4.f});
    // The flag is set on the prototype, before the clone exists. It hides the line objects only;
    // the trigger and the events stay in use.
    SlabModule& slab = Switch<SlabModule>(Vec3{0.f}, 1, {&d},
                                          [](SlabModule& s, GameObject&) { s.showElectricCable = false; });
    slab.Init(*level);
    for (const auto& line : slab.electricCurrents) EXPECT_FALSE(line->gameObject().activeSelf());
    Robber(Vec3{0.f});
    Frames(3);
    EXPECT_TRUE(d.state);
}

// ---- Arrows, plate and glow ----

TEST_F(PowerTest, ArrowsScrollAndTurnLiveOverHalfASecond) {
    SlabModule& slab = Switch<SlabModule>(Vec3{0.f}, 1, {});
    engine::LineRenderer& arrows = *slab.currentArrowsRenderer;
    // Checked before Init, so the vector, the off colour and the off speed must all be in place
    // once the switch is created.
    EXPECT_EQ(slab.currentCurrentSpeedVector, (Vec4{2.f, 1.f, 0.25f, 0.f})) << "read from the material";
    EXPECT_EQ(arrows.startColor, kOff);
    EXPECT_EQ(slab.currentCurrentArrowsSpeed, kSpeedOff);
    slab.Init(*level);
    Frame();
    // Measured across a single frame, so the difference is exactly one step of kDt at the off
    // speed, whatever the offset was before.
    const float z0 = slab.currentCurrentSpeedVector.z;
    Frame();
    EXPECT_FLOAT_EQ(slab.currentCurrentSpeedVector.z, z0 + kDt * kSpeedOff);
    EXPECT_EQ(arrows.material()->GetVector("_MainTex_ST"), slab.currentCurrentSpeedVector);

    game::FlockAgent& r = Robber(Vec3{0.f});
    Frames(3);
    ASSERT_EQ(probe->Count("A"), 1);
    // About halfway through the change, so the colour must have left neither too early nor in one
    // jump. The next 0.3 seconds take the total past the half second.
    Seconds(0.25f);
    EXPECT_NE(arrows.startColor, kOn) << "still on its way";
    Seconds(0.3f);
    EXPECT_EQ(arrows.startColor, kOn);
    EXPECT_EQ(arrows.endColor, kOn);
    EXPECT_FLOAT_EQ(slab.currentCurrentArrowsSpeed, kSpeedOn);

    Place(r, Vec3{0.f, 0.f, -6.f});
    Frames(3);
    Seconds(0.55f);
    EXPECT_EQ(arrows.endColor, kOff);
    EXPECT_FLOAT_EQ(slab.currentCurrentArrowsSpeed, kSpeedOff);
}

TEST_F(PowerTest, SlabPlateSinksAndGlowFadesInWhileLive) {
    const Color glowColor{0.3f, 1.f, 0.5f, 0.8f};
    SlabModule& slab = Switch<SlabModule>(Vec3{1.f, 0.f, 2.f}, 1, {}, [&](SlabModule& s, GameObject& go) {
        auto plate = std::make_unique<GameObject>("Plate");
        plate->transform().SetLocalPosition(Vec3{0.f, 0.1f, 0.f});
        // Taken from the pointer before ownership moves to the prototype further down.
        s.slabMesh = engine::Ref<GameObject>(plate.get());
        s.slabMeshPos_ON = Vec3{0.f, -0.05f, 0.f};
        s.slabMeshPos_OFF = Vec3{0.f, 0.05f, 0.f};
        auto glow = std::make_unique<GameObject>("Glow");
        auto* sprite = glow->AddComponent<engine::SpriteRenderer>();
        sprite->color = glowColor;
        s.outLight = engine::Ref<engine::SpriteRenderer>(sprite);
        go.AddChildForClone(std::move(plate));
        go.AddChildForClone(std::move(glow));
    });
    EXPECT_EQ(slab.outLightInitialColor, glowColor);
    // The authored colour is kept in outLightInitialColor and only the alpha is set to 0. Going
    // live can therefore fade back to the authored alpha of 0.8 instead of to full opacity.
    EXPECT_EQ(slab.outLight->color.a, 0.f) << "the glow starts out";
    // The authored height of 0.1 matches neither slabMeshPos_ON nor slabMeshPos_OFF. The plate
    // leaves it at the first activation and afterwards comes to rest at 0.05, as the last checks
    // show.
    EXPECT_EQ(slab.slabMesh->transform().position(), (Vec3{1.f, 0.1f, 2.f})) << "the plate stays as authored";
    slab.Init(*level);
    game::FlockAgent& r = Robber(Vec3{1.f, 0.f, 2.f});
    Frames(3);
    Seconds(0.5f);
    EXPECT_NEAR(slab.slabMesh->transform().position().y, -0.05f, 1e-5f);
    EXPECT_EQ(slab.outLight->color, glowColor);
    Place(r, Vec3{1.f, 0.f, -6.f});
    Frames(3);
    Seconds(0.5f);
    EXPECT_NEAR(slab.slabMesh->transform().position().y, 0.05f, 1e-5f);
    EXPECT_FLOAT_EQ(slab.outLight->color.a, 0.f);
}

}  // namespace
