/*
 * Gives each physics test a fresh scene, helpers that build bodies and colliders in it, and a
 * record of trigger events. A test makes its objects, runs the simulation with Step and reads what
 * happened with Take. Listeners hung on objects by Log write into the fixture's one list, so
 * entries stand in the order the callbacks came.
 */
#pragma once
// A headless scene with helpers to build bodies, colliders and trigger logs.
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>
#include "EngineTest.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace physics_test {

using namespace engine;

// Writes "receiver+other" on enter and "receiver-other" on exit (object names).
class TriggerLog : public Component {
public:
    // Not owned; the callbacks write through it, so it has to be set before the first event, as
    // PhysicsFixture::Log does.
    std::vector<std::string>* log = nullptr;
    void OnTriggerEnter(Collider& other) override {
        log->push_back(gameObject().name() + "+" + other.gameObject().name());
    }
    void OnTriggerExit(Collider& other) override {
        log->push_back(gameObject().name() + "-" + other.gameObject().name());
    }
};

class PhysicsFixture : public EngineTest {
protected:
    void SetUp() override {
        // Gravity is global and a test may have changed it, so it is put back before each scene.
        Physics::gravity = Vec3{0.f, -9.81f, 0.f};
        scene = std::make_unique<Scene>();
    }
    void TearDown() override { scene.reset(); }

    // Frames of one physics step each.
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) scene->Step(0.02f);
    }
    PhysicsWorld& world() { return scene->GetSystem<PhysicsWorld>(); }

    GameObject& Make(const std::string& name, const Vec3& pos, GameObject* parent = nullptr) {
        GameObject& g = scene->CreateGameObject(name, parent);
        g.transform().SetPosition(pos);
        return g;
    }
    BoxCollider& Box(GameObject& g, const Vec3& size = Vec3{1.f}, bool trigger = false) {
        auto* c = g.AddComponent<BoxCollider>();
        c->size = size;
        c->isTrigger = trigger;
        return *c;
    }
    Rigidbody& Body(GameObject& g, bool kinematic = false, bool gravity = false) {
        auto* rb = g.AddComponent<Rigidbody>();
        rb->isKinematic = kinematic;
        rb->useGravity = gravity;
        return *rb;
    }
    TriggerLog& Log(GameObject& g) {
        auto* l = g.AddComponent<TriggerLog>();
        l->log = &log;
        return *l;
    }
    // The events logged since the last call.
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        // Swapping with an empty list also clears the log, so the next call starts from nothing.
        out.swap(log);
        return out;
    }

    std::unique_ptr<Scene> scene;
    std::vector<std::string> log;
};

}  // namespace physics_test
