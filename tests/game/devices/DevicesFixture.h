#pragma once
// A headless scene with physics and bare robbers (a body, a collider, a carry point and the
// robber component; no looks), a probe that records the scene events it receives, and helpers
// to build devices as prototypes and copy them in, as a level template would be.
#include <gtest/gtest.h>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "EngineTest.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Haptics.h"
#include "game/crowd/CrowdRuntimeReference.h"
#include "game/crowd/FlockAgent.h"

namespace devices_test {

using engine::GameObject;
using engine::Vec3;

// Frame time exact in binary, so timing thresholds compare exactly.
inline constexpr float kDt = 1.f / 64.f;
inline constexpr const char* kRobberTag = "Robber";

// Records the operations scene events call on it, with the game time of each call.
class Probe : public engine::Component {
public:
    struct Call {
        std::string name;
        float time;
    };
    std::vector<Call> calls;

    void A() { Record("A"); }
    void B() { Record("B"); }
    int Count(const std::string& name) const {
        int n = 0;
        for (const auto& c : calls) n += c.name == name ? 1 : 0;
        return n;
    }
    float TimeOf(const std::string& name) const {
        for (const auto& c : calls)
            if (c.name == name) return c.time;
        return -1.f;
    }

private:
    void Record(const std::string& name) { calls.push_back({name, engine::Time::time}); }
};

class DevicesTest : public EngineTest {
protected:
    void SetUp() override {
        engine::Random::InitState(3);
        engine::Log::SetQuiet(true);
        engine::Log::StartRecording();
        engine::Log::ClearRecorded();
        scene = std::make_unique<engine::Scene>();
        probe = scene->CreateGameObject("Probe").AddComponent<Probe>();
    }
    void TearDown() override { scene.reset(); }

    // A robber standing at `position`: planar body, capsule, carry point 1.9 up.
    game::FlockAgent& Robber(const Vec3& position) {
        auto proto = std::make_unique<GameObject>("Robber" + std::to_string(crowd->agents.size()));
        proto->SetTag(kRobberTag);
        proto->SetLayer(engine::Layers::NameToLayer("Robbers"));
        auto* rb = proto->AddComponent<engine::Rigidbody>();
        rb->planar = true;
        rb->useGravity = false;
        rb->drag = 2.f;
        auto* capsule = proto->AddComponent<engine::CapsuleCollider>();
        capsule->radius = 0.3f;
        capsule->height = 1.4f;
        capsule->center = Vec3{0.f, 0.7f, 0.f};
        auto* agent = proto->AddComponent<game::FlockAgent>();
        agent->crowdRuntimeReference = crowd;
        auto carry = std::make_unique<GameObject>("CarryPoint");
        carry->transform().SetLocalPosition(Vec3{0.f, 1.9f, 0.f});
        agent->collectablePoint = engine::Ref<GameObject>(carry.get());
        proto->AddChildForClone(std::move(carry));
        GameObject* go = scene->Instantiate(*proto, position, engine::Quat{1.f, 0.f, 0.f, 0.f});
        auto* live = go->GetComponent<game::FlockAgent>();
        crowd->agents.emplace_back(live);
        crowd->aliveAgents.emplace_back(live);
        return *live;
    }

    // Moves a robber at once (a teleport, reported to triggers at the next step).
    static void Place(game::FlockAgent& robber, const Vec3& position) {
        robber.body()->SetPosition(position);
        robber.body()->SetVelocity(Vec3{0.f});
    }

    // A scene event calling `op` of the probe.
    engine::SceneEvent ProbeEvent(const std::string& op) {
        engine::SceneEvent e;
        e.AddCall(*probe, op);
        return e;
    }

    void Frame() { scene->Step(kDt); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    // Frames until `seconds` of game time have passed (rounded up to whole frames).
    void Seconds(float seconds) { Frames(static_cast<int>(std::ceil(seconds / kDt - 1e-4f))); }

    std::unique_ptr<engine::Scene> scene;
    game::CrowdRuntimeReference ownCrowd;
    // The lists robbers join: the fixture's own, or a loaded asset's.
    game::CrowdRuntimeReference* crowd = &ownCrowd;
    Probe* probe = nullptr;
};

}  // namespace devices_test
