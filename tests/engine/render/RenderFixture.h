#pragma once
// A headless scene with helpers to place cameras and mesh renderers, and a materials factory.
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>
#include "EngineTest.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/GraphicsContext.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"

namespace rendertest {

using namespace engine;

class RenderTest : public EngineTest {
protected:
    void SetUp() override {
        Random::InitState(7);
        // The screen a headless run assumes: the canvas's portrait reference size.
        GraphicsContext::Set(false, false, 1080, 1920, 1.f);
        scene = std::make_unique<Scene>();
    }
    void TearDown() override { scene.reset(); }

    Material& MakeMaterial(const std::string& shader, int queue = 2000, Color color = Color::White()) {
        auto m = std::make_unique<Material>();
        std::string name = "M";
        name += std::to_string(materials.size());
        m->SetName(name);
        m->shader = shader;
        m->renderQueue = queue;
        m->color = color;
        materials.push_back(std::move(m));
        return *materials.back();
    }

    // A camera at `position` looking along `euler` (degrees).
    Camera& MakeCamera(const Vec3& position, const Vec3& euler, bool ortho = false,
                       const std::string& name = "Cam") {
        GameObject& g = scene->CreateGameObject(name);
        g.transform().SetPosition(position);
        g.transform().SetEulerAngles(euler);
        auto* c = g.AddComponent<Camera>();
        c->orthographic = ortho;
        return *c;
    }
    // The usual game view: high above the origin, looking straight down, +z up the screen.
    Camera& TopDownCamera(bool ortho = false) { return MakeCamera({0, 20, 0}, {90, 0, 0}, ortho); }

    MeshRenderer& MakeMesh(const std::string& primitive, const Vec3& position, std::vector<Material*> mats,
                           GameObject* parent = nullptr) {
        GameObject& g = scene->CreateGameObject(primitive, parent);
        g.transform().SetPosition(position);
        g.AddComponent<MeshFilter>()->SetPrimitive(primitive);
        auto* r = g.AddComponent<MeshRenderer>();
        r->materials = std::move(mats);
        return *r;
    }

    Renderer& renderer() { return scene->GetSystem<Renderer>(); }
    DrawList Build(const Camera& cam) {
        DrawList list;
        renderer().BuildDrawList(cam, list);
        return list;
    }

    std::unique_ptr<Scene> scene;
    std::vector<std::unique_ptr<Material>> materials;
};

}  // namespace rendertest
