#pragma once
// The pause panel of a room: resume, restart, settings and home. While it shows, game time
// stands still (time scale 0), so its clips are instant. The pause button and the desktop's
// Esc open it; nothing opens it while one of its `blockers` shows (the menu, the ending).
#include <vector>
#include "engine/core/SceneEvent.h"
#include "engine/ui/Canvas.h"
#include "game/ui/UIBehaviourBase.h"

namespace game {

class PauseCanvas : public UIBehaviourBase {
public:
    engine::SceneEvent onRestart;   // after time runs again
    engine::SceneEvent onHome;      // after time runs again
    engine::SceneEvent onSettings;  // the panel stays open under the settings
    std::vector<engine::Ref<engine::Canvas>> blockers;

    // Bound to the pause button and the buttons of the panel.
    void PAUSE();
    void RESUME();
    void RESTART();
    void HOME();
    void SETTINGS();
    // Esc: pauses, or resumes when paused.
    void TOGGLE();
    bool isOpen() const { return open_; }

    void OnDestroy() override;

private:
    bool Blocked() const;
    // Closes the panel and gives time back; false when the panel was not open.
    bool Leave();

    bool open_ = false;
    float savedTimeScale_ = 1.f;
};

}  // namespace game
