#pragma once
// A headless scene for the rendering components, stepped with a frame time exact in binary,
// and the game's own shader assets loaded from the source tree.
#include <gtest/gtest.h>
#include <filesystem>
#include <memory>
#include <string>
#include "EngineTest.h"
#include "engine/assets/Assets.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/render/GraphicsContext.h"

namespace rendering_test {

using engine::GameObject;
using engine::Vec3;
using engine::Vec4;

inline constexpr float kDt = 1.f / 64.f;

class RenderingTest : public EngineTest {
protected:
    void SetUp() override {
        engine::GraphicsContext::Set(false, false, 1080, 1920, 1.f);
        scene = std::make_unique<engine::Scene>();
    }
    void TearDown() override { scene.reset(); }

    // The game's shipped shader assets, read from the source tree.
    void LoadShippedShaders() {
        engine::Assets& assets = engine::Assets::Get();
        assets.SetRoot(std::string(LL_SOURCE_DIR) + "/assets");
        for (const auto& e : std::filesystem::directory_iterator(assets.root() + "/data/shaders")) {
            std::vector<std::string> problems;
            const engine::json j = engine::ReadJsonFile(e.path().string(), problems);
            ASSERT_TRUE(problems.empty()) << problems.front();
            ASSERT_TRUE(assets.AddAssetJson(j, e.path().string()));
        }
        ASSERT_TRUE(assets.problems().empty()) << assets.problems().front();
    }
    GameObject& Object(const std::string& name, const Vec3& position = Vec3{0.f},
                       GameObject* parent = nullptr) {
        GameObject& g = scene->CreateGameObject(name, parent);
        g.transform().SetPosition(position);
        return g;
    }
    void Step(int frames = 1, float dt = kDt) {
        for (int i = 0; i < frames; ++i) scene->Step(dt);
    }

    std::unique_ptr<engine::Scene> scene;
};

}  // namespace rendering_test
