// Loot (pick-up arc, carry, drop and return) and the key with the safe door (into the keyhole,
// the unlock sequence and its clip events).
#include "DevicesFixture.h"
#include "engine/anim/ClipPlayer.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/ParticleSystem.h"
#include "game/devices/CollectableObject.h"
#include "game/devices/SafeDoor.h"
#include "game/devices/SafeDoorKey.h"
#include "game/devices/LevelSystem.h"

namespace {

using devices_test::kDt;
using engine::GameObject;
using engine::Vec3;
using game::CollectableObject;
using game::FlockAgent;
using game::SafeDoor;
using game::SafeDoorKey;

constexpr float kClipLength = 2.f;

// Builds loot, keys and doors as prototypes and copies them into the scene. Init needs the level,
// so it is called on the live copy, never on the prototype.
class CollectablesTest : public devices_test::DevicesTest {
protected:
    void SetUp() override {
        DevicesTest::SetUp();
        level = scene->CreateGameObject("Level").AddComponent<game::LevelSystem>();
        shelf = &scene->CreateGameObject("Shelf");
    }

    // Loot of type T on the shelf at `position`, not yet initialised.
    template <class T>
    T& MakeLoot(const Vec3& position, const Vec3& scale = Vec3{1.f},
                const std::function<void(T&, GameObject&)>& setup = {}) {
        auto proto = std::make_unique<GameObject>("Loot");
        proto->SetLayer(engine::Layers::NameToLayer("Collectables"));
        proto->transform().SetLocalScale(scale);
        proto->AddComponent<engine::SphereCollider>()->isTrigger = true;
        T* loot = proto->AddComponent<T>();
        loot->agentTag = devices_test::kRobberTag;
        // The setup runs before the copy, so children and references it adds to the prototype are
        // carried over. The prototype dies when this function returns, so callers must keep only
        // the live component.
        if (setup) setup(*loot, *proto);
        // The shelf is the authored parent: lost or used loot must end up under it again, and
        // several tests compare against it.
        GameObject* go = scene->Instantiate(*proto, position, engine::Quat{1, 0, 0, 0}, shelf);
        return *go->GetComponent<T>();
    }

    CollectableObject& Loot(const Vec3& position, const Vec3& scale = Vec3{1.f}) {
        CollectableObject& loot = MakeLoot<CollectableObject>(position, scale);
        loot.Init(*level);
        return loot;
    }

    // A key with a model (which has an idle clip player), initialised.
    SafeDoorKey& Key(const Vec3& position) {
        SafeDoorKey& key = MakeLoot<SafeDoorKey>(position, Vec3{1.f}, [](SafeDoorKey& k, GameObject& go) {
            auto mesh = std::make_unique<GameObject>("Mesh");
            // The model starts 0.3 above the key's root, so a local position of zero later proves
            // that it was moved into the keyhole.
            mesh->transform().SetLocalPosition(Vec3{0.f, 0.3f, 0.f});
            k.anim = engine::Ref<engine::Component>(mesh->AddComponent<engine::ClipPlayer>());
            k.meshTransform = engine::Ref<GameObject>(mesh.get());
            go.AddChildForClone(std::move(mesh));
        });
        key.Init(*level);
        return key;
    }

    // A safe door at `position` facing -z: a 4 x 4 x 2 trigger volume, a keyhole 1.5 up at its
    // front, an opening clip of kClipLength with the three key events; A on unlock, B on open.
    SafeDoor& Door(const Vec3& position, bool movingBody = false) {
        auto proto = std::make_unique<GameObject>("SafeDoor");
        proto->SetTag("SafeDoor");
        // Without a body the door only meets things that bring their own, such as a robber. With a
        // kinematic one it can itself be moved onto a lying key.
        if (movingBody) proto->AddComponent<engine::Rigidbody>()->isKinematic = true;
        auto* box = proto->AddComponent<engine::BoxCollider>();
        box->isTrigger = true;
        // With the centre 2 up, the volume covers x from -2 to 2, y from 0 to 4 and z from -1 to 1
        // around the door. A door at z = 10 is therefore met from z = 9 on.
        box->size = Vec3{4.f, 4.f, 2.f};
        box->center = Vec3{0.f, 2.f, 0.f};
        auto* player = proto->AddComponent<engine::ClipPlayer>();
        engine::AnimationClip open;
        open.name = "Open";
        open.length = kClipLength;
        // All three events fall in the first half of the 2 s clip, so they have fired well before
        // the door reports that it is open.
        open.events = {{0.3f, ".:SafeDoor", "OnKeyInside", {}},
                       {0.9f, ".:SafeDoor", "OnKeyRotated", {}},
                       {1.0f, ".:SafeDoor", "OnKeyUnlocked", {}}};
        player->clips.push_back(open);
        auto* door = proto->AddComponent<SafeDoor>();
        door->unlockAnim = engine::Ref<engine::ClipPlayer>(player);
        auto keyPoint = std::make_unique<GameObject>("KeyPoint");
        keyPoint->transform().SetLocalPosition(Vec3{0.f, 1.5f, -1.f});
        door->keyPoint = engine::Ref<GameObject>(keyPoint.get());
        auto pouff = std::make_unique<GameObject>("Pouff");
        auto* fx = pouff->AddComponent<engine::ParticleSystem>();
        // Off at the start, so that a playing effect can only come from the unlock sequence.
        fx->playOnAwake = false;
        door->pouffFX = engine::Ref<engine::ParticleSystem>(fx);
        door->onUnlockStarted = ProbeEvent("A");
        door->onOpened = ProbeEvent("B");
        // The references above were taken from the raw pointers first, since these moves empty
        // keyPoint and pouff. The objects themselves stay where they are, now owned by the
        // prototype.
        proto->AddChildForClone(std::move(keyPoint));
        proto->AddChildForClone(std::move(pouff));
        SafeDoor& live =
            *scene->Instantiate(*proto, position, engine::Quat{1, 0, 0, 0})->GetComponent<SafeDoor>();
        live.Init(*level);
        return live;
    }

    // Puts the robber on the loot and waits for the flight to end.
    void PickUp(FlockAgent& robber, const CollectableObject& loot) {
        // Needs loot that is free to take. A failed ASSERT in here leaves only this helper, and
        // the calling test runs on.
        Place(robber, loot.transform().position());
        Frames(2);
        ASSERT_TRUE(loot.collected);
        // The flight takes 0.5 s. 0.55 s is 35.2 frames, rounded up to 36, which leaves a few
        // frames to spare.
        Seconds(0.55f);
    }

    // True only after the landing: during the flight the loot is already collected but does not
    // yet hang under the carry point.
    static bool CarriedBy(const CollectableObject& loot, const FlockAgent& robber) {
        return loot.gameObject().parent() == robber.collectablePoint.get();
    }

    game::LevelSystem* level = nullptr;
    GameObject* shelf = nullptr;
};

// ---- Loot ----

TEST_F(CollectablesTest, LootHopsOntoItsCarrierInHalfASecondAndRidesThere) {
    CollectableObject& loot = Loot(Vec3{0.f, 0.f, 4.f});
    FlockAgent& robber = Robber(Vec3{0.f, 0.f, 0.f});
    Place(robber, Vec3{0.f, 0.f, 4.f});
    Frames(2);
    ASSERT_TRUE(loot.collected);
    EXPECT_EQ(loot.robber.get(), &robber);
    // The loot has hooked itself to its carrier's death, which is how it learns that it must drop.
    EXPECT_EQ(robber.onDeath.size(), 1u);

    // The carrier walks on during the flight; the arc follows him and peaks about 6 up.
    Place(robber, Vec3{2.f, 0.f, 4.f});
    float peak = 0.f;
    // The loop is capped at 64 frames, one second, so a flight that never lands fails the test
    // instead of hanging it.
    int frames = 0;
    while (!CarriedBy(loot, robber) && frames < 64) {
        Frame();
        ++frames;
        peak = std::max(peak, loot.transform().position().y);
    }
    EXPECT_TRUE(CarriedBy(loot, robber));
    // The flight is 32 frames long, and the count starts after the two frames above, in which it
    // may already have begun. The tolerance accepts 29 to 35.
    EXPECT_NEAR(frames * kDt, 0.5f, 3 * kDt);
    EXPECT_GT(peak, 5.f);
    EXPECT_LT(glm::distance(loot.transform().position(), robber.collectablePoint->transform().position()),
              1e-3f);
    Place(robber, Vec3{-3.f, 0.f, 0.f});
    Frames(2);
    EXPECT_LT(glm::distance(loot.transform().position(), robber.collectablePoint->transform().position()),
              1e-3f)
        << "rides on the carry point";
}

TEST_F(CollectablesTest, FirstOfTwoRobbersTouchingInOneStepTakesTheLoot) {
    CollectableObject& loot = Loot(Vec3{0.f, 0.f, 4.f});
    FlockAgent& a = Robber(Vec3{-3.f, 0.f, 0.f});
    FlockAgent& b = Robber(Vec3{3.f, 0.f, 0.f});
    // Both robbers are put within reach before a single step runs, so both contacts fall into the
    // same step and only their order decides.
    Place(a, Vec3{-0.2f, 0.f, 4.f});
    Place(b, Vec3{0.2f, 0.f, 4.f});
    Frames(2);
    ASSERT_TRUE(loot.collected);
    EXPECT_EQ(loot.robber.get(), &a);
    // The loser must not be hooked to the loot, or his death would make the winner drop it.
    EXPECT_TRUE(b.onDeath.empty());
}

TEST_F(CollectablesTest, OneRobberCarriesSeveralPieces) {
    CollectableObject& first = Loot(Vec3{0.f, 0.f, 4.f});
    CollectableObject& second = Loot(Vec3{0.f, 0.f, 8.f});
    FlockAgent& robber = Robber(Vec3{0.f});
    PickUp(robber, first);
    PickUp(robber, second);
    EXPECT_TRUE(CarriedBy(first, robber));
    EXPECT_TRUE(CarriedBy(second, robber));
}

TEST_F(CollectablesTest, LootOfALostCarrierShrinksReturnsAndRegrowsWithinOneSecond) {
    // Both ways of losing a carrier must end alike. They share one scene, so the second pass works
    // 6 units aside, clear of what the first left behind.
    for (const bool caught : {false, true}) {
        SCOPED_TRACE(caught ? "caught" : "killed");
        const Vec3 place{caught ? 6.f : 0.f, 0.f, 4.f};
        // An authored scale of 2 tells shrinking (below 2) apart from the final size, which is 1
        // and not the authored scale.
        CollectableObject& loot = Loot(place, Vec3{2.f});
        FlockAgent& carrier = Robber(Vec3{place.x, 0.f, 0.f});
        FlockAgent& other = Robber(Vec3{place.x, 0.f, -3.f});
        PickUp(carrier, loot);
        // Five units from the loot's place, so that the spot where it was lost and the spot it
        // returns to cannot be confused.
        Place(carrier, place + Vec3{0.f, 0.f, 5.f});
        Frames(2);
        const Vec3 lostAt = loot.transform().position();

        caught ? carrier.Caught(*probe) : carrier.Death();
        EXPECT_TRUE(carrier.onDeath.empty()) << "the loot left its carrier's death";
        EXPECT_EQ(loot.gameObject().parent(), shelf) << "back under its authored parent at once";
        EXPECT_EQ(loot.transform().position(), lostAt) << "shrinking where he stood";
        Seconds(0.25f);
        EXPECT_LT(loot.transform().localScale().x, 2.f);

        Place(other, place);  // touching while it drops
        // 16 frames have passed and 20 more follow, 36 in all or 0.56 s: just after the loot jumps
        // home at 0.5 s and well before it has regrown.
        Seconds(0.3f);
        EXPECT_EQ(loot.transform().position(), place) << "back at its place after half a second";
        // The flag stays set until the whole drop is over, and that is what keeps a touching
        // robber from taking the loot early.
        EXPECT_TRUE(loot.collected) << "still dropping";
        EXPECT_EQ(loot.robber.get(), &carrier) << "not taken while dropping";

        // The other robber steps away first. If he stayed, he could take the loot as soon as it
        // was free, and the checks below would find it collected again.
        Place(other, Vec3{place.x, 0.f, -3.f});
        Seconds(0.5f);
        EXPECT_FALSE(loot.collected);
        EXPECT_EQ(loot.transform().localScale(), Vec3{1.f}) << "regrown to exactly 1";
        PickUp(other, loot);
        EXPECT_TRUE(CarriedBy(loot, other));
    }
}

TEST_F(CollectablesTest, LootReturnsToItsAuthoredWorldPlaceUnderAMovedParent) {
    CollectableObject& loot = Loot(Vec3{0.f, 0.f, 4.f});
    FlockAgent& carrier = Robber(Vec3{0.f});
    PickUp(carrier, loot);
    // Moving the parent separates world from local: a place kept as a local position would bring
    // the loot back to x = 3 instead of 0.
    shelf->transform().SetPosition(Vec3{3.f, 0.f, 0.f});
    carrier.Death();
    Seconds(1.1f);
    EXPECT_EQ(loot.transform().position(), (Vec3{0.f, 0.f, 4.f}));
}

TEST_F(CollectablesTest, CarrierLostDuringTheFlightDoesNotKeepTheLoot) {
    CollectableObject& loot = Loot(Vec3{0.f, 0.f, 4.f});
    FlockAgent& carrier = Robber(Vec3{0.f});
    Place(carrier, Vec3{0.f, 0.f, 4.f});
    Frames(2);
    ASSERT_TRUE(loot.collected);
    // About 10 of the flight's 32 frames have run, so the loot is still in the air and not yet
    // under the carry point.
    Frames(8);
    carrier.Death();
    // Long enough for the flight to have ended too. Had it not been stopped, it would have hung
    // the loot on the dead carrier after all.
    Seconds(1.1f);
    EXPECT_EQ(loot.gameObject().parent(), shelf);
    EXPECT_EQ(loot.transform().position(), (Vec3{0.f, 0.f, 4.f}));
    EXPECT_FALSE(loot.collected);
}

TEST_F(CollectablesTest, DestroyedLootLeavesItsCarriersDeath) {
    CollectableObject& loot = Loot(Vec3{0.f, 0.f, 4.f});
    FlockAgent& carrier = Robber(Vec3{0.f});
    PickUp(carrier, loot);
    engine::Destroy(&loot.gameObject());
    Frame();
    EXPECT_TRUE(carrier.onDeath.empty());
    // A callback left in the list would now be called on loot that has been destroyed.
    carrier.Death();  // nothing left to drop
}

// ---- Key and safe door ----

TEST_F(CollectablesTest, CarriedKeyEntersTheKeyholeAndTheDoorOpensAfterItsClip) {
    SafeDoor& door = Door(Vec3{0.f, 0.f, 10.f});
    SafeDoorKey& key = Key(Vec3{0.f, 0.f, 4.f});
    FlockAgent& carrier = Robber(Vec3{0.f});
    PickUp(carrier, key);
    ASSERT_TRUE(CarriedBy(key, carrier));

    // Walk under the door's volume: the key meets it through its carrier's body.
    Place(carrier, Vec3{0.f, 0.f, 9.5f});
    // The key switches its own collider off when it meets the door, so the loop stops on the frame
    // of the touch, or after 10 frames without one.
    int frames = 0;
    while (key.myCollider->enabled() && frames++ < 10) Frame();
    ASSERT_FALSE(key.myCollider->enabled()) << "the door's volume was never met";
    // The times below are measured from here, with two frames of tolerance for the step in which
    // the touch was reported.
    const float touched = engine::Time::time;
    EXPECT_FALSE(key.anim->enabled()) << "the idle animation stops";
    EXPECT_EQ(key.gameObject().parent(), shelf) << "the key leaves its carrier";
    EXPECT_TRUE(carrier.onDeath.empty());

    Seconds(0.55f);
    // Only the model goes into the keyhole. The key's root has left the carrier and stays under
    // the shelf.
    EXPECT_EQ(key.meshTransform->transform().parent(), &door.keyPoint->transform());
    EXPECT_LT(glm::length(key.meshTransform->transform().localPosition()), 1e-4f) << "in the keyhole";
    EXPECT_NEAR(probe->TimeOf("A"), touched + 0.2f, 2 * kDt) << "unlocking starts 0.2 s after the touch";
    EXPECT_EQ(probe->Count("B"), 0);

    Seconds(kClipLength);
    EXPECT_NEAR(probe->TimeOf("B"), touched + 0.2f + kClipLength, 2 * kDt) << "open once the clip has run";
    EXPECT_EQ(engine::Haptics::Recorded().size(), 3u) << "key inside, rotated, unlocked";
    // Switching off the key point hides the model too, since it now hangs below it.
    EXPECT_FALSE(door.keyPoint->activeSelf()) << "the key is hidden once it has turned";
    EXPECT_TRUE(door.pouffFX->isPlaying());

    // The key is used for good: no second sequence, no drop at the carrier's death.
    Place(carrier, Vec3{0.f, 0.f, 4.f});
    // Leaving the volume and coming back makes a new entry, which would start a second sequence if
    // the key still counted as carried.
    Frames(3);
    Place(carrier, Vec3{0.f, 0.f, 9.5f});
    Frames(3);
    carrier.Death();
    // Longer than the one second a drop takes, so a drop would have finished and cleared the
    // collected flag by the last check.
    Seconds(1.2f);
    EXPECT_EQ(probe->Count("A"), 1);
    EXPECT_EQ(probe->Count("B"), 1);
    EXPECT_TRUE(key.collected);
}

TEST_F(CollectablesTest, LyingKeyTouchingTheDoorDoesNothing) {
    // A door that moves (a body) over the lying key: the volumes meet, the key is not carried.
    SafeDoor& door = Door(Vec3{0.f, 0.f, 10.f}, true);
    SafeDoorKey& key = Key(Vec3{0.f, 0.f, 4.f});
    // The door's volume now covers z from 3 to 5, with the key in its middle.
    door.transform().SetPosition(Vec3{0.f, 0.f, 4.f});
    Seconds(0.5f);
    EXPECT_TRUE(key.myCollider->enabled());
    EXPECT_FALSE(key.collected);
    EXPECT_FALSE(door.unlocking);
    EXPECT_EQ(probe->Count("A"), 0);
}

TEST_F(CollectablesTest, KeyDroppedOnTheWayCanBeBroughtByAnotherRobber) {
    Door(Vec3{0.f, 0.f, 12.f});
    SafeDoorKey& key = Key(Vec3{0.f, 0.f, 4.f});
    FlockAgent& first = Robber(Vec3{0.f});
    FlockAgent& second = Robber(Vec3{-3.f, 0.f, 0.f});
    PickUp(first, key);
    first.Death();
    Seconds(1.1f);
    ASSERT_FALSE(key.collected);
    PickUp(second, key);
    Place(second, Vec3{0.f, 0.f, 11.5f});
    // Rounded up this is 20 frames. The 0.2 s delay needs 13 of them, which leaves 7 for the touch
    // to be noticed.
    Seconds(0.3f);
    EXPECT_EQ(probe->Count("A"), 1);
}

TEST_F(CollectablesTest, UnlockRunsOnExactFramesAndASecondUnlockChangesNothing) {
    // Frames of 1/64 s: both waits last while the count is below their length, so unlocking
    // starts on frame 16 for a delay of 0.25 s and the door opens 128 frames (2 s) later.
    SafeDoor& door = Door(Vec3{0.f});
    door.UnlockDoor(0.25f);
    // Called while the first delay is still running. A second sequence would raise the counts of A
    // and B to 2.
    door.UnlockDoor(0.25f);
    Frames(15);
    EXPECT_EQ(probe->Count("A"), 0);
    Frame();
    EXPECT_EQ(probe->Count("A"), 1) << "unlocking starts once 0.25 s have passed";
    Frames(127);
    EXPECT_EQ(probe->Count("B"), 0);
    Frame();
    EXPECT_EQ(probe->Count("B"), 1) << "open on the frame the clip's length is reached";
    // 148 frames, enough for another whole sequence of 16 + 128 frames, so even one that had been
    // queued behind the first would show up.
    Seconds(kClipLength + 0.3f);
    EXPECT_EQ(probe->Count("A"), 1);
    EXPECT_EQ(probe->Count("B"), 1);

    // With no delay, unlocking starts within the call.
    SafeDoor& other = Door(Vec3{20.f, 0.f, 0.f});
    other.UnlockDoor(0.f);
    // Both doors report to the same probe, so the counts go on from the first door's 1.
    EXPECT_EQ(probe->Count("A"), 2);
    Frames(127);
    EXPECT_EQ(probe->Count("B"), 1);
    Frame();
    EXPECT_EQ(probe->Count("B"), 2);
}

}  // namespace
