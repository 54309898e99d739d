#include "engine/input/Input.h"

#include <SDL.h>
#include <algorithm>
#include <array>
#include <set>
#include "engine/core/JsonInput.h"
#include "engine/core/Log.h"

namespace engine {

bool Input::multiTouchEnabled = false;

namespace {

constexpr int kKeyCount = static_cast<int>(Key::Count);
constexpr int64_t kMouseFinger = INT64_MIN;  // the SDL id under which the mouse acts as a finger
constexpr size_t kMaxQueuedTransitions = 16;

const char* const kKeyNames[kKeyCount] = {
    "None",    "Escape",    "Return",    "Space",       "Backspace", "Tab",    "LeftArrow", "RightArrow",
    "UpArrow", "DownArrow", "LeftShift", "LeftControl", "LeftAlt",   "A",      "B",         "C",
    "D",       "E",         "F",         "G",           "H",         "I",      "J",         "K",
    "L",       "M",         "N",         "O",           "P",         "Q",      "R",         "S",
    "T",       "U",         "V",         "W",           "X",         "Y",      "Z",         "Alpha0",
    "Alpha1",  "Alpha2",    "Alpha3",    "Alpha4",      "Alpha5",    "Alpha6", "Alpha7",    "Alpha8",
    "Alpha9",  "F1",        "F2",        "F3",          "F4"};

const char* const kPhaseNames[] = {"Began", "Moved", "Stationary", "Ended", "Canceled"};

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

State& S() {
    static State s;
    return s;
}

const Touch kNoTouch{};

bool IsDown(TouchPhase p) {
    return p == TouchPhase::Began || p == TouchPhase::Moved || p == TouchPhase::Stationary;
}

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

int FreeFingerId(const std::vector<LiveFinger>& fingers) {
    for (int id = 0;; ++id)
        if (std::none_of(fingers.begin(), fingers.end(),
                         [id](const LiveFinger& f) { return f.fingerId == id; }))
            return id;
}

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

void FingerMove(int64_t sdlId, Vec2 pos) {
    if (LiveFinger* f = FindLive(sdlId)) f->position = pos;
}

void FingerUp(int64_t sdlId, Vec2 pos, bool canceled) {
    if (LiveFinger* f = FindLive(sdlId)) {
        f->position = pos;
        f->lifted = true;
        f->canceled = canceled;
    }
}

Vec2 MouseToPixels(int x, int y) {
    const State& s = S();
    return {static_cast<float>(x) * s.pixelsPerPoint, s.screen.y - static_cast<float>(y) * s.pixelsPerPoint};
}

Vec2 FingerToPixels(float nx, float ny) {
    const State& s = S();
    return {nx * s.screen.x, (1.f - ny) * s.screen.y};
}

// Everything let go at once (the window lost focus: nothing must stay stuck down).
void ReleaseEverything() {
    State& s = S();
    for (auto& f : s.fingers)
        if (!f.lifted) {
            f.lifted = true;
            f.canceled = true;
        }
    for (auto& b : s.mouseButtons) b.Release();
    for (auto& k : s.keys) k.Release();
}

// The frame made of what SDL reported since the last latch.
InputFrame CollectSdlFrame() {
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
        lf.lastReported = lf.position;
        f.touches.push_back(t);
    }
    std::erase_if(s.fingers, [&](const LiveFinger& lf) {
        return lf.lifted && std::any_of(f.touches.begin(), f.touches.end(), [&](const Touch& t) {
                   return t.fingerId == lf.fingerId && !IsDown(t.phase);
               });
    });
    f.mousePosition = s.hover;
    for (int b = 1; b < 3; ++b) {
        bool down = false, up = false;
        s.mouseButtons[b].Latch(down, up);
        const auto bit = static_cast<uint8_t>(1u << b);
        if (down) f.mouseDown |= bit;
        if (up) f.mouseUp |= bit;
        if (s.mouseButtons[b].held) f.mouseHeld |= bit;
    }
    for (int k = 1; k < kKeyCount; ++k) {
        bool down = false, up = false;
        s.keys[static_cast<size_t>(k)].Latch(down, up);
        const Key key = static_cast<Key>(k);
        if (down) f.keysDown.push_back(key);
        if (up) f.keysUp.push_back(key);
        if (s.keys[static_cast<size_t>(k)].held) f.keysHeld.push_back(key);
    }
    f.scroll = s.scroll;
    s.scroll = 0.f;
    return f;
}

// The frame that follows `prev` when nothing new happens: held things stay held.
InputFrame ContinueFrame(const InputFrame& prev) {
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
        if (value != 0.f && (value > 0.f) != (target > 0.f)) value = 0.f;  // snap when reversing
        return math::MoveTowards(value, target, kSensitivity * dt);
    }
    return math::MoveTowards(value, 0.f, kGravity * dt);
}

float KeyAxis(Key negA, Key negB, Key posA, Key posB) {
    const State& s = S();
    auto held = [&](Key k) { return s.keyHeld[static_cast<size_t>(k)]; };
    return (held(posA) || held(posB) ? 1.f : 0.f) - (held(negA) || held(negB) ? 1.f : 0.f);
}

bool ReportUnknown(std::string_view kind, std::string_view name) {
    State& s = S();
    const std::string key = std::string(kind) + ":" + std::string(name);
    if (s.reportedUnknownNames.insert(key).second)
        Log::Error("Input: unknown " + std::string(kind) + " \"" + std::string(name) + "\"");
    return false;
}

bool ValidKey(Key k) {
    return static_cast<int>(k) > 0 && static_cast<int>(k) < kKeyCount;
}

}  // namespace

const char* KeyName(Key k) {
    const int i = static_cast<int>(k);
    return i >= 0 && i < kKeyCount ? kKeyNames[i] : "None";
}

Key KeyFromName(std::string_view name) {
    for (int i = 1; i < kKeyCount; ++i)
        if (name == kKeyNames[i]) return static_cast<Key>(i);
    return Key::None;
}

// ---- InputFrame <-> JSON ----
nlohmann::json InputFrame::ToJson() const {
    nlohmann::json j = nlohmann::json::object();
    if (!touches.empty()) {
        auto& a = j["touches"] = nlohmann::json::array();
        for (const Touch& t : touches)
            a.push_back({{"id", t.fingerId},
                         {"phase", kPhaseNames[static_cast<int>(t.phase)]},
                         {"pos", {t.position.x, t.position.y}},
                         {"delta", {t.deltaPosition.x, t.deltaPosition.y}}});
    }
    j["mouse"] = {mousePosition.x, mousePosition.y};
    if (mouseDown || mouseHeld || mouseUp)
        j["buttons"] = {{"down", mouseDown}, {"held", mouseHeld}, {"up", mouseUp}};
    auto keyList = [](const std::vector<Key>& keys) {
        nlohmann::json a = nlohmann::json::array();
        for (Key k : keys) a.push_back(KeyName(k));
        return a;
    };
    if (!keysDown.empty()) j["keysDown"] = keyList(keysDown);
    if (!keysHeld.empty()) j["keysHeld"] = keyList(keysHeld);
    if (!keysUp.empty()) j["keysUp"] = keyList(keysUp);
    if (scroll != 0.f) j["scroll"] = scroll;
    return j;
}

// Fingers a frame may list, and the largest finger number (ids are small and reused).
constexpr size_t kMaxTouches = 20;
constexpr int64_t kMaxFingerId = 63;

bool InputFrame::FromJson(const nlohmann::json& j, InputFrame& out, std::string& error) {
    out = InputFrame{};
    if (!j.is_object()) {
        error = "an input frame is an object";
        return false;
    }
    auto readVec2 = [&](const nlohmann::json& v, Vec2& into, const char* what) {
        if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number() ||
            !FitsFloat(v[0].get<double>()) || !FitsFloat(v[1].get<double>())) {
            error = std::string(what) + " must be [x, y] within float range";
            return false;
        }
        into = {v[0].get<float>(), v[1].get<float>()};
        return true;
    };
    // An integer from lo to hi, whatever its JSON type (never cut to fit).
    auto intIn = [](const nlohmann::json& v, int64_t lo, int64_t hi) {
        if (v.is_number_unsigned())
            return v.get<uint64_t>() <= static_cast<uint64_t>(hi) &&
                   (lo <= 0 || v.get<uint64_t>() >= static_cast<uint64_t>(lo));
        return v.is_number_integer() && v.get<int64_t>() >= lo && v.get<int64_t>() <= hi;
    };
    auto readKeys = [&](const nlohmann::json& v, std::vector<Key>& into, const std::string& what) {
        if (!v.is_array()) {
            error = what + " must be a list of key names";
            return false;
        }
        for (auto& k : v) {
            const Key key = k.is_string() ? KeyFromName(k.get<std::string>()) : Key::None;
            if (key == Key::None) {
                error = what + ": unknown key " + ShortDump(k);
                return false;
            }
            into.push_back(key);
        }
        return true;
    };
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        const nlohmann::json& v = it.value();
        if (k == "touches") {
            if (!v.is_array()) {
                error = "touches must be a list";
                return false;
            }
            if (v.size() > kMaxTouches) {
                error = "touches: at most " + std::to_string(kMaxTouches) + " fingers";
                return false;
            }
            for (auto& t : v) {
                Touch touch;
                if (!t.is_object() || !t.contains("id") || !t["id"].is_number_integer() ||
                    !t.contains("phase") || !t["phase"].is_string() || !t.contains("pos")) {
                    error = "a touch needs \"id\", \"phase\" and \"pos\"";
                    return false;
                }
                for (auto tk = t.begin(); tk != t.end(); ++tk)
                    if (tk.key() != "id" && tk.key() != "phase" && tk.key() != "pos" && tk.key() != "delta") {
                        error = "unknown key \"" + tk.key() + "\" in a touch";
                        return false;
                    }
                if (!intIn(t["id"], 0, kMaxFingerId)) {
                    error = "a touch's id must be a finger number from 0 to " + std::to_string(kMaxFingerId) +
                            ", got " + ShortDump(t["id"]);
                    return false;
                }
                touch.fingerId = static_cast<int>(t["id"].get<int64_t>());
                const std::string phase = t["phase"].get<std::string>();
                const auto* p = std::find(std::begin(kPhaseNames), std::end(kPhaseNames), phase);
                if (p == std::end(kPhaseNames)) {
                    error = "unknown touch phase \"" + phase + "\"";
                    return false;
                }
                touch.phase = static_cast<TouchPhase>(p - std::begin(kPhaseNames));
                if (!readVec2(t["pos"], touch.position, "a touch's pos")) return false;
                if (t.contains("delta") && !readVec2(t["delta"], touch.deltaPosition, "a touch's delta"))
                    return false;
                out.touches.push_back(touch);
            }
        } else if (k == "mouse") {
            if (!readVec2(v, out.mousePosition, "mouse")) return false;
        } else if (k == "buttons") {
            if (!v.is_object()) {
                error = "buttons must be an object";
                return false;
            }
            for (auto b = v.begin(); b != v.end(); ++b) {
                if (!intIn(b.value(), 0, 7)) {
                    error = "buttons." + b.key() + " must be a bit set 0..7";
                    return false;
                }
                const auto bits = static_cast<uint8_t>(b.value().get<int64_t>());
                if (b.key() == "down")
                    out.mouseDown = bits;
                else if (b.key() == "held")
                    out.mouseHeld = bits;
                else if (b.key() == "up")
                    out.mouseUp = bits;
                else {
                    error = "unknown key buttons." + b.key();
                    return false;
                }
            }
        } else if (k == "keysDown") {
            if (!readKeys(v, out.keysDown, k)) return false;
        } else if (k == "keysHeld") {
            if (!readKeys(v, out.keysHeld, k)) return false;
        } else if (k == "keysUp") {
            if (!readKeys(v, out.keysUp, k)) return false;
        } else if (k == "scroll") {
            if (!v.is_number() || !FitsFloat(v.get<double>())) {
                error = "scroll must be a number within float range";
                return false;
            }
            out.scroll = v.get<float>();
        } else {
            error = "unknown key \"" + k + "\" in an input frame";
            return false;
        }
    }
    return true;
}

// ---- Reading ----
bool Input::GetMouseButtonDown(int button) {
    const InputFrame& f = S().current;
    if (button == 0) return !f.touches.empty() && f.touches.front().phase == TouchPhase::Began;
    return button > 0 && button < 3 && (f.mouseDown >> button) & 1u;
}

bool Input::GetMouseButton(int button) {
    const InputFrame& f = S().current;
    if (button == 0) return !f.touches.empty() && IsDown(f.touches.front().phase);
    return button > 0 && button < 3 && (f.mouseHeld >> button) & 1u;
}

bool Input::GetMouseButtonUp(int button) {
    const InputFrame& f = S().current;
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
void Input::ConfigureSdlHints() {
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
}

void Input::SetScreenSize(int pixelWidth, int pixelHeight, float pixelsPerPoint) {
    State& s = S();
    s.screen = {static_cast<float>(std::max(pixelWidth, 1)), static_cast<float>(std::max(pixelHeight, 1))};
    s.pixelsPerPoint = pixelsPerPoint > 0.f ? pixelsPerPoint : 1.f;
}

Vec2 Input::screenSize() {
    return S().screen;
}

void Input::HandleSdlEvent(const SDL_Event& e) {
    State& s = S();
    if (e.type == SDL_WINDOWEVENT) {
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) {
            int pw = e.window.data1, ph = e.window.data2;
            float ppp = 1.f;
            if (SDL_Window* w = SDL_GetWindowFromID(e.window.windowID)) {
                int ww = 0, wh = 0;
                SDL_GetWindowSize(w, &ww, &wh);
                SDL_GetWindowSizeInPixels(w, &pw, &ph);
                if (ww > 0) ppp = static_cast<float>(pw) / static_cast<float>(ww);
            }
            SetScreenSize(pw, ph, ppp);
        } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && !s.scriptedOnly) {
            ReleaseEverything();
        }
        return;
    }
    if (s.scriptedOnly) return;
    switch (e.type) {
        case SDL_MOUSEMOTION:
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

void Input::PushScriptedFrame(InputFrame frame) {
    S().scripted.push_back(std::move(frame));
}

void Input::PushPointer(Vec2 position, bool down) {
    State& s = S();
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
    const Vec2 screen = s.screen;
    const float ppp = s.pixelsPerPoint;
    s = State{};
    s.screen = screen;
    s.pixelsPerPoint = ppp;
    multiTouchEnabled = false;
}

}  // namespace engine
