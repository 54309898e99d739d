/*
 * Checks that Instance() creates its component on demand, reuses a live one wherever it was placed
 * and makes a new one after destruction, and that the vector helpers replace a single coordinate.
 */
#include "game/databank/Singleton.h"

#include <gtest/gtest.h>
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "game/databank/VectorExtensions.h"

namespace {

class Mixer : public game::Singleton<Mixer> {};
LL_REGISTER_TYPE(Mixer, "SingletonTestMixer") {
    t.Base<engine::Component>();
}

TEST(Singleton, CreatesExactlyOneObjectNamedAfterTheType) {
    engine::Scene scene;
    Mixer* first = Mixer::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Mixer::Instance(), first);
    ASSERT_EQ(scene.roots().size(), 1u);
    // The object takes the registered type name, not the C++ name Mixer.
    EXPECT_EQ(scene.roots()[0]->name(), "SingletonTestMixer");
    EXPECT_EQ(scene.FindObjectsOfType<Mixer>().size(), 1u);
}

TEST(Singleton, FindsTheLiveOneAndReplacesADestroyedOne) {
    engine::Scene scene;
    auto& placed = scene.CreateGameObject("Placed");
    Mixer* mine = placed.AddComponent<Mixer>();
    EXPECT_EQ(Mixer::Instance(), mine);
    scene.Destroy(&placed);
    scene.Step(1.f / 60.f);
    Mixer* fresh = Mixer::Instance();
    ASSERT_NE(fresh, nullptr);
    // Compared by name and not by address, since a new component could be allocated where the
    // destroyed one was.
    EXPECT_NE(fresh->gameObject().name(), "Placed");
    EXPECT_EQ(scene.roots().size(), 1u);
}

TEST(VectorExtensions, ReplaceOneCoordinate) {
    const engine::Vec3 v{1, 2, 3};
    EXPECT_EQ(game::VectorExtensions::OverrideY(v, 0), engine::Vec3(1, 0, 3));
    EXPECT_EQ(game::VectorExtensions::OverrideX(v, -4), engine::Vec3(-4, 2, 3));
}

}  // namespace
