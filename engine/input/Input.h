#pragma once
// The player's input as the game reads it: one pointer (the first touch; the mouse stands in
// for it), the full touch list, keys, and named axes and buttons.
//
// Every frame the InputSystem latches one InputFrame: either the next scripted frame (tests,
// replays, solution scripts) or the frame built from the SDL events received since the last
// latch. Both go through Apply(), so the game cannot tell them apart.
//
// Positions are in drawable pixels with the origin at the bottom left of the screen.
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>
#include <nlohmann/json.hpp>
#include "engine/core/Math.h"

union SDL_Event;

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = -1;  // small id, reused once the finger is lifted (0 for the first finger)
    TouchPhase phase = TouchPhase::Began;
    Vec2 position{0.f};       // pixels, origin bottom left
    Vec2 deltaPosition{0.f};  // movement since the previous frame (0 on Began)
    bool operator==(const Touch&) const = default;
};

// The keys the game and its debug tools use.
// clang-format off
enum class Key {
    None,
    Escape, Return, Space, Backspace, Tab,
    LeftArrow, RightArrow, UpArrow, DownArrow,
    LeftShift, LeftControl, LeftAlt,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    F1, F2, F3, F4,
    Count
};
// clang-format on
const char* KeyName(Key k);
// Key::None for unknown names.
Key KeyFromName(std::string_view name);

// One frame of input, complete: what a replay file stores per frame.
struct InputFrame {
    // Fingers on the screen, in the order they went down. The mouse's left button appears
    // here as a finger. A finger is listed once more with phase Ended after it lifts.
    std::vector<Touch> touches;
    Vec2 mousePosition{0.f};  // hover position of the mouse (used while no finger is down)
    // Mouse buttons 1 (right) and 2 (middle), one bit each (bit 1, bit 2). Button 0 is the
    // pointer, i.e. the first touch.
    uint8_t mouseDown = 0, mouseHeld = 0, mouseUp = 0;
    std::vector<Key> keysDown, keysHeld, keysUp;
    float scroll = 0.f;  // wheel notches this frame, positive away from the user

    bool operator==(const InputFrame&) const = default;
    nlohmann::json ToJson() const;
    // Reads a frame written by ToJson; false (with `error` set) on malformed data.
    static bool FromJson(const nlohmann::json& j, InputFrame& out, std::string& error);
};

class Input {
public:
    // ---- The pointer: the first touch (or the mouse's left button) ----
    // Button 0 is the pointer; 1 is the right and 2 the middle mouse button.
    static bool GetMouseButtonDown(int button);  // pressed this frame
    static bool GetMouseButton(int button);      // held (also on the frame it was pressed)
    static bool GetMouseButtonUp(int button);    // released this frame
    // The first touch's position while a finger is down, the mouse's hover position otherwise.
    static Vec2 mousePosition();
    // Wheel notches this frame (y), positive away from the user.
    static Vec2 mouseScrollDelta();

    // ---- Touches ----
    static int touchCount();
    // The i-th touch in the order the fingers went down; a touch with fingerId -1 when out of range.
    static const Touch& GetTouch(int i);
    static const std::vector<Touch>& touches();
    // Null when that finger is not in this frame's list.
    static const Touch* FindTouch(int fingerId);
    // Off by default: only the first finger is reported, others are ignored until lifted.
    static bool multiTouchEnabled;

    // ---- Keys ----
    static bool GetKeyDown(Key k);
    static bool GetKey(Key k);
    static bool GetKeyUp(Key k);

    // ---- Named axes and buttons ----
    // "Horizontal", "Vertical" (arrows and WASD, smoothed like a stick), "Mouse X", "Mouse Y"
    // (pointer movement), "Mouse ScrollWheel" (0.1 per notch). Unknown names log once and read 0.
    static float GetAxis(std::string_view name);
    // Without smoothing: -1, 0 or 1 for the key axes.
    static float GetAxisRaw(std::string_view name);
    // "Fire1" (pointer or Left Ctrl), "Fire2" (right button or Left Alt), "Fire3" (middle button
    // or Left Shift), "Jump" (Space), "Submit" (Return), "Cancel" (Escape).
    static bool GetButton(std::string_view name);
    static bool GetButtonDown(std::string_view name);
    static bool GetButtonUp(std::string_view name);

    // ---- Sources ----
    // SDL hints for touch input; call before SDL_Init (no doubled mouse events from touches).
    static void ConfigureSdlHints();
    // The drawable size in pixels and pixels per window point (high-DPI). The window calls it
    // when created; window size events keep it current afterwards.
    static void SetScreenSize(int pixelWidth, int pixelHeight, float pixelsPerPoint = 1.f);
    static Vec2 screenSize();
    // The window loop calls this for every SDL event; events are collected until the next latch.
    static void HandleSdlEvent(const SDL_Event& e);

    // Scripted input: frames applied in order, one per latch, ahead of anything from SDL.
    static void PushScriptedFrame(InputFrame frame);
    // Convenience for scripts: the next frame of a single finger at `position`, pressed while
    // `down` is true (phases and deltas follow from the frames queued or applied before it).
    static void PushPointer(Vec2 position, bool down);
    static size_t scriptedFramesQueued();
    // While on, SDL pointer, key and wheel events are ignored, and a frame with nothing new
    // (held things stay held) is latched when the script has no frame queued (replays).
    static void SetScriptedOnly(bool on);
    static bool scriptedOnly();

    // Latches the next frame (the InputSystem calls this at the start of every frame).
    static void BeginFrame(float unscaledDelta);
    // Makes `frame` the current state, exactly as the latch does.
    static void Apply(const InputFrame& frame, float unscaledDelta = 0.f);
    // The frame latched last (what --record writes).
    static const InputFrame& currentFrame();

    // Forgets every state, queued frame and collected event (tests, new sessions).
    static void Reset();
};

}  // namespace engine
