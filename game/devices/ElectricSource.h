#pragma once
// A switch: a trigger volume on the floor that counts the robbers standing in it. When the
// count rises to countNeeded it raises onActivated (wired to ADD_POWER of the devices it
// feeds); when it falls from countNeeded it raises onDeactivated (REMOVE_POWER). It lays its
// cable to the devices it feeds and scrolls arrows along it, bright and fast while live.
//
// Hidden from its creation until the level's Init: until then it counts nobody.
#include <string>
#include <vector>
#include "engine/core/Math.h"
#include "engine/core/SceneEvent.h"
#include "engine/tween/TweenManager.h"
#include "game/levels/LD_Module.h"

namespace engine {
class LineRenderer;
}

namespace game {

// The two end colours of a line.
struct LineColors {
    engine::Color start;
    engine::Color end;
};

class ElectricSource : public LD_Module {
public:
    // Authored.
    std::vector<engine::Ref<engine::LineRenderer>>
        electricCurrents;                                     // the cable lines; all get the same points
    engine::Ref<engine::LineRenderer> currentArrowsRenderer;  // the line whose texture shows the arrows
    std::string agentTag = "Robber";                          // tag of a robber's body
    int countNeeded = 1;                                      // robbers needed to activate, >= 1
    engine::SceneEvent onActivated;                           // its targets are the powered devices
    engine::SceneEvent onDeactivated;
    bool showElectricCable = true;
    engine::Color currentArrowsColor_ON{1.f, 0.85f, 0.1f, 1.f};
    engine::Color currentArrowsColor_OFF{0.35f, 0.35f, 0.4f, 1.f};
    float currentArrowSpeed_ON = -2.f;  // texture offsets per second (negative: from the switch on)
    float currentArrowSpeed_OFF = -0.25f;

    // Run time.
    LineColors currentArrowsColors_ON;
    LineColors currentArrowsColors_OFF;
    engine::Vec4 currentCurrentSpeedVector{1.f, 1.f, 0.f, 0.f};  // "_MainTex_ST": scale xy, offset zw
    float currentCurrentArrowsSpeed = 0.f;
    engine::Tween currentArrowsColorTween;
    engine::Tween currentArrowsSpeedTween;
    int agentsAboveCount = 0;  // robbers' bodies inside the volume

    static constexpr float kArrowsTweenTime = 0.5f;  // seconds of the colour and speed change

    void Init(LevelRoot& level) override;
    void Awake() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

protected:
    virtual void OnActivated();
    virtual void OnDeactivated();

private:
    // Two legs per fed device, along world x then world z, as offsets from the switch.
    void LayCable();
    void TweenArrows(const LineColors& colors, float speed);
};

}  // namespace game
