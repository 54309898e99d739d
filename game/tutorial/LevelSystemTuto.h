#pragma once
// The root of the tutorial level's template. Its Init replaces the plain level's: the devices
// other than the key are initialised at once (the key waits for the key step), and the
// ControlTutorial routine teaches the controls in three steps (surround robbers to select
// them, drag from a selected robber to move them, get the key) while the player plays with the
// real controls. The routine only watches the pointer and the selection, drives the coach
// (GestureTutoAnimSystem) and holds input back, through the coach's overlay, between steps.
#include <vector>
#include "engine/core/Math.h"
#include "game/devices/LevelSystem.h"
#include "game/levels/TutorialStep.h"

namespace game {

class FlockAgent;
class GestureTutoAnimSystem;

class LevelSystemTuto : public LevelSystem {
public:
    // ---- Authored ----
    TutorialStep tutorialStep = TutorialStep::ControlsAndKey;  // which tutorial this level runs
    // The coach. It lives in the main scene, not in the level's file: when unset, the one the
    // scene's TutorialManager shows is used.
    engine::Ref<GestureTutoAnimSystem> gesturesAnim;
    std::vector<engine::Ref<engine::GameObject>> blockWalls;  // close the way to the key until its step
    engine::Ref<engine::GameObject> movingWallsGroundGO;      // floor piece hidden until the key step

    // ---- Run-time state of the routine (screen fractions: pixels over the screen's size) ----
    float drivingDistance = 0.f;
    engine::Vec3 drivingStartPos{0.f};

    // Render queues of the coach's overlay: under the selected robbers (3010) while they are
    // being taught, over everything of the level at the key step.
    static constexpr int kOverlayQueue = 3005;
    static constexpr int kKeyStepOverlayQueue = 3012;
    // A drag must cover this fraction of the screen to count as a path.
    static constexpr float kMinDrivingDistance = 0.1f;
    // The block walls start sinking this long after the key is initialised, at this speed.
    static constexpr float kWallSinkDelay = 1.f;
    static constexpr float kWallSinkSpeed = 1.f;

    void Init(LevelManager& levelManager) override;

    // The coach the routine drives (null when the scene has none).
    GestureTutoAnimSystem* Coach() const;

private:
    engine::Routine ControlTutorial();
    // Step 10: the press began a lasso that selected nothing; teach the selection again until
    // something is selected.
    engine::Routine ReteachSelection();
    // The first selected robber, when there is one still in play (never a stale one).
    const FlockAgent* FirstSelected() const;
    bool NothingSelected() const { return FirstSelected() == nullptr; }
    void Block(bool block) const;
    void SetOverlayQueue(int queue) const;
    void SinkBlockWalls();
};

}  // namespace game
