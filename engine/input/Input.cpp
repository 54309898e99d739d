/*
 * Turns one InputFrame per latch into the state that the static readers answer from until the next
 * latch. BeginFrame picks the frame from the script queue, from the last frame held on, or from
 * SDL, and hands it to Apply. Apply keeps it untouched in raw and filtered in current, then fills
 * the key tables, the pointer movement and the smoothed axes. Queued pointer frames and held-on
 * frames build on raw, so they still see fingers that the multi-touch filter hides from the game.
 */
#include "engine/input/Input.h"
#include "engine/core/ProcessState.h"

#include <algorithm>
#include "engine/core/Log.h"
#include "engine/input/InputState.h"

namespace engine {

bool Input::multiTouchEnabled = false;

namespace input_detail {
State& S() {
    static State s;
    return s;
}
}  // namespace input_detail

using namespace input_detail;

namespace {

const Touch kNoTouch{};

// The frame that follows `prev` when nothing new happens: held things stay held.
InputFrame ContinueFrame(const InputFrame& prev) {
    // Starts empty, so press and release edges and the scroll last one frame only. Lifted touches
    // are dropped here, and a key goes on only if the previous frame listed it in keysHeld;
    // keysDown alone is not enough.
    InputFrame f;
    for (const Touch& t : prev.touches)
        if (IsDown(t.phase)) {
            Touch c = t;
            c.phase = TouchPhase::Stationary;
            c.deltaPosition = Vec2{0.f};
            f.touches.push_back(c);
        }
    f.mousePosition = prev.mousePosition;
    f.mouseHeld = prev.mouseHeld;
    f.keysHeld = prev.keysHeld;
    return f;
}

// Only the first finger while multi-touch is off; later fingers are ignored until lifted.
std::vector<Touch> FilterTouches(const std::vector<Touch>& touches) {
    State& s = S();
    // A finger missing from the list is gone and its id may be reused, so it must be forgotten or
    // the next finger with that id would be ignored too.
    std::erase_if(s.ignoredFingers, [&](int id) {
        return std::none_of(touches.begin(), touches.end(),
                            [id](const Touch& t) { return t.fingerId == id; });
    });
    if (Input::multiTouchEnabled) {
        s.primaryFinger = -1;
        s.ignoredFingers.clear();
        return touches;
    }
    std::vector<Touch> out;
    for (const Touch& t : touches) {
        if (s.ignoredFingers.count(t.fingerId)) continue;
        // With fingers 0 and 1 down, 0 becomes primary and 1 is ignored. When 0 lifts, the primary
        // is cleared at the end of the call, but 1 stays ignored until it leaves the list, so the
        // pointer never jumps to a finger already resting on the screen.
        if (s.primaryFinger < 0) s.primaryFinger = t.fingerId;
        if (t.fingerId == s.primaryFinger)
            out.push_back(t);
        else if (IsDown(t.phase))
            s.ignoredFingers.insert(t.fingerId);
    }
    if (out.empty() || !IsDown(out.front().phase)) s.primaryFinger = -1;
    return out;
}

float SmoothAxis(float value, float target, float dt) {
    constexpr float kSensitivity = 3.f, kGravity = 3.f;
    if (target != 0.f) {
        // With dt 0.1 a step is 0.3. From 0.8 towards -1 the value drops to 0 first and reaches
        // -0.3 in the same call, where a plain step would give 0.5.
        if (value != 0.f && (value > 0.f) != (target > 0.f)) value = 0.f;  // snap when reversing
        return math::MoveTowards(value, target, kSensitivity * dt);
    }
    return math::MoveTowards(value, 0.f, kGravity * dt);
}

float KeyAxis(Key negA, Key negB, Key posA, Key posB) {
    const State& s = S();
    auto held = [&](Key k) { return s.keyHeld[static_cast<size_t>(k)]; };
    // Opposite keys held together cancel out to 0.
    return (held(posA) || held(posB) ? 1.f : 0.f) - (held(negA) || held(negB) ? 1.f : 0.f);
}

bool ReportUnknown(std::string_view kind, std::string_view name) {
    State& s = S();
    const std::string key = std::string(kind) + ":" + std::string(name);
    // The insert succeeds once per kind and name, which keeps a lookup made every frame from
    // flooding the log. Reset empties the set, so the name is reported again afterwards.
    if (s.reportedUnknownNames.insert(key).second)
        Log::Error("Input: unknown " + std::string(kind) + " \"" + std::string(name) + "\"");
    return false;
}

// Guards every index into the key tables; Key::None is 0 and counts as not valid.
bool ValidKey(Key k) {
    return static_cast<int>(k) > 0 && static_cast<int>(k) < kKeyCount;
}

}  // namespace

// ---- Reading ----
bool Input::GetMouseButtonDown(int button) {
    const InputFrame& f = S().current;
    if (button == 0) return !f.touches.empty() && f.touches.front().phase == TouchPhase::Began;
    // The range test comes before the shift. A mouseDown of 4 has bit 2 set, so button 2 reads
    // true and button 1 false.
    return button > 0 && button < 3 && (f.mouseDown >> button) & 1u;
}

bool Input::GetMouseButton(int button) {
    const InputFrame& f = S().current;
    if (button == 0) return !f.touches.empty() && IsDown(f.touches.front().phase);
    return button > 0 && button < 3 && (f.mouseHeld >> button) & 1u;
}

bool Input::GetMouseButtonUp(int button) {
    const InputFrame& f = S().current;
    // Relies on a lifted finger being listed once more with its end phase; an empty list reads
    // false.
    if (button == 0) return !f.touches.empty() && !IsDown(f.touches.front().phase);
    return button > 0 && button < 3 && (f.mouseUp >> button) & 1u;
}

Vec2 Input::mousePosition() {
    const InputFrame& f = S().current;
    return f.touches.empty() ? f.mousePosition : f.touches.front().position;
}

Vec2 Input::mouseScrollDelta() {
    return {0.f, S().current.scroll};
}

int Input::touchCount() {
    return static_cast<int>(S().current.touches.size());
}

const Touch& Input::GetTouch(int i) {
    const auto& t = S().current.touches;
    if (i < 0 || i >= static_cast<int>(t.size())) {
        Log::Error("Input::GetTouch(" + std::to_string(i) + "): only " + std::to_string(t.size()) +
                   " touches");
        // A static touch, so the returned reference stays valid. References to real touches last
        // only until the next Apply replaces the list.
        return kNoTouch;
    }
    return t[static_cast<size_t>(i)];
}

const std::vector<Touch>& Input::touches() {
    return S().current.touches;
}

const Touch* Input::FindTouch(int fingerId) {
    for (const Touch& t : S().current.touches)
        if (t.fingerId == fingerId) return &t;
    return nullptr;
}

bool Input::GetKeyDown(Key k) {
    return ValidKey(k) && S().keyDown[static_cast<size_t>(k)];
}
bool Input::GetKey(Key k) {
    return ValidKey(k) && S().keyHeld[static_cast<size_t>(k)];
}
bool Input::GetKeyUp(Key k) {
    return ValidKey(k) && S().keyUp[static_cast<size_t>(k)];
}

float Input::GetAxis(std::string_view name) {
    const State& s = S();
    if (name == "Horizontal") return s.horizontal;
    if (name == "Vertical") return s.vertical;
    // These pass through unsmoothed, since they are movements of one frame and not held positions.
    if (name == "Mouse X" || name == "Mouse Y" || name == "Mouse ScrollWheel") return GetAxisRaw(name);
    ReportUnknown("axis", name);
    return 0.f;
}

float Input::GetAxisRaw(std::string_view name) {
    const State& s = S();
    if (name == "Horizontal") return KeyAxis(Key::LeftArrow, Key::A, Key::RightArrow, Key::D);
    if (name == "Vertical") return KeyAxis(Key::DownArrow, Key::S, Key::UpArrow, Key::W);
    if (name == "Mouse X") return s.pointerDelta.x * 0.1f;
    if (name == "Mouse Y") return s.pointerDelta.y * 0.1f;
    if (name == "Mouse ScrollWheel") return s.current.scroll * 0.1f;
    ReportUnknown("axis", name);
    return 0.f;
}

namespace {
enum class Edge { Down, Held, Up };
bool Button(std::string_view name, Edge edge) {
    auto key = [edge](Key k) {
        return edge == Edge::Down   ? Input::GetKeyDown(k)
               : edge == Edge::Held ? Input::GetKey(k)
                                    : Input::GetKeyUp(k);
    };
    auto mouse = [edge](int b) {
        return edge == Edge::Down   ? Input::GetMouseButtonDown(b)
               : edge == Edge::Held ? Input::GetMouseButton(b)
                                    : Input::GetMouseButtonUp(b);
    };
    // Either source is enough, so a fresh press of Left Ctrl counts as Down even while the pointer
    // is held.
    if (name == "Fire1") return mouse(0) || key(Key::LeftControl);
    if (name == "Fire2") return mouse(1) || key(Key::LeftAlt);
    if (name == "Fire3") return mouse(2) || key(Key::LeftShift);
    if (name == "Jump") return key(Key::Space);
    if (name == "Submit") return key(Key::Return);
    if (name == "Cancel") return key(Key::Escape);
    return ReportUnknown("button", name);
}
}  // namespace

bool Input::GetButton(std::string_view name) {
    return Button(name, Edge::Held);
}
bool Input::GetButtonDown(std::string_view name) {
    return Button(name, Edge::Down);
}
bool Input::GetButtonUp(std::string_view name) {
    return Button(name, Edge::Up);
}

// ---- Sources ----
void Input::SetScreenSize(int pixelWidth, int pixelHeight, float pixelsPerPoint) {
    State& s = S();
    // At least 1 pixel each way, so a window reported as 0 by 0 never yields a zero size to divide
    // by.
    s.screen = {static_cast<float>(std::max(pixelWidth, 1)), static_cast<float>(std::max(pixelHeight, 1))};
    s.pixelsPerPoint = pixelsPerPoint > 0.f ? pixelsPerPoint : 1.f;
}

Vec2 Input::screenSize() {
    return S().screen;
}

void Input::PushScriptedFrame(InputFrame frame) {
    S().scripted.push_back(std::move(frame));
}

void Input::PushPointer(Vec2 position, bool down) {
    State& s = S();
    // Builds on the last queued frame, or on the latched one when the queue is empty, so several
    // calls in a row form one gesture before any of them is applied.
    const InputFrame& prev = s.scripted.empty() ? s.raw : s.scripted.back();
    const Touch* held = nullptr;
    for (const Touch& t : prev.touches)
        if (IsDown(t.phase)) {
            held = &t;
            break;
        }
    InputFrame f;
    f.mousePosition = position;
    if (held) {
        Touch t = *held;
        // From a held finger at (10, 10), a call with (15, 10) gives Moved with delta (5, 0), the
        // same point gives Stationary, and down = false gives Ended. After that the finger no
        // longer counts as held, so the next press starts with Began.
        t.deltaPosition = position - held->position;
        t.position = position;
        t.phase = down ? (t.deltaPosition == Vec2{0.f} ? TouchPhase::Stationary : TouchPhase::Moved)
                       : TouchPhase::Ended;
        f.touches.push_back(t);
    } else if (down) {
        Touch t;
        t.fingerId = 0;
        t.phase = TouchPhase::Began;
        t.position = position;
        f.touches.push_back(t);
    }
    s.scripted.push_back(std::move(f));
}

size_t Input::scriptedFramesQueued() {
    return S().scripted.size();
}

void Input::SetScriptedOnly(bool on) {
    State& s = S();
    // Only the switch from off to on clears; turning it on again leaves everything as it is.
    if (on && !s.scriptedOnly) {
        // Whatever SDL had collected is dropped, so a replay starts from a clean slate.
        s.fingers.clear();
        for (auto& b : s.mouseButtons) b = QueuedButton{};
        for (auto& k : s.keys) k = QueuedButton{};
        s.scroll = 0.f;
    }
    s.scriptedOnly = on;
}

bool Input::scriptedOnly() {
    return S().scriptedOnly;
}

void Input::BeginFrame(float unscaledDelta) {
    State& s = S();
    InputFrame next;
    if (!s.scripted.empty()) {
        next = std::move(s.scripted.front());
        s.scripted.pop_front();
    } else if (s.scriptedOnly) {
        // Continues from raw and not current, or fingers hidden by the filter would vanish from
        // the replayed frame.
        next = ContinueFrame(s.raw);
    } else {
        next = CollectSdlFrame();
    }
    Apply(next, unscaledDelta);
}

void Input::Apply(const InputFrame& frame, float unscaledDelta) {
    State& s = S();
    s.raw = frame;
    s.current = frame;
    s.current.touches = FilterTouches(frame.touches);
    s.keyDown.fill(false);
    s.keyHeld.fill(false);
    s.keyUp.fill(false);
    for (Key k : frame.keysDown)
        if (ValidKey(k)) s.keyDown[static_cast<size_t>(k)] = true;
    for (Key k : frame.keysHeld)
        if (ValidKey(k)) s.keyHeld[static_cast<size_t>(k)] = true;
    for (Key k : frame.keysUp)
        if (ValidKey(k)) s.keyUp[static_cast<size_t>(k)] = true;
    // A key pressed this frame counts as held this frame.
    for (Key k : frame.keysDown)
        if (ValidKey(k)) s.keyHeld[static_cast<size_t>(k)] = true;
    // The order matters from here: mousePosition reads the touches filtered above, and GetAxisRaw
    // reads the keyHeld table, so both must be filled first.
    const Vec2 pointer = mousePosition();
    s.pointerDelta = pointer - s.previousPointer;
    s.previousPointer = pointer;
    s.horizontal = SmoothAxis(s.horizontal, GetAxisRaw("Horizontal"), unscaledDelta);
    s.vertical = SmoothAxis(s.vertical, GetAxisRaw("Vertical"), unscaledDelta);
}

const InputFrame& Input::currentFrame() {
    return S().raw;
}

void Input::Reset() {
    State& s = S();
    // The screen size and scale describe the window and not the session, so they outlive the
    // reset.
    const Vec2 screen = s.screen;
    const float ppp = s.pixelsPerPoint;
    s = State{};
    s.screen = screen;
    s.pixelsPerPoint = ppp;
    // Lives outside State, so replacing the state does not reset it.
    multiTouchEnabled = false;
}

LL_PROCESS_STORE(Input, [] {
    Input::SetScriptedOnly(false);
    Input::Reset();
});
}  // namespace engine
