/*
 * Gives each camera test a new scene with the clock, random seed and screen size reset, plus
 * helpers to place objects, advance frames and compare vectors.
 */
#pragma once
// A headless scene for the camera components, stepped with a frame time exact in binary.
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/render/GraphicsContext.h"

namespace camera_test {

using engine::GameObject;
using engine::Vec3;

// Whole numbers of these steps add up without rounding, so tests can count frames exactly: 0.5 s
// is 32 steps.
inline constexpr float kDt = 1.f / 64.f;

// An eps of 0 demands equal components.
inline void ExpectNear(const Vec3& a, const Vec3& b, float eps, const std::string& what = "") {
    EXPECT_NEAR(a.x, b.x, eps) << what;
    EXPECT_NEAR(a.y, b.y, eps) << what;
    EXPECT_NEAR(a.z, b.z, eps) << what;
}

class CameraTest : public ::testing::Test {
protected:
    // An override must call this before using `scene`, which is null until then.
    void SetUp() override {
        engine::Time::Reset();
        engine::Random::InitState(3);
        // The portrait size sets the aspect, 1080 / 1920 = 0.5625, that frustum expectations rely
        // on.
        engine::GraphicsContext::Set(false, false, 1080, 1920, 1.f);
        scene = std::make_unique<engine::Scene>();
    }
    void TearDown() override { scene.reset(); }

    GameObject& Object(const std::string& name, const Vec3& position = Vec3{0.f},
                       GameObject* parent = nullptr) {
        GameObject& g = scene->CreateGameObject(name, parent);
        // Set in world space after parenting, so a child given its parent's position starts at
        // local zero.
        g.transform().SetPosition(position);
        return g;
    }
    void Step(int frames = 1, float dt = kDt) {
        for (int i = 0; i < frames; ++i) scene->Step(dt);
    }

    std::unique_ptr<engine::Scene> scene;
};

}  // namespace camera_test
