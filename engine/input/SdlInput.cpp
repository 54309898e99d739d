// The SDL side of input: events collected between two latches, then turned into one frame.
#include <SDL.h>
#include <algorithm>
#include "engine/input/Input.h"
#include "engine/input/InputState.h"

namespace engine {

using namespace input_detail;

namespace {

// Letters and digits map by offset, so Key must keep A to Z and Alpha0 to Alpha9 contiguous and in
// order: SDLK_c is SDLK_a + 2 and gives Key::A + 2. Keys without a case give Key::None, which
// HandleSdlEvent drops.
Key KeyFromSdl(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::Alpha0) + (k - SDLK_0));
    switch (k) {
        case SDLK_ESCAPE:
            return Key::Escape;
        case SDLK_RETURN:
            return Key::Return;
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_BACKSPACE:
            return Key::Backspace;
        case SDLK_TAB:
            return Key::Tab;
        case SDLK_LEFT:
            return Key::LeftArrow;
        case SDLK_RIGHT:
            return Key::RightArrow;
        case SDLK_UP:
            return Key::UpArrow;
        case SDLK_DOWN:
            return Key::DownArrow;
        case SDLK_LSHIFT:
            return Key::LeftShift;
        case SDLK_LCTRL:
            return Key::LeftControl;
        case SDLK_LALT:
            return Key::LeftAlt;
        case SDLK_F1:
            return Key::F1;
        case SDLK_F2:
            return Key::F2;
        case SDLK_F3:
            return Key::F3;
        case SDLK_F4:
            return Key::F4;
        default:
            return Key::None;
    }
}

// The smallest id not in the list: with 0 and 2 taken it returns 1. Lifted fingers still in the
// list count as taken, so an id is not reused before its end has been handed out.
int FreeFingerId(const std::vector<LiveFinger>& fingers) {
    for (int id = 0;; ++id)
        if (std::none_of(fingers.begin(), fingers.end(),
                         [id](const LiveFinger& f) { return f.fingerId == id; }))
            return id;
}

// Lifted entries are skipped, so an SDL id that touches down again before its lift was latched
// gets an entry of its own. The pointer goes into the vector and must not be kept across a
// push_back or an erase.
LiveFinger* FindLive(int64_t sdlId) {
    for (auto& f : S().fingers)
        if (f.sdlId == sdlId && !f.lifted) return &f;
    return nullptr;
}

void FingerDown(int64_t sdlId, Vec2 pos) {
    State& s = S();
    if (FindLive(sdlId)) return;
    LiveFinger f;
    f.sdlId = sdlId;
    f.fingerId = FreeFingerId(s.fingers);
    f.position = f.lastReported = pos;
    s.fingers.push_back(f);
}

// Moves of an unknown id are dropped; that is how a mouse moving with no left button held produces
// no touch.
void FingerMove(int64_t sdlId, Vec2 pos) {
    if (LiveFinger* f = FindLive(sdlId)) f->position = pos;
}

// Only marks the finger. The entry must stay until CollectSdlFrame has reported its last phase and
// erases it.
void FingerUp(int64_t sdlId, Vec2 pos, bool canceled) {
    if (LiveFinger* f = FindLive(sdlId)) {
        f->position = pos;
        f->lifted = true;
        f->canceled = canceled;
    }
}

// SDL counts window points from the top left, y down; the result is in pixels with y up. With 2
// pixels per point and a screen 1920 high, (100, 200) becomes (200, 1520).
Vec2 MouseToPixels(int x, int y) {
    const State& s = S();
    return {static_cast<float>(x) * s.pixelsPerPoint, s.screen.y - static_cast<float>(y) * s.pixelsPerPoint};
}

// SDL gives touches as fractions of the window, y down. On a 1080 x 1920 screen (0.25, 0.25)
// becomes (270, 1440).
Vec2 FingerToPixels(float nx, float ny) {
    const State& s = S();
    return {nx * s.screen.x, (1.f - ny) * s.screen.y};
}

// Everything let go at once (the window lost focus: nothing must stay stuck down).
void ReleaseEverything() {
    State& s = S();
    for (auto& f : s.fingers)
        if (!f.lifted) {
            // Fingers already lifted are left alone, so a tap that ended normally is still
            // reported as Ended, not Canceled.
            f.lifted = true;
            f.canceled = true;
        }
    for (auto& b : s.mouseButtons) b.Release();
    for (auto& k : s.keys) k.Release();
}

}  // namespace

// Reports one phase per finger and call, and uses up what it reports. A tap that starts and ends
// between two calls gives Began on the first call and Ended on the second, and only then is the
// finger erased.
InputFrame input_detail::CollectSdlFrame() {
    State& s = S();
    InputFrame f;
    for (auto& lf : s.fingers) {
        Touch t;
        t.fingerId = lf.fingerId;
        t.position = lf.position;
        if (!lf.reported) {
            t.phase = TouchPhase::Began;
            lf.reported = true;
            // A finger lifted before its Began was seen keeps its lift for the next frame.
        } else if (lf.lifted) {
            t.phase = lf.canceled ? TouchPhase::Canceled : TouchPhase::Ended;
            t.deltaPosition = lf.position - lf.lastReported;
        } else {
            t.deltaPosition = lf.position - lf.lastReported;
            t.phase = t.deltaPosition == Vec2{0.f} ? TouchPhase::Stationary : TouchPhase::Moved;
        }
        // Deltas are measured from the last reported position, so several moves between two calls
        // add up to one delta.
        lf.lastReported = lf.position;
        f.touches.push_back(t);
    }
    // Being lifted is not enough to be erased: a finger that has just reported Began still owes
    // its Ended or Canceled. Ids are unique within the list, so the match by fingerId finds the
    // finger's own touch.
    std::erase_if(s.fingers, [&](const LiveFinger& lf) {
        return lf.lifted && std::any_of(f.touches.begin(), f.touches.end(), [&](const Touch& t) {
                   return t.fingerId == lf.fingerId && !IsDown(t.phase);
               });
    });
    f.mousePosition = s.hover;
    for (int b = 1; b < 3; ++b) {
        bool down = false, up = false;
        s.mouseButtons[b].Latch(down, up);
        // One bit per button: right is 1 << 1 = 2, middle is 1 << 2 = 4.
        const auto bit = static_cast<uint8_t>(1u << b);
        if (down) f.mouseDown |= bit;
        if (up) f.mouseUp |= bit;
        // Read after Latch, so the frame of a press has both down and held set, and the frame of a
        // release has up set and held clear.
        if (s.mouseButtons[b].held) f.mouseHeld |= bit;
    }
    for (int k = 1; k < kKeyCount; ++k) {
        bool down = false, up = false;
        // Latch runs for keys without new events too, because a queue may still hold changes from
        // earlier frames.
        s.keys[static_cast<size_t>(k)].Latch(down, up);
        const Key key = static_cast<Key>(k);
        if (down) f.keysDown.push_back(key);
        if (up) f.keysUp.push_back(key);
        if (s.keys[static_cast<size_t>(k)].held) f.keysHeld.push_back(key);
    }
    f.scroll = s.scroll;
    // Wheel steps add up between calls; without the reset the same scroll would be reported again.
    s.scroll = 0.f;
    return f;
}

// ---- Sources ----
void Input::ConfigureSdlHints() {
    // Stops SDL from making mouse events out of touches and touches out of the mouse; otherwise
    // one contact could arrive as two fingers.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
}

void Input::HandleSdlEvent(const SDL_Event& e) {
    State& s = S();
    if (e.type == SDL_WINDOWEVENT) {
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) {
            // The event's own size, with a scale of 1, serves when the window can't be found.
            int pw = e.window.data1, ph = e.window.data2;
            float ppp = 1.f;
            if (SDL_Window* w = SDL_GetWindowFromID(e.window.windowID)) {
                int ww = 0, wh = 0;
                SDL_GetWindowSize(w, &ww, &wh);
                SDL_GetWindowSizeInPixels(w, &pw, &ph);
                // A window 800 points wide with 1600 pixels gives 2. A zero width keeps the scale
                // at 1 and avoids the division.
                if (ww > 0) ppp = static_cast<float>(pw) / static_cast<float>(ww);
            }
            SetScreenSize(pw, ph, ppp);
        } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && !s.scriptedOnly) {
            ReleaseEverything();
        }
        return;
    }
    // Scripted input shuts out the real devices; resizes were handled above because the screen
    // size still matters.
    if (s.scriptedOnly) return;
    switch (e.type) {
        case SDL_MOUSEMOTION:
            // Mouse events that SDL derives from a touch carry this id; the touch itself arrives
            // as a finger event.
            if (e.motion.which == SDL_TOUCH_MOUSEID) return;
            s.hover = MouseToPixels(e.motion.x, e.motion.y);
            FingerMove(kMouseFinger, s.hover);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) return;
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            s.hover = MouseToPixels(e.button.x, e.button.y);
            if (e.button.button == SDL_BUTTON_LEFT) {
                if (down)
                    FingerDown(kMouseFinger, s.hover);
                else
                    FingerUp(kMouseFinger, s.hover, false);
            } else {
                // Other buttons have no slot and map to -1, which the next check ignores.
                const int b = e.button.button == SDL_BUTTON_RIGHT    ? 1
                              : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                                     : -1;
                if (b > 0) down ? s.mouseButtons[b].Press() : s.mouseButtons[b].Release();
            }
            break;
        }
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) return;
            const float dy = e.wheel.preciseY;
            // Flipped wheels report the opposite sign; negating gives one direction for both
            // settings.
            s.scroll += e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -dy : dy;
            break;
        }
        case SDL_FINGERDOWN:
            FingerDown(static_cast<int64_t>(e.tfinger.fingerId), FingerToPixels(e.tfinger.x, e.tfinger.y));
            break;
        case SDL_FINGERMOTION:
            FingerMove(static_cast<int64_t>(e.tfinger.fingerId), FingerToPixels(e.tfinger.x, e.tfinger.y));
            break;
        case SDL_FINGERUP:
            FingerUp(static_cast<int64_t>(e.tfinger.fingerId), FingerToPixels(e.tfinger.x, e.tfinger.y),
                     false);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (e.key.repeat) return;
            const Key k = KeyFromSdl(e.key.keysym.sym);
            if (k == Key::None) return;
            auto& b = s.keys[static_cast<size_t>(k)];
            e.type == SDL_KEYDOWN ? b.Press() : b.Release();
            break;
        }
        default:
            break;
    }
}

}  // namespace engine
