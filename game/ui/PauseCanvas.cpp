/*
 * Opens and closes the pause panel and freezes game time while it is open. PAUSE stores the
 * running time scale and sets it to 0; resume, restart and home go through Leave, which puts the
 * stored scale back before closing. open_ guards both directions, so a repeated press changes
 * nothing.
 */
#include "game/ui/PauseCanvas.h"

#include "engine/core/Registry.h"
#include "engine/core/Time.h"

namespace game {

bool PauseCanvas::Blocked() const {
    for (const auto& c : blockers)
        if (c && c->enabled()) return true;
    return false;
}

void PauseCanvas::PAUSE() {
    // Pausing twice would store the frozen 0 as the scale to return to, and time would stay
    // stopped after the panel closes.
    if (open_ || Blocked()) return;
    open_ = true;
    savedTimeScale_ = engine::Time::timeScale;
    engine::Time::timeScale = 0.f;
    Open();
}

bool PauseCanvas::Leave() {
    if (!open_) return false;
    open_ = false;
    engine::Time::timeScale = savedTimeScale_;
    Close();
    return true;
}

void PauseCanvas::RESUME() {
    Leave();
}

void PauseCanvas::RESTART() {
    // On a closed panel Leave returns false and no event is raised.
    if (Leave()) onRestart.Invoke();
}

void PauseCanvas::HOME() {
    if (Leave()) onHome.Invoke();
}

void PauseCanvas::SETTINGS() {
    if (open_) onSettings.Invoke();
}

void PauseCanvas::TOGGLE() {
    if (open_)
        RESUME();
    else
        PAUSE();
}

void PauseCanvas::OnDestroy() {
    // A scene torn down mid-pause must not leave the next one frozen.
    if (open_) engine::Time::timeScale = savedTimeScale_;
}

LL_REGISTER_TYPE(PauseCanvas, "PauseCanvas") {
    t.Base<UIBehaviourBase>();
    t.Field("onRestart", &PauseCanvas::onRestart, "raised by RESTART once time runs again");
    t.Field("onHome", &PauseCanvas::onHome, "raised by HOME once time runs again");
    t.Field("onSettings", &PauseCanvas::onSettings, "raised by SETTINGS; the panel stays open");
    t.Field("blockers", &PauseCanvas::blockers, "canvases that, while shown, keep the panel from opening");
    t.Op("PAUSE", &PauseCanvas::PAUSE);
    t.Op("RESUME", &PauseCanvas::RESUME);
    t.Op("RESTART", &PauseCanvas::RESTART);
    t.Op("HOME", &PauseCanvas::HOME);
    t.Op("SETTINGS", &PauseCanvas::SETTINGS);
    t.Op("TOGGLE", &PauseCanvas::TOGGLE);
}

}  // namespace game
