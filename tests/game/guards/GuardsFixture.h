#pragma once
// A headless scene with physics, walls, bare robbers and the crowd's shared lists.
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include "EngineTest.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/crowd/CrowdRuntimeReference.h"
#include "game/crowd/FlockAgent.h"

namespace guards_test {

using engine::GameObject;
using engine::Vec3;

// Frame times exact in binary, so thresholds compare exactly.
inline constexpr float kDt = 1.f / 64.f;

inline int WallsLayer() {
    return engine::Layers::NameToLayer("Walls");
}
inline engine::LayerMask WallsMask() {
    return engine::LayerMask::Of(WallsLayer());
}

class GuardsTest : public EngineTest {
protected:
    void SetUp() override {
        engine::Random::InitState(7);
        engine::Log::StartRecording();
        engine::Log::ClearRecorded();
        scene = std::make_unique<engine::Scene>();
    }
    void TearDown() override { scene.reset(); }

    // A static box: centre and full size in world units.
    GameObject& Wall(const Vec3& center, const Vec3& size, int layer = WallsLayer(),
                     const std::string& name = "Wall") {
        GameObject& go = scene->CreateGameObject(name);
        go.SetLayer(layer);
        go.transform().SetPosition(center);
        go.AddComponent<engine::BoxCollider>()->size = size;
        return go;
    }

    // A robber with no body or looks: enough to be seen, caught and counted.
    game::FlockAgent& Robber(const Vec3& position) {
        GameObject& go = scene->CreateGameObject("Robber" + std::to_string(crowd.agents.size()));
        go.SetLayer(engine::Layers::NameToLayer("Robbers"));
        go.transform().SetPosition(position);
        auto* agent = go.AddComponent<game::FlockAgent>();
        agent->crowdRuntimeReference = &crowd;
        crowd.agents.emplace_back(agent);
        crowd.aliveAgents.emplace_back(agent);
        return *agent;
    }

    void Frame(float dt = kDt) { scene->Step(dt); }
    void Frames(int n, float dt = kDt) {
        for (int i = 0; i < n; ++i) Frame(dt);
    }

    game::CrowdRuntimeReference crowd;
    std::unique_ptr<engine::Scene> scene;
};

}  // namespace guards_test
