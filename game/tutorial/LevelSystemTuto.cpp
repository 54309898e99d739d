#include "game/tutorial/LevelSystemTuto.h"

#include "engine/assets/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/render/Material.h"
#include "engine/ui/Image.h"
#include "game/crowd/CrowdRuntimeReference.h"
#include "game/crowd/FlockAgent.h"
#include "game/devices/SafeDoorKey.h"
#include "game/levels/LevelData.h"
#include "game/levels/LevelManager.h"
#include "game/tutorial/GestureTutoAnimSystem.h"
#include "game/tutorial/TutorialManager.h"

namespace game {

using engine::Input;

namespace {

// The checks of the pointer run after the frame's per-frame steps, so a lasso or a path that
// the drawing control confirmed at this release is already in the selection when they look.
bool Pressed() {
    return Input::GetMouseButtonDown(0);
}
bool Released() {
    return Input::GetMouseButtonUp(0);
}

// The pointer in screen fractions, (x / width, y / height, 0).
engine::Vec3 PointerFraction() {
    const engine::Vec2 screen = Input::screenSize();
    const engine::Vec2 p = Input::mousePosition();
    return {screen.x > 0.f ? p.x / screen.x : 0.f, screen.y > 0.f ? p.y / screen.y : 0.f, 0.f};
}

}  // namespace

// ---- Init ----

void LevelSystemTuto::Init(LevelManager& manager) {
    levelManager = engine::Ref<LevelManager>(&manager);
    if (tutorialStep == TutorialStep::ControlsAndKey) {
        ReportMissingEnding();
        // The key waits for the key step: no delayed spawn here.
        for (const auto& m : modules)
            if (LD_Module* device = m.get(); device && !dynamic_cast<SafeDoorKey*>(device))
                device->Init(*this);
        StartCoroutine(ControlTutorial());
    }
    onLevelInitialized.Invoke();
    SetOverlayQueue(kOverlayQueue);
}

GestureTutoAnimSystem* LevelSystemTuto::Coach() const {
    if (GestureTutoAnimSystem* coach = gesturesAnim.get()) return coach;
    const TutorialManager* manager = TutorialManager::Instance();
    return manager ? manager->gesturesAnim.get() : nullptr;
}

const FlockAgent* LevelSystemTuto::FirstSelected() const {
    if (!crowdRuntimeReference || crowdRuntimeReference->selectedAgents.empty()) return nullptr;
    const FlockAgent* first = crowdRuntimeReference->selectedAgents.front().get();
    return first && first->alive && first->selected ? first : nullptr;
}

void LevelSystemTuto::Block(bool block) const {
    if (GestureTutoAnimSystem* coach = Coach()) coach->SetBlocking(block);
}

void LevelSystemTuto::SetOverlayQueue(int queue) const {
    const GestureTutoAnimSystem* coach = Coach();
    engine::Image* plane = coach ? coach->darkPlane.get() : nullptr;
    if (plane && plane->material) plane->material->renderQueue = queue;
}

void LevelSystemTuto::SinkBlockWalls() {
    engine::Scene* s = scene();
    if (!s) return;
    for (const auto& ref : blockWalls) {
        engine::GameObject* wall = ref.get();
        if (!wall) continue;
        engine::Vec3 to = wall->transform().position();
        to.y = -0.5f - wall->transform().localScale().y;
        s->tweens().DOMove(wall->transform(), to, kWallSinkSpeed).SetSpeedBased().SetDelay(kWallSinkDelay);
    }
}

// ---- The routine ----

engine::Routine LevelSystemTuto::ControlTutorial() {
    // The coach is looked up at every use: nothing here outlives it unchecked.
    auto coach = [this] { return Coach(); };
    if (!coach()) {
        engine::Log::Error("LevelSystemTuto on \"" + gameObject().path() +
                           "\": no GestureTutoAnimSystem (gesturesAnim, or a TutorialManager's); "
                           "the tutorial shows nothing");
        co_return;
    }

    // Opening.
    Block(true);
    if (engine::GameObject* ground = movingWallsGroundGO.get()) ground->SetActive(false);
    if (auto* c = coach()) {
        c->FadeIn();
        c->StopDrivingAnim();
        c->PlaySelectionAnim();
    }
    co_await engine::WaitSeconds{0.5f};
    Block(false);

    // Selection step.
    while (NothingSelected()) {
        co_await engine::WaitUntil{Pressed};
        if (auto* c = coach()) c->FadeOut();
        co_await engine::WaitUntil{Released};
        if (NothingSelected())
            if (auto* c = coach()) {
                c->PlaySelectionAnim();
                c->FadeIn();
            }
        co_await engine::NextFrame{};
    }

    // Between the steps.
    Block(true);
    if (auto* c = coach()) c->StopSelectionAnim();
    co_await engine::WaitSeconds{0.5f};
    drivingDistance = 0.f;
    drivingStartPos = engine::Vec3{0.f};

    // Driving step.
    while (true) {
        // A selection lost meanwhile is taught again before the path is.
        if (NothingSelected()) {
            Block(false);
            co_await ReteachSelection();
        }
        const FlockAgent* first = FirstSelected();
        const bool pathDone = first && first->groupIndex != -1 && drivingDistance >= kMinDrivingDistance;
        if (pathDone) {
            Block(true);
            co_await engine::WaitSeconds{2.f};
            break;
        }
        Block(false);
        if (auto* c = coach()) {
            c->FadeIn();
            c->StopSelectionAnim();
            c->PlayDrivingAnim();
        }
        co_await engine::WaitUntil{Pressed};
        drivingStartPos = PointerFraction();
        if (auto* c = coach()) {
            c->StopDrivingAnim();
            c->FadeOut();
        }
        co_await engine::WaitUntil{Released};
        drivingDistance = engine::math::Magnitude(PointerFraction() - drivingStartPos);
        if (NothingSelected()) co_await ReteachSelection();
        Block(true);
        // The path's first robber joins its group at the routine stage of the frame after the
        // release, after this routine's turn in it: the second frame sees it there.
        co_await engine::NextFrame{};
        co_await engine::NextFrame{};
    }

    // Key step.
    SetOverlayQueue(kKeyStepOverlayQueue);
    if (auto* c = coach()) {
        c->Hide();
        c->FadeIn();
        c->KeyTutoStep();
    }
    co_await engine::WaitSeconds{0.5f};
    for (const auto& m : modules)
        if (auto* key = dynamic_cast<SafeDoorKey*>(m.get())) key->Init(*this);
    SinkBlockWalls();
    if (engine::GameObject* ground = movingWallsGroundGO.get()) ground->SetActive(true);
    Block(false);
    co_await engine::WaitUntil{Pressed};
    if (auto* c = coach()) c->FadeOut();
    co_await engine::WaitSeconds{1.f};
    if (auto* c = coach()) c->gameObject().SetActive(false);
}

engine::Routine LevelSystemTuto::ReteachSelection() {
    auto coach = [this] { return Coach(); };
    while (NothingSelected()) {
        if (auto* c = coach()) {
            c->FadeIn();
            c->StopDrivingAnim();
            c->PlaySelectionAnim();
        }
        co_await engine::WaitUntil{Pressed};
        if (auto* c = coach()) c->FadeOut();
        co_await engine::WaitUntil{Released};
        if (NothingSelected())
            if (auto* c = coach()) c->FadeIn();
        co_await engine::NextFrame{};
    }
}

namespace {

// A level played as the tutorial needs the tutorial's root (the catalogue check reports a
// template with no level root at all), and the step its level data names must be the one its
// root runs: with two different steps the routine would drive a coach that is never shown,
// and the input blocking through its overlay would be lost.
void ValidateTutorialRoots(engine::Assets& assets, std::vector<std::string>& problems) {
    for (const LevelData* data : assets.All<LevelData>()) {
        const engine::TemplateRef& t = data->SelectedTemplate();
        if (!data->tutorial || !t.prototype || !t.prototype->GetComponent<LevelRoot>()) continue;
        const auto* root = t.prototype->GetComponent<LevelSystemTuto>();
        if (!root) {
            problems.push_back("@" + data->name() + ": " + data->SelectedTemplateField() +
                               ": the root of template \"" + t.name + "\" is not a LevelSystemTuto");
            continue;
        }
        if (root->tutorialStep != data->tutorialStep) {
            auto name = [](TutorialStep s) { return s == TutorialStep::None ? "None" : "ControlsAndKey"; };
            problems.push_back("@" + data->name() + ": tutorialStep: \"" + name(data->tutorialStep) +
                               "\", but the LevelSystemTuto of template \"" + t.name + "\" runs \"" +
                               name(root->tutorialStep) +
                               "\"; the two must match (the coach is shown by the level data's step)");
        }
    }
}

[[maybe_unused]] const bool kValidatorAdded = [] {
    engine::Assets::AddValidator(&ValidateTutorialRoots);
    return true;
}();

}  // namespace

LL_REGISTER_TYPE(LevelSystemTuto, "LevelSystemTuto") {
    t.Base<LevelSystem>();
    t.Field("tutorialStep", &LevelSystemTuto::tutorialStep,
            "which tutorial this level runs; must match its level data's tutorialStep");
    t.Field("gesturesAnim", &LevelSystemTuto::gesturesAnim,
            "the coach; unset: the one of the scene's TutorialManager");
    t.Field("blockWalls", &LevelSystemTuto::blockWalls,
            "walls that close the way to the key until the key step");
    t.Field("movingWallsGroundGO", &LevelSystemTuto::movingWallsGroundGO,
            "floor piece hidden until the key step");
    t.State("drivingDistance", &LevelSystemTuto::drivingDistance,
            "length of the last drag, screen fractions");
    t.State("drivingStartPos", &LevelSystemTuto::drivingStartPos,
            "where the last drag began, screen fractions");
}

}  // namespace game
