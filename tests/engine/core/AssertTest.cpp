// The invariant check: it stops the program naming the broken condition where checks are on,
// and costs nothing (the condition is not even evaluated) where they are off.
#include <gtest/gtest.h>
#include "engine/core/Assert.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"

namespace {

using engine::Object;
using engine::Ref;

struct Thing : Object {
    int value = 3;
};

// Runs a frame from inside a frame.
struct NestedStepper : engine::Component {
    void Update() override { scene()->Step(1.f / 64.f); }
};

#if LL_ASSERTS_ACTIVE
TEST(AssertDeathTest, BrokenInvariantStopsNamingConditionAndMessage) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const int steps = 2;
    EXPECT_DEATH(LL_ASSERT(steps == 1, "crowd step entered twice"),
                 "assertion failed: crowd step entered twice \\(steps == 1\\)");
}

TEST(AssertDeathTest, DereferencingAMissingHandleStops) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Ref<Thing> gone;
    {
        Thing t;
        gone = Ref<Thing>(t);
        EXPECT_EQ(gone->value, 3);
    }
    EXPECT_DEATH((void)gone->value, "dereferenced a missing handle");
    EXPECT_DEATH((void)(*gone).value, "dereferenced a missing handle");
}

TEST(AssertDeathTest, SceneStepEnteredFromInsideAStepStops) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            engine::Scene scene;
            scene.CreateGameObject("Nested").AddComponent<NestedStepper>();
            scene.Step(1.f / 64.f);
        },
        "scene step entered from inside a step");
}
#else
TEST(AssertTest, ConditionIsNotEvaluatedWhenChecksAreOff) {
    int evaluated = 0;
    LL_ASSERT(++evaluated == 0, "never evaluated");
    EXPECT_EQ(evaluated, 0);
}
#endif

TEST(AssertTest, HoldingInvariantPassesAndHandleStillReadsMissing) {
    LL_ASSERT(1 + 1 == 2, "arithmetic");
    Ref<Thing> gone;
    {
        Thing t;
        gone = Ref<Thing>(t);
    }
    // Testing a handle is always allowed; only dereferencing a missing one is a fault.
    EXPECT_FALSE(gone);
    EXPECT_EQ(gone.get(), nullptr);
}

}  // namespace
