#pragma once
// The input layer's process-wide state, shared by its three parts: the queries and the latch
// (Input.cpp), the replay frame format (InputFrame.cpp) and the SDL events (SdlInput.cpp).
// Private to engine/input.
#include <array>
#include <deque>
#include <set>
#include <string>
#include <vector>
#include "engine/input/Input.h"

namespace engine::input_detail {

inline constexpr int kKeyCount = static_cast<int>(Key::Count);
inline constexpr int64_t kMouseFinger = INT64_MIN;  // the SDL id under which the mouse acts as a finger
inline constexpr size_t kMaxQueuedTransitions = 16;

// Names of the touch phases in replay files, in TouchPhase order.
extern const char* const kPhaseNames[5];

// A button or key fed by SDL: presses and releases are queued and handed out at most one
// change per frame, so a press and release between two frames still shows one held frame.
struct QueuedButton {
    std::deque<bool> transitions;  // true = press
    bool held = false;             // as last latched
    bool live = false;             // as SDL reports it now

    void Press() {
        if (live) return;
        live = true;
        if (transitions.size() < kMaxQueuedTransitions) transitions.push_back(true);
    }
    void Release() {
        if (!live) return;
        live = false;
        if (transitions.size() < kMaxQueuedTransitions) transitions.push_back(false);
    }
    // down/up of this frame; `held` is updated.
    void Latch(bool& down, bool& up) {
        down = up = false;
        while (!transitions.empty()) {
            const bool press = transitions.front();
            transitions.pop_front();
            if (press == held) continue;  // redundant
            held = press;
            (press ? down : up) = true;
            break;
        }
    }
};

// A finger (or the mouse's left button) as collected from SDL between two latches.
struct LiveFinger {
    int64_t sdlId = 0;
    int fingerId = 0;
    Vec2 position{0.f};
    Vec2 lastReported{0.f};
    bool reported = false;  // Began has been latched
    bool lifted = false;
    bool canceled = false;
};

struct State {
    // Current (latched) state
    InputFrame raw;      // as latched (recorded by --record)
    InputFrame current;  // after the multi-touch filter
    Vec2 previousPointer{0.f};
    Vec2 pointerDelta{0.f};
    float horizontal = 0.f, vertical = 0.f;  // smoothed key axes
    std::array<bool, kKeyCount> keyDown{}, keyHeld{}, keyUp{};
    int primaryFinger = -1;
    std::set<int> ignoredFingers;

    // Scripted frames
    std::deque<InputFrame> scripted;
    bool scriptedOnly = false;

    // Collected from SDL
    std::vector<LiveFinger> fingers;
    QueuedButton mouseButtons[3];  // [0] unused: the left button is a finger
    std::array<QueuedButton, kKeyCount> keys;
    Vec2 hover{0.f};
    float scroll = 0.f;

    // Screen
    Vec2 screen{1080.f, 1920.f};
    float pixelsPerPoint = 1.f;

    std::set<std::string, std::less<>> reportedUnknownNames;
};

State& S();

inline bool IsDown(TouchPhase p) {
    return p == TouchPhase::Began || p == TouchPhase::Moved || p == TouchPhase::Stationary;
}

// The frame made of what SDL reported since the last latch (SdlInput.cpp).
InputFrame CollectSdlFrame();

}  // namespace engine::input_detail
