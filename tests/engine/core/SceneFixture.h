#pragma once
// A headless scene for frame-by-frame tests, with components and a scene system that write
// every callback they receive into one shared log ("label.Event").
#include <gtest/gtest.h>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include "EngineTest.h"
#include "engine/core/Component.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneEvent.h"
#include "engine/core/Time.h"

namespace coretest {

using namespace engine;

// Frame times exact in binary, so thresholds compare exactly.
inline constexpr float kDt = 1.f / 64.f;

std::vector<std::string>& Log();
void Record(const std::string& line);
// Extra behaviour by "label.Event", run right after the event is logged. Lives in a table
// rather than in the component so that copies made by Instantiate share it.
std::map<std::string, std::function<void(class Recorder&)>>& Hooks();
// The log lines that end with "." + event, in order.
std::vector<std::string> Only(const std::string& event);
// The log lines that contain `part`.
std::vector<std::string> Matching(const std::string& part);

// Logs every callback as "label.Event".
class Recorder : public Component {
public:
    std::string label = "?";

    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void OnApplicationPause(bool paused) override { Note(paused ? "Pause" : "Resume"); }
    void Ping() { Note("Ping"); }
    void PingWith(int v) { Note("Ping" + std::to_string(v)); }

    void Note(const std::string& event) {
        Record(label + "." + event);
        auto it = Hooks().find(label + "." + event);
        if (it == Hooks().end()) return;
        const auto hook = it->second;  // a hook may remove itself
        hook(*this);
    }
};

// A component holding references of every kind, to check how copies remap them.
class Linker : public Component {
public:
    Ref<GameObject> target;
    Ref<Recorder> peer;
    Ref<GameObject> self;
    std::vector<Ref<GameObject>> list;
    SceneEvent onPing;
};

// Logs each stage of the frame it takes part in.
class RecordingSystem : public SceneSystem {
public:
    explicit RecordingSystem(Scene&) {}
    void OnInput(Scene&) override { Record("sys.Input"); }
    void OnFixedStep(Scene&) override { Record("sys.FixedStep"); }
    void OnAnimate(Scene&) override { Record("sys.Animate"); }
    void OnRender(Scene&) override { Record("sys.Render"); }
    void OnOverlay(Scene&) override { Record("sys.Overlay"); }
    void OnComponentDestroyed(Component& c) override {
        if (auto* r = dynamic_cast<Recorder*>(&c)) Record("sys.Destroyed:" + r->label);
    }
};

class SceneTest : public EngineTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A scene object with one Recorder labelled `label`.
    GameObject& Make(const std::string& label, GameObject* parent = nullptr);
    // A template prototype (outside any scene) with Recorders labelled as given.
    static std::unique_ptr<GameObject> Proto(const std::string& name, std::vector<std::string> labels);
    static GameObject& AddChild(GameObject& proto, std::unique_ptr<GameObject> child);

    // One frame of kDt (or dt) seconds; the log gets "frame N" first.
    void Frame(float dt = kDt);
    void Frames(int n, float dt = kDt);

    std::unique_ptr<Scene> scene;
};

}  // namespace coretest
