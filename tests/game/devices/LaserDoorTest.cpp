// The powered devices: the laser's beam and kill volume, the sliding door's leaf, dust and
// doorway ground piece.
#include "DevicesFixture.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "game/devices/LaserModule.h"
#include "game/devices/SlidingDoor.h"
#include "game/guards/Cop.h"

namespace {

using devices_test::kDt;
using engine::GameObject;
using engine::Vec3;
using game::FlockAgent;
using game::LaserModule;
using game::SlidingDoor;

// Builds both devices at the origin. They need no Init call: copying the prototype in brings them
// to their unpowered state, which some tests check before a single frame has run.
class LaserDoorTest : public devices_test::DevicesTest {
protected:
    // A beam 4 units long along x at the origin; the kill volume is on the root, the beam
    // (scaled through its holder) below it, with a glow of its own beside it as the shipped
    // template has.
    LaserModule& Laser(bool inversed) {
        auto proto = std::make_unique<GameObject>("Laser");
        auto* box = proto->AddComponent<engine::BoxCollider>();
        box->isTrigger = true;
        // The volume covers x from -2 to 2 and z from -0.2 to 0.2. Robbers and guards start at z =
        // -3, well outside, and are then put at z = 0.
        box->size = Vec3{4.f, 1.2f, 0.4f};
        box->center = Vec3{0.f, 0.6f, 0.f};
        auto* laser = proto->AddComponent<LaserModule>();
        laser->agentTag = devices_test::kRobberTag;
        laser->copTag = "Cop";
        laser->inversed = inversed;
        laser->boxCollider = engine::Ref<engine::BoxCollider>(box);
        auto holder = std::make_unique<GameObject>("Holder");
        auto beam = std::make_unique<GameObject>("Beam");
        laser->laserRenderer = engine::Ref<engine::MeshRenderer>(beam->AddComponent<engine::MeshRenderer>());
        // The length is animated on the holder, which carries both the beam and the glow, while
        // hiding is done by switching the renderers off.
        laser->laserHolder = engine::Ref<GameObject>(holder.get());
        auto glow = std::make_unique<GameObject>("Glow");
        glow->AddComponent<engine::MeshRenderer>();
        holder->AddChildForClone(std::move(beam));
        holder->AddChildForClone(std::move(glow));
        proto->AddChildForClone(std::move(holder));
        return *scene->Instantiate(*proto)->GetComponent<LaserModule>();
    }

    // Leaf 2 wide closing at x = 0, opening at x = 4, speed 2.
    SlidingDoor& Door(bool inversed) {
        auto proto = std::make_unique<GameObject>("Door");
        auto* door = proto->AddComponent<SlidingDoor>();
        door->inversed = inversed;
        door->speed = 2.f;
        auto leaf = std::make_unique<GameObject>("Leaf");
        auto* rb = leaf->AddComponent<engine::Rigidbody>();
        // A kinematic leaf is moved by the door alone. It pushes robbers without being pushed back
        // or stopped by them.
        rb->isKinematic = true;
        rb->useGravity = false;
        leaf->AddComponent<engine::BoxCollider>()->size = Vec3{2.f, 1.5f, 0.4f};
        auto close = std::make_unique<GameObject>("ClosePoint");
        close->transform().SetLocalPosition(Vec3{0.f, 0.75f, 0.f});
        auto open = std::make_unique<GameObject>("OpenPoint");
        open->transform().SetLocalPosition(Vec3{4.f, 0.75f, 0.f});
        auto ground = std::make_unique<GameObject>("GroundRaycast");
        auto dust = std::make_unique<GameObject>("Dust");
        auto* fx = dust->AddComponent<engine::ParticleSystem>();
        fx->playOnAwake = false;
        door->slidingPart = engine::Ref<GameObject>(leaf.get());
        door->closePoint = engine::Ref<GameObject>(close.get());
        door->openPoint = engine::Ref<GameObject>(open.get());
        door->groundRaycast = engine::Ref<GameObject>(ground.get());
        door->dustFX = engine::Ref<engine::ParticleSystem>(fx);
        // The loop goes over pointers to the local owners, so each move empties the real variable.
        // It must come after the references above, which are taken from those variables.
        for (auto* child : {&leaf, &close, &open, &ground, &dust}) proto->AddChildForClone(std::move(*child));
        return *scene->Instantiate(*proto)->GetComponent<SlidingDoor>();
    }

    // The beam's shown length as a share of the full one: 1 is full, 0 is shrunk away. It says
    // nothing about whether the laser kills, which depends on the box collider.
    static float HolderX(const LaserModule& l) { return l.laserHolder->transform().localScale().x; }
    static bool GlowShown(const LaserModule& l) {
        return l.laserHolder->Find("Glow")->GetComponent<engine::MeshRenderer>()->enabled();
    }
    // A world position, which equals the one relative to the door because the door stands at the
    // origin.
    static float LeafX(const SlidingDoor& d) { return d.slidingPart->transform().position().x; }
};

// ---- Laser ----

TEST_F(LaserDoorTest, LaserGoingOffIsHarmlessAtOnceAndComingOnIsDeadlyAtOnce) {
    LaserModule& laser = Laser(false);
    FlockAgent& robber = Robber(Vec3{0.f, 0.f, -3.f});
    Frames(2);
    ASSERT_TRUE(laser.boxCollider->enabled());

    laser.ADD_POWER();  // off
    // The power goes off one frame before the robber arrives. With the two frames after his
    // placing, only 3 / 64 s of the shrinking have passed at the checks.
    Frame();
    Place(robber, Vec3{0.f});
    Frames(2);
    EXPECT_GT(HolderX(laser), 0.f) << "the beam is still shrinking";
    EXPECT_TRUE(laser.laserRenderer->enabled());
    EXPECT_TRUE(robber.alive) << "but harmless already";
    Seconds(0.25f);
    EXPECT_EQ(HolderX(laser), 0.f);
    EXPECT_FALSE(laser.laserRenderer->enabled()) << "hidden once shrunk";

    laser.REMOVE_POWER();  // on again, with the robber standing in it
    // The robber does not move here, so the volume must catch a body that is already inside when
    // it is switched on, not just one that walks in.
    Frames(2);
    EXPECT_LT(HolderX(laser), 1.f) << "the beam is still growing";
    EXPECT_FALSE(robber.alive) << "but deadly already";
    EXPECT_TRUE(crowd->aliveAgents.empty());
}

TEST_F(LaserDoorTest, InversedLaserShowsFullLengthFirstAndGrowsFromZeroAfterARemoval) {
    LaserModule& laser = Laser(true);
    // Checked without running a frame: an inversed laser without power must be harmless from its
    // creation.
    EXPECT_FALSE(laser.boxCollider->enabled());
    EXPECT_FALSE(laser.laserRenderer->enabled());
    EXPECT_FALSE(GlowShown(laser)) << "a harmless laser shows no glow either";
    EXPECT_EQ(HolderX(laser), 1.f) << "the holder keeps its authored scale";

    laser.ADD_POWER();
    Frame();
    EXPECT_TRUE(laser.laserRenderer->enabled());
    EXPECT_TRUE(GlowShown(laser));
    // Hiding at creation left the scale alone, so the first showing has nothing to grow. Only a
    // removal shrinks the holder to 0, and the next showing then starts from there.
    EXPECT_EQ(HolderX(laser), 1.f) << "never shrunk: full length at once";
    laser.REMOVE_POWER();
    Seconds(0.25f);
    EXPECT_EQ(HolderX(laser), 0.f);
    EXPECT_FALSE(laser.laserRenderer->enabled());
    EXPECT_FALSE(GlowShown(laser)) << "hidden with the beam once shrunk";
    laser.ADD_POWER();
    Frame();
    // One frame after the power is back. A beam that came back at full length would already read 1
    // here.
    EXPECT_LT(HolderX(laser), 0.5f);
    Seconds(0.25f);
    EXPECT_EQ(HolderX(laser), 1.f);
}

TEST_F(LaserDoorTest, BeamBackBeforeItShrankStaysShown) {
    LaserModule& laser = Laser(false);
    laser.ADD_POWER();
    Frames(4);
    laser.REMOVE_POWER();  // the removal is killed half way
    // Longer than a complete shrink. If the stopped removal still ran its ending, it would have
    // hidden the beam by now.
    Seconds(0.4f);
    EXPECT_TRUE(laser.laserRenderer->enabled());
    EXPECT_EQ(HolderX(laser), 1.f);
}

TEST_F(LaserDoorTest, BeamKillsGuardsAndSparesTheDeadAndTheInvincible) {
    Laser(false);
    FlockAgent& invincible = Robber(Vec3{-1.f, 0.f, -3.f});
    // This call is what makes the beam spare him. He is otherwise a robber like the others.
    invincible.GoToSafeDoor();
    FlockAgent& dead = Robber(Vec3{0.f, 0.f, -3.f});
    int deaths = 0;
    // Counts how often the death callback runs. The alive flag could not show a second death, as
    // it would be false after either one.
    struct Counter : engine::Component {
        int* n = nullptr;
        void Hit() { ++*n; }
    };
    auto* counter = scene->CreateGameObject("Counter").AddComponent<Counter>();
    counter->n = &deaths;
    dead.AddOnDeath(game::Callback<>::Bind<&Counter::Hit>(*counter));
    // Dies outside the beam, so the count stands at 1 before his body is put into it. A beam that
    // killed him again would raise it to 2.
    dead.Death();
    ASSERT_EQ(deaths, 1);

    auto copProto = std::make_unique<GameObject>("Cop");
    copProto->SetTag("Cop");
    auto* rb = copProto->AddComponent<engine::Rigidbody>();
    rb->isKinematic = true;
    copProto->AddComponent<engine::CapsuleCollider>();
    copProto->AddComponent<game::Cop>();
    game::Cop& cop = *scene->Instantiate(*copProto, Vec3{1.5f, 0.f, -3.f}, engine::Quat{1, 0, 0, 0})
                          ->GetComponent<game::Cop>();
    Frames(2);

    Place(invincible, Vec3{-1.f, 0.f, 0.f});
    dead.transform().SetPosition(Vec3{0.f});
    // At x = 1.5 the guard is inside the beam, which ends at 2, and apart from the robbers at -1
    // and 0.
    cop.transform().SetPosition(Vec3{1.5f, 0.f, 0.f});
    Frames(3);
    EXPECT_TRUE(invincible.alive);
    EXPECT_EQ(deaths, 1) << "a robber dies once";
    EXPECT_TRUE(cop.dead);
}

// ---- Sliding door ----

TEST_F(LaserDoorTest, DoorSlidesAtItsSpeedAndTurnsBackFromWhereItStands) {
    SlidingDoor& door = Door(false);
    EXPECT_EQ(LeafX(door), 0.f) << "closed on creation";
    EXPECT_FALSE(door.groundRaycast->activeSelf());

    door.ADD_POWER();
    EXPECT_TRUE(door.groundRaycast->activeSelf())
        << "the doorway counts as floor from the start of the opening";
    EXPECT_TRUE(door.dustFX->isPlaying());
    Seconds(1.f);
    // 64 frames of 2 / 64 units each. Positions on the way are compared with float tolerance,
    // while the end points below must be hit exactly.
    EXPECT_FLOAT_EQ(LeafX(door), 2.f) << "4 units at 2 per second: half way after 1 s";

    door.REMOVE_POWER();
    EXPECT_FALSE(door.groundRaycast->activeSelf());
    // The leaf turns round at 2 and covers one unit in half a second. A move that started again
    // from the open point would stand at 3.
    Seconds(0.5f);
    EXPECT_FLOAT_EQ(LeafX(door), 1.f);
    EXPECT_TRUE(door.dustFX->isPlaying()) << "the killed move left the dust on";
    // The way back is as long as the part already opened, 2 units, so it takes 1 s and not the 2 s
    // of a full move.
    Seconds(0.5f);
    EXPECT_EQ(LeafX(door), 0.f) << "back from the middle in 1 s";
    EXPECT_FALSE(door.dustFX->isPlaying()) << "the last move stopped the dust";

    door.ADD_POWER();
    Seconds(2.f);
    EXPECT_EQ(LeafX(door), 4.f) << "fully open after 2 s";
}

TEST_F(LaserDoorTest, InversedDoorStartsOpenAndClosesWhilePowered) {
    SlidingDoor& door = Door(true);
    // Inversion swaps the two ends: without power the leaf rests at the open point, and the
    // doorway already counts as floor.
    EXPECT_EQ(LeafX(door), 4.f);
    EXPECT_TRUE(door.groundRaycast->activeSelf());
    door.ADD_POWER();
    // The floor piece goes as soon as the closing starts, long before the leaf arrives, just as it
    // comes back at the start of an opening.
    EXPECT_FALSE(door.groundRaycast->activeSelf());
    Seconds(2.f);
    EXPECT_EQ(LeafX(door), 0.f);
    door.REMOVE_POWER();
    EXPECT_TRUE(door.groundRaycast->activeSelf());
    Seconds(2.f);
    EXPECT_EQ(LeafX(door), 4.f);
}

TEST_F(LaserDoorTest, ClosingLeafPushesRobbersOutOfTheDoorway) {
    SlidingDoor& door = Door(true);
    FlockAgent& robber = Robber(Vec3{0.f, 0.f, 0.f});  // in the doorway
    Frames(2);
    door.ADD_POWER();
    // The leaf needs 2 s for its 4 units. The remaining half second lets the push on the robber
    // settle.
    Seconds(2.5f);
    // The leaf must have closed fully in spite of the robber. If it had stopped short of him, his
    // being clear of it would prove nothing.
    ASSERT_EQ(LeafX(door), 0.f);
    // Touching without overlap means |x| = 1 + 0.3 or |z| = 0.2 + 0.3. The limits 1.25 and 0.45
    // allow 0.05 of overlap, and being clear along one axis is enough.
    const Vec3 p = robber.transform().position();
    // The leaf covers |x| <= 1, |z| <= 0.2; the robber's capsule has radius 0.3.
    const bool clear = std::fabs(p.x) >= 1.25f || std::fabs(p.z) >= 0.45f;
    EXPECT_TRUE(clear) << "the robber still stands in the leaf at " << engine::math::ToString(p);
}

}  // namespace
