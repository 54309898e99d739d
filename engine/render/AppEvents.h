#pragma once
// SDL's app life-cycle events turned into the game's pause and resume (AppLifecycle): going
// to the background (phones) or losing the focus (desktop windows) pauses; coming back resumes.
// Focus changes can be left out (replays and screenshots keep their fixed frame times).
union SDL_Event;

namespace engine {

class Scene;

// True when the event paused or resumed the game.
bool HandleAppEvent(const SDL_Event& e, Scene& scene, bool followFocus);

}  // namespace engine
