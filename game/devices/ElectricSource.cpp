/*
 * Turns a count of robbers into power and shows it on a cable. The trigger handlers change
 * agentsAboveCount and call OnActivated or OnDeactivated just at the threshold; these invoke the
 * wired event, then have TweenArrows fade colour and speed. Update turns the tweened speed into a
 * texture offset. Awake must come before Init, as it sets the off state that the first fade starts
 * from; Init lays the cable to the targets wired into onActivated.
 */
#include "game/devices/ElectricSource.h"

#include <memory>
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/render/LineRenderer.h"
#include "game/devices/TwoStatesModuleBase.h"

namespace game {
namespace {

using engine::Color;
using engine::Vec3;

const std::string kArrowsProperty = "_MainTex_ST";

// Exact at both ends, so a finished tween leaves exactly the colour asked for.
Color LerpUnclamped(const Color& a, const Color& b, float p) {
    return Color::FromVec(a.vec() * (1.f - p) + b.vec() * p);
}

// The powered device a call of a switch's event reaches, if it reaches one.
TwoStatesModuleBase* PoweredTarget(const engine::SceneEventCall& call) {
    // A call may be wired to the device component or to the object holding it; other targets yield
    // null and get no cable.
    engine::Object* target = call.object.get();
    if (auto* device = dynamic_cast<TwoStatesModuleBase*>(target)) return device;
    if (auto* go = dynamic_cast<engine::GameObject*>(target)) return go->GetComponent<TwoStatesModuleBase>();
    return nullptr;
}

}  // namespace

// ---- Creation and Init ----

void ElectricSource::Awake() {
    // Hidden before the early return, so that a switch without a cable also waits for Init.
    gameObject().SetActive(false);
    if (!showElectricCable) {
        for (const auto& line : electricCurrents)
            if (line) line->gameObject().SetActive(false);
        return;
    }
    currentArrowsColors_ON = {currentArrowsColor_ON, currentArrowsColor_ON};
    currentArrowsColors_OFF = {currentArrowsColor_OFF, currentArrowsColor_OFF};
    currentCurrentArrowsSpeed = currentArrowSpeed_OFF;
    if (currentArrowsRenderer) {
        // SetVector in Update writes all four numbers, so the material's own scale is read here
        // first to be carried along.
        if (engine::Material* m = currentArrowsRenderer->material())
            currentCurrentSpeedVector = m->GetVector(kArrowsProperty, currentCurrentSpeedVector);
        currentArrowsRenderer->startColor = currentArrowsColor_OFF;
        currentArrowsRenderer->endColor = currentArrowsColor_OFF;
    }
}

void ElectricSource::Init(LevelRoot&) {
    gameObject().SetActive(true);
    LayCable();
}

// Builds the legs as offsets from the switch: from (2, 0, 1) to a device at (5, 0, 4) the points
// are (0, 0, 0), (3, 0, 0) and (3, 0, 3). The points after the first get height -s.y, which is
// world height 0.
void ElectricSource::LayCable() {
    const Vec3 s = transform().position();
    std::vector<Vec3> points{Vec3{0.f}};
    for (const engine::SceneEventCall& call : onActivated.calls) {
        const TwoStatesModuleBase* device = PoweredTarget(call);
        if (!device) continue;
        const Vec3 t = device->transform().position();
        // A leg of zero length is skipped, so a device straight along z adds its end alone.
        if (t.x != s.x) points.push_back(Vec3{t.x, 0.f, s.z} - s);  // the corner
        if (t.z != s.z) points.push_back(Vec3{t.x, 0.f, t.z} - s);  // the end
        for (const auto& line : electricCurrents)
            if (line) line->SetPositions(points);
    }
}

// ---- Arrows ----

void ElectricSource::Update() {
    // A hidden cable has nothing to scroll.
    if (!showElectricCable || !currentArrowsRenderer) return;
    // The offset accumulates instead of being computed from the clock, so a change of speed does
    // not make the arrows jump. At -2 and a 0.02 s frame it moves by -0.04.
    currentCurrentSpeedVector.z += engine::Time::deltaTime * currentCurrentArrowsSpeed;
    if (engine::Material* m = currentArrowsRenderer->material())
        m->SetVector(kArrowsProperty, currentCurrentSpeedVector);
}

void ElectricSource::TweenArrows(const LineColors& colors, float speed) {
    engine::TweenManager& tweens = scene()->tweens();
    // Killed first, or an unfinished fade would go on writing the same colours against the new
    // one.
    currentArrowsColorTween.Kill();
    if (engine::LineRenderer* line = currentArrowsRenderer.get()) {
        engine::Ref<engine::LineRenderer> ref(line);
        // Shared by both callbacks: the first stores the colours shown when it runs, the second
        // blends from them. A reversal in mid-fade thus starts from the current colour.
        auto from = std::make_shared<LineColors>();
        currentArrowsColorTween = tweens.Create(
            line, kArrowsTweenTime,
            [ref, from, colors] {
                *from = {ref->startColor, ref->endColor};
                return glm::length(colors.start.vec() - from->start.vec()) +
                       glm::length(colors.end.vec() - from->end.vec());
            },
            [ref, from, colors](float p, int) {
                ref->startColor = LerpUnclamped(from->start, colors.start, p);
                ref->endColor = LerpUnclamped(from->end, colors.end, p);
            });
    }
    currentArrowsSpeedTween.Kill();
    currentArrowsSpeedTween = tweens.FloatTo(
        this, [this] { return currentCurrentArrowsSpeed; },
        [this](float v) { currentCurrentArrowsSpeed = v; }, speed, kArrowsTweenTime);
}

// ---- Occupancy ----

void ElectricSource::OnTriggerEnter(engine::Collider& other) {
    if (!other.gameObject().CompareTag(agentTag)) return;
    ++agentsAboveCount;
    // Equality, not >=, fires once per crossing: with countNeeded 2 the second robber activates
    // and the third changes nothing.
    if (agentsAboveCount == countNeeded) OnActivated();
}

void ElectricSource::OnTriggerExit(engine::Collider& other) {
    if (!other.gameObject().CompareTag(agentTag)) return;
    // Compares the count before the exit: with countNeeded 2, going from 3 to 2 keeps the power on
    // and going from 2 to 1 cuts it.
    const int before = agentsAboveCount--;
    if (before == countNeeded) OnDeactivated();
}

void ElectricSource::OnActivated() {
    onActivated.Invoke();
    TweenArrows(currentArrowsColors_ON, currentArrowSpeed_ON);
}

// Calls only what onDeactivated itself lists; a device wired into onActivated alone gets no call
// here.
void ElectricSource::OnDeactivated() {
    onDeactivated.Invoke();
    TweenArrows(currentArrowsColors_OFF, currentArrowSpeed_OFF);
}

LL_REGISTER_TYPE(LineColors, "LineColors") {
    t.Field("start", &LineColors::start, "colour at the first point");
    t.Field("end", &LineColors::end, "colour at the last point");
}

LL_REGISTER_TYPE(ElectricSource, "ElectricSource") {
    t.Base<LD_Module>();
    t.Field("electricCurrents", &ElectricSource::electricCurrents,
            "the cable lines; all receive the same points");
    t.Field("currentArrowsRenderer", &ElectricSource::currentArrowsRenderer,
            "the cable line whose material scrolls the arrows (\"_MainTex_ST\")");
    t.Field("agentTag", &ElectricSource::agentTag, "tag of a robber's body; other bodies are not counted");
    // At 0 the equality tests could not match: the count is at least 1 after an entry and before
    // the matching exit.
    t.Field("countNeeded", &ElectricSource::countNeeded, "robbers that must stand in the volume to activate")
        .Min(1);
    t.Field("onActivated", &ElectricSource::onActivated,
            "raised on activation: ADD_POWER of each fed device (each gets a cable)");
    t.Field("onDeactivated", &ElectricSource::onDeactivated,
            "raised on deactivation: REMOVE_POWER of the same devices");
    t.Field("showElectricCable", &ElectricSource::showElectricCable, "show the cable and its arrows");
    t.Field("currentArrowsColor_ON", &ElectricSource::currentArrowsColor_ON, "arrow colour while live");
    t.Field("currentArrowsColor_OFF", &ElectricSource::currentArrowsColor_OFF, "arrow colour while not live");
    t.Field("currentArrowSpeed_ON", &ElectricSource::currentArrowSpeed_ON,
            "arrow scroll while live, texture offsets per second (negative runs from the switch)");
    t.Field("currentArrowSpeed_OFF", &ElectricSource::currentArrowSpeed_OFF, "arrow scroll while not live");
    t.State("currentArrowsColors_ON", &ElectricSource::currentArrowsColors_ON);
    t.State("currentArrowsColors_OFF", &ElectricSource::currentArrowsColors_OFF);
    t.State("currentCurrentSpeedVector", &ElectricSource::currentCurrentSpeedVector,
            "the arrow material's texture scale and offset");
    t.State("currentCurrentArrowsSpeed", &ElectricSource::currentCurrentArrowsSpeed);
    t.State("agentsAboveCount", &ElectricSource::agentsAboveCount, "robbers' bodies inside the volume");
}

}  // namespace game
