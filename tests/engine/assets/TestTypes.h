#pragma once
// Small component, record and data asset types registered only for the loader's tests.
#include <string>
#include <vector>
#include "engine/core/Component.h"
#include "engine/core/DataAsset.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneEvent.h"
#include "engine/core/Template.h"

namespace assettest {

using namespace engine;

class TestSettings : public DataAsset {
public:
    int count = 1;      // 0..10
    float speed = 2.f;  // >= 0
    std::string title;
    TestSettings* fallback = nullptr;
    int enabledCalls = 0;
    void OnEnable() override { ++enabledCalls; }
};

// Another asset type, for references of the wrong type.
class OtherSettings : public DataAsset {};

enum class GadgetMode { Idle, Armed };

struct Spawn {
    Vec3 point{0.f};
    int count = 1;  // >= 1
};

class Gadget : public Component {
public:
    int power = 1;  // 0..5
    float delay = 0.5f;
    bool armed = false;
    GadgetMode mode = GadgetMode::Idle;
    Vec3 offset{0.f};
    Ref<GameObject> target;
    Ref<Gadget> peer;
    std::vector<Ref<GameObject>> points;
    std::vector<Spawn> spawns;
    SceneEvent onFire;
    TestSettings* settings = nullptr;
    TemplateRef prefab;
    // Run-time state.
    int fired = 0;
    int charge = 0;
    bool awake = false;
    std::string pathInAwake;
    bool foundInAwake = false;

    void Awake() override {
        awake = true;
        pathInAwake = gameObject().path();
        foundInAwake = scene()->Find(pathInAwake) == &gameObject();
    }
    void Fire() { ++fired; }
    void Charge(int amount) { charge += amount; }
};

// Another component type, for references of the wrong type.
class Gizmo : public Component {};

}  // namespace assettest
