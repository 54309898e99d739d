/*
 * Turns one SDL event into at most one pause or resume of the scene, and acts only when that would
 * change AppLifecycle's paused state.
 */
#include "engine/render/AppEvents.h"

#include <SDL2/SDL.h>
#include "engine/platform/AppLifecycle.h"

namespace engine {

bool HandleAppEvent(const SDL_Event& e, Scene& scene, bool followFocus) {
    bool pause = false, resume = false;
    switch (e.type) {
        case SDL_APP_WILLENTERBACKGROUND:
            pause = true;
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            resume = true;
            break;
        case SDL_WINDOWEVENT:
            if (!followFocus) break;
            pause =
                e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_MINIMIZED;
            resume =
                e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || e.window.event == SDL_WINDOWEVENT_RESTORED;
            break;
        default:
            break;
    }
    // A window that loses focus and is then minimized sends two pausing events: the first pauses
    // and returns true, the second finds the game paused and returns false.
    if (pause && !AppLifecycle::paused()) {
        AppLifecycle::Pause(scene);
        return true;
    }
    if (resume && AppLifecycle::paused()) {
        AppLifecycle::Resume(scene);
        return true;
    }
    return false;
}

}  // namespace engine
