/*
 * Keeps the log and hook table that test components share, and builds and steps the scene they
 * live in. Recorder callbacks append to the log, then run the hook stored under the same text.
 * Both tables outlive a single test, so SetUp and TearDown empty them around each one. Tests build
 * objects with Make or Proto, advance with Frame, then read the log back through Only or Matching.
 */
#include "SceneFixture.h"

#include "engine/core/Registry.h"

namespace coretest {

std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

void Record(const std::string& line) {
    Log().push_back(line);
}

std::map<std::string, std::function<void(Recorder&)>>& Hooks() {
    static std::map<std::string, std::function<void(Recorder&)>> hooks;
    return hooks;
}

std::vector<std::string> Only(const std::string& event) {
    std::vector<std::string> out;
    // The dot is part of the match, so "Enable" does not pick up "a.OnEnable". The size check
    // below keeps the unsigned subtraction from wrapping on short lines.
    const std::string suffix = "." + event;
    for (auto& l : Log())
        if (l.size() >= suffix.size() && l.compare(l.size() - suffix.size(), suffix.size(), suffix) == 0)
            out.push_back(l);
    return out;
}

std::vector<std::string> Matching(const std::string& part) {
    std::vector<std::string> out;
    for (auto& l : Log())
        if (l.find(part) != std::string::npos) out.push_back(l);
    return out;
}

void SceneTest::SetUp() {
    Time::fixedDeltaTime = 1.f;  // no fixed steps unless a test asks for them
    Log().clear();
    Hooks().clear();
    scene = std::make_unique<Scene>();
}

void SceneTest::TearDown() {
    // Hooks may capture locals of the test body, which are gone by now.
    Hooks().clear();
    scene.reset();
    // Cleared last, so whatever destroying the scene logs is dropped too.
    Log().clear();
}

GameObject& SceneTest::Make(const std::string& label, GameObject* parent) {
    GameObject& go = scene->CreateGameObject(label, parent);
    // Labelled before it joins the scene, so Awake and OnEnable log under the label.
    auto r = std::make_unique<Recorder>();
    r->label = label;
    go.AddComponentObject(std::move(r));
    return go;
}

std::unique_ptr<GameObject> SceneTest::Proto(const std::string& name, std::vector<std::string> labels) {
    auto go = std::make_unique<GameObject>(name);
    for (auto& l : labels) go->AddComponent<Recorder>()->label = l;
    return go;
}

GameObject& SceneTest::AddChild(GameObject& proto, std::unique_ptr<GameObject> child) {
    // Taken before the move, which leaves `child` empty.
    GameObject* raw = child.get();
    proto.AddChildForClone(std::move(child));
    return *raw;
}

void SceneTest::Frame(float dt) {
    // Logged before Step, so the frame's callbacks follow their heading.
    Record("frame " + std::to_string(scene->frameCount() + 1));
    scene->Step(dt);
}

void SceneTest::Frames(int n, float dt) {
    for (int i = 0; i < n; ++i) Frame(dt);
}

LL_REGISTER_TYPE(Recorder, "Recorder") {
    t.Base<Component>();
    t.Field("label", &Recorder::label);
    t.Op("Ping", &Recorder::Ping);
    t.Op("PingWith", &Recorder::PingWith);
}

LL_REGISTER_TYPE(Linker, "Linker") {
    t.Base<Component>();
    t.Field("target", &Linker::target);
    t.Field("peer", &Linker::peer);
    t.Field("self", &Linker::self);
    t.Field("list", &Linker::list);
    t.Field("onPing", &Linker::onPing);
}

}  // namespace coretest
