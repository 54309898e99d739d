// Trigger enter/exit: the conformance table of what each kind of collider reports against a
// static trigger volume and against each other, step by step.
#include <functional>
#include "PhysicsFixture.h"

namespace physics_test {
namespace {

enum class Kind { Dynamic, Kinematic, Child, Trigger, ChildTrigger };

const char* KindName(Kind k) {
    switch (k) {
        case Kind::Dynamic:
            return "Dynamic";
        case Kind::Kinematic:
            return "Kinematic";
        case Kind::Child:
            return "Child";
        case Kind::Trigger:
            return "Trigger";
        case Kind::ChildTrigger:
            return "ChildTrigger";
    }
    return "?";
}

bool IsTriggerKind(Kind k) {
    return k == Kind::Trigger || k == Kind::ChildTrigger;
}
bool IsChildKind(Kind k) {
    return k == Kind::Child || k == Kind::ChildTrigger;
}

struct Mover {
    GameObject* body = nullptr;  // the object with the Rigidbody
    GameObject* colliderObject = nullptr;
    BoxCollider* collider = nullptr;
};

class TriggerTest : public PhysicsFixture {
protected:
    // A body named `name`; child kinds carry their collider on a child named name + "c".
    Mover MakeMover(Kind k, const std::string& name, const Vec3& pos) {
        Mover m;
        m.body = &Make(name, pos);
        Log(*m.body);
        Body(*m.body, k == Kind::Kinematic);
        m.colliderObject = m.body;
        if (IsChildKind(k)) {
            m.colliderObject = &Make(name + "c", pos, m.body);
            Log(*m.colliderObject);
        }
        m.collider = &Box(*m.colliderObject, Vec3{0.5f}, IsTriggerKind(k));
        return m;
    }
};

// What a mover M (collider object C for child kinds) and the volume V report. Objects are
// made in the order V, M, C, so that is also the order of the calls.
struct Expect {
    static std::vector<std::string> All(Kind k, char sign) {
        const std::string co = IsChildKind(k) ? "Mc" : "M";
        std::vector<std::string> v{std::string("V") + sign + co, std::string("M") + sign + "V"};
        if (IsChildKind(k)) v.push_back(std::string("Mc") + sign + "V");
        return v;
    }
    // Only the volume hears: the mover's side is inactive or gone.
    static std::vector<std::string> VolumeOnly(Kind k) {
        return {std::string("V-") + (IsChildKind(k) ? "Mc" : "M")};
    }
};

class StaticVolumeTable : public TriggerTest, public ::testing::WithParamInterface<Kind> {};

TEST_P(StaticVolumeTable, EveryChangeReportsAtTheNextStep) {
    const Kind k = GetParam();
    GameObject& v = Make("V", Vec3{0.f});
    Log(v);
    BoxCollider& volume = Box(v, Vec3{2.f}, true);
    Mover m = MakeMover(k, "M", Vec3{0.f});
    const auto enter = Expect::All(k, '+');
    const auto exit = Expect::All(k, '-');
    const std::vector<std::string> none;

    struct Row {
        const char* what;
        std::function<void()> act;
        std::vector<std::string> expected;
    };
    const Row rows[] = {
        {"made inside", [] {}, enter},
        {"stays inside", [] {}, none},
        {"teleported out",
         [&] {
             m.body->transform().SetPosition(Vec3{10.f, 0.f, 0.f});
         },
         exit},
        {"teleported in",
         [&] {
             m.body->transform().SetPosition(Vec3{0.5f, 0.f, 0.f});
         },
         enter},
        {"collider disabled", [&] { m.collider->SetEnabled(false); }, exit},
        {"collider enabled", [&] { m.collider->SetEnabled(true); }, enter},
        {"isTrigger toggled", [&] { m.collider->isTrigger = !m.collider->isTrigger; }, none},
        {"isTrigger toggled back", [&] { m.collider->isTrigger = !m.collider->isTrigger; }, none},
        {"volume disabled", [&] { volume.SetEnabled(false); }, exit},
        {"volume enabled", [&] { volume.SetEnabled(true); }, enter},
        {"object deactivated", [&] { m.body->SetActive(false); }, Expect::VolumeOnly(k)},
        {"object reactivated", [&] { m.body->SetActive(true); }, enter},
        {"object destroyed", [&] { scene->Destroy(m.body); }, Expect::VolumeOnly(k)},
        {"after destruction", [] {}, none},
    };
    for (const Row& r : rows) {
        r.act();
        Step();
        EXPECT_EQ(Take(), r.expected) << KindName(k) << ": " << r.what;
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, StaticVolumeTable,
                         ::testing::Values(Kind::Dynamic, Kind::Kinematic, Kind::Child, Kind::Trigger,
                                           Kind::ChildTrigger),
                         [](const auto& info) { return std::string(KindName(info.param)); });

TEST_F(TriggerTest, MoversPairOnlyWhenOneIsATrigger) {
    const Kind kinds[] = {Kind::Dynamic, Kind::Kinematic, Kind::Child, Kind::Trigger, Kind::ChildTrigger};
    for (Kind a : kinds)
        for (Kind b : kinds) {
            scene = std::make_unique<Scene>();
            MakeMover(a, "A", Vec3{0.f});
            MakeMover(b, "B", Vec3{0.3f, 0.f, 0.f});
            Step();
            const bool expected = IsTriggerKind(a) || IsTriggerKind(b);
            const auto events = Take();
            EXPECT_EQ(!events.empty(), expected) << KindName(a) << " against " << KindName(b);
            if (expected) {
                // Both sides hear, each object once per pair (plus the body of a child collider).
                const size_t n = 2 + (IsChildKind(a) ? 1 : 0) + (IsChildKind(b) ? 1 : 0);
                EXPECT_EQ(events.size(), n) << KindName(a) << " against " << KindName(b);
            }
        }
}

TEST_F(TriggerTest, StaticCollidersNeverPairWithEachOther) {
    GameObject& v = Make("V", Vec3{0.f});
    Log(v);
    Box(v, Vec3{2.f}, true);
    GameObject& wall = Make("Wall", Vec3{0.f});
    Log(wall);
    Box(wall, Vec3{1.f});
    Step(3);
    EXPECT_TRUE(Take().empty());
}

TEST_F(TriggerTest, TriggerBodyEntersAStaticSolid) {
    // A driving car (trigger collider on a body) meeting an obstacle.
    GameObject& wall = Make("Wall", Vec3{3.f, 0.f, 0.f});
    Log(wall);
    Box(wall, Vec3{1.f});
    GameObject& car = Make("Car", Vec3{0.f});
    Log(car);
    Box(car, Vec3{1.f}, true);
    Body(car).SetVelocity(Vec3{5.f, 0.f, 0.f});
    for (int i = 0; i < 30 && log.empty(); ++i) Step();
    EXPECT_EQ(Take(), (std::vector<std::string>{"Wall+Car", "Car+Wall"}));
    EXPECT_GT(car.transform().position().x, 1.9f);  // a trigger passes through
}

TEST_F(TriggerTest, ExitsComeBeforeEntersInIdOrder) {
    GameObject& v1 = Make("V1", Vec3{0.f});
    Log(v1);
    Box(v1, Vec3{2.f}, true);
    GameObject& m = Make("M", Vec3{0.f});
    Log(m);
    Box(m, Vec3{0.5f});
    Body(m, true);
    GameObject& v2 = Make("V2", Vec3{10.f, 0.f, 0.f});
    Log(v2);
    Box(v2, Vec3{2.f}, true);
    Step();
    Take();
    m.transform().SetPosition(Vec3{10.f, 0.f, 0.f});
    Step();
    EXPECT_EQ(Take(), (std::vector<std::string>{"V1-M", "M-V1", "M+V2", "V2+M"}));
}

TEST_F(TriggerTest, ColliderReparentedUnderABodyRidesWithIt) {
    // Loot lying in the level is picked up: it becomes part of the carrier's body.
    GameObject& v = Make("V", Vec3{6.f, 0.f, 0.f});
    Log(v);
    Box(v, Vec3{2.f}, true);
    GameObject& robber = Make("R", Vec3{-3.f, 0.f, 0.f});
    Log(robber);
    Box(robber, Vec3{1.f});
    Rigidbody& rb = Body(robber);
    GameObject& loot = Make("L", Vec3{-3.f, 0.f, 0.f});
    Log(loot);
    Box(loot, Vec3{0.5f}, true);
    Step();
    // The robber stands on the loot: a static trigger against a body.
    EXPECT_EQ(Take(), (std::vector<std::string>{"R+L", "L+R"}));
    loot.SetParent(&robber);
    Step();
    // Now both are parts of one body: the overlap ends, nothing new begins.
    EXPECT_EQ(Take(), (std::vector<std::string>{"R-L", "L-R"}));
    rb.SetVelocity(Vec3{10.f, 0.f, 0.f});
    std::vector<std::string> events;
    for (int i = 0; i < 60 && events.empty(); ++i) {
        Step();
        events = Take();
    }
    EXPECT_NEAR(loot.transform().position().x, robber.transform().position().x, 1e-4f);
    // The robber's own box meets the volume first, the loot right after.
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0], "V+R");
    bool lootEntered = false;
    for (int i = 0; i < 10 && !lootEntered; ++i) {
        for (auto& e : events) lootEntered |= e == "V+L";
        if (!lootEntered) {
            Step();
            events = Take();
        }
    }
    EXPECT_TRUE(lootEntered);
}

TEST_F(TriggerTest, CallbacksMayDisableAndDestroyWhatTheyTouch) {
    // A trap that switches off and destroys whatever enters it, from inside the callback.
    class Trap : public Component {
    public:
        void OnTriggerEnter(Collider& other) override {
            other.SetEnabled(false);
            Destroy(&other.gameObject());
        }
    };
    GameObject& trap = Make("Trap", Vec3{0.f});
    Box(trap, Vec3{2.f}, true);
    trap.AddComponent<Trap>();
    Log(trap);
    for (int i = 0; i < 3; ++i) {
        GameObject& r = Make("R" + std::to_string(i), Vec3{0.1f * static_cast<float>(i), 0.f, 0.f});
        Box(r, Vec3{0.5f});
        Body(r);
    }
    Step();
    // Every robber entered; each exit reached the trap when its robber was destroyed.
    EXPECT_EQ(Take(),
              (std::vector<std::string>{"Trap+R0", "Trap+R1", "Trap+R2", "Trap-R0", "Trap-R1", "Trap-R2"}));
    Step(2);
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(world().triggerPairCount(), 0);
}

}  // namespace
}  // namespace physics_test
