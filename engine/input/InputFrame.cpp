/*
 * Writes an InputFrame as JSON and reads it back strictly. ToJson leaves out empty parts, and
 * FromJson starts from a default frame, so a missing key reads as nothing happening. FromJson
 * hands each key to its own reader, which checks type and range before it converts; an unknown key
 * or a bad value ends the read with a message in error. Phases and keys travel as names, through
 * tables that must match their enums.
 */
#include <algorithm>
#include "engine/core/JsonInput.h"
#include "engine/input/Input.h"
#include "engine/input/InputState.h"

namespace engine {

namespace input_detail {
// Indexed by TouchPhase when writing and turned back into one by position when reading, so the
// order must be that of the enum.
const char* const kPhaseNames[5] = {"Began", "Moved", "Stationary", "Ended", "Canceled"};
}  // namespace input_detail

using namespace input_detail;

namespace {

// In the order of Key. A key added to the enum without a name here shifts the later names or
// leaves a null entry at the end, which KeyFromName would then compare with.
const char* const kKeyNames[kKeyCount] = {
    "None",    "Escape",    "Return",    "Space",       "Backspace", "Tab",    "LeftArrow", "RightArrow",
    "UpArrow", "DownArrow", "LeftShift", "LeftControl", "LeftAlt",   "A",      "B",         "C",
    "D",       "E",         "F",         "G",           "H",         "I",      "J",         "K",
    "L",       "M",         "N",         "O",           "P",         "Q",      "R",         "S",
    "T",       "U",         "V",         "W",           "X",         "Y",      "Z",         "Alpha0",
    "Alpha1",  "Alpha2",    "Alpha3",    "Alpha4",      "Alpha5",    "Alpha6", "Alpha7",    "Alpha8",
    "Alpha9",  "F1",        "F2",        "F3",          "F4"};

}  // namespace

const char* KeyName(Key k) {
    const int i = static_cast<int>(k);
    return i >= 0 && i < kKeyCount ? kKeyNames[i] : "None";
}

Key KeyFromName(std::string_view name) {
    // Starts after None, so the text "None" counts as unknown like any other bad name. The match
    // is exact, including case.
    for (int i = 1; i < kKeyCount; ++i)
        if (name == kKeyNames[i]) return static_cast<Key>(i);
    return Key::None;
}

// ---- InputFrame <-> JSON ----
nlohmann::json InputFrame::ToJson() const {
    nlohmann::json j = nlohmann::json::object();
    if (!touches.empty()) {
        // In nlohmann::json a braced list becomes an object when each element is a pair starting
        // with a string, and an array otherwise. So a touch becomes an object, while its pos stays
        // an array of two numbers.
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

namespace {

// Fingers a frame may list, and the largest finger number (ids are small and reused).
constexpr size_t kMaxTouches = 20;
constexpr int64_t kMaxFingerId = 63;

// An integer from lo to hi, whatever its JSON type (never cut to fit).
bool IntIn(const nlohmann::json& v, int64_t lo, int64_t hi) {
    // Unsigned values are compared unsigned: 18446744073709551615 read as int64_t would turn into
    // -1 and could pass a lower limit below zero. hi must not be negative, because it is cast to
    // unsigned here. A number such as 5.0 is a float in JSON terms and is refused.
    if (v.is_number_unsigned())
        return v.get<uint64_t>() <= static_cast<uint64_t>(hi) &&
               (lo <= 0 || v.get<uint64_t>() >= static_cast<uint64_t>(lo));
    return v.is_number_integer() && v.get<int64_t>() >= lo && v.get<int64_t>() <= hi;
}

// The readers of one frame's parts; each sets `error` and returns false on malformed data.
bool ReadVec2(const nlohmann::json& v, Vec2& into, const std::string& what, std::string& error) {
    // The size is checked before the elements are touched, and the range is tested on the double,
    // before the value is narrowed to float.
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number() ||
        !FitsFloat(v[0].get<double>()) || !FitsFloat(v[1].get<double>())) {
        error = what + " must be [x, y] within float range";
        return false;
    }
    into = {v[0].get<float>(), v[1].get<float>()};
    return true;
}

bool ReadKeys(const nlohmann::json& v, std::vector<Key>& into, const std::string& what, std::string& error) {
    if (!v.is_array()) {
        error = what + " must be a list of key names";
        return false;
    }
    for (auto& k : v) {
        // A value that is not a string takes the same path as an unknown name, so both give one
        // error that shows the value.
        const Key key = k.is_string() ? KeyFromName(k.get<std::string>()) : Key::None;
        if (key == Key::None) {
            error = what + ": unknown key " + ShortDump(k);
            return false;
        }
        into.push_back(key);
    }
    return true;
}

bool ReadTouch(const nlohmann::json& t, Touch& touch, std::string& error) {
    // The presence tests must come first: t is const, and operator[] on a const object requires
    // the key to exist.
    if (!t.is_object() || !t.contains("id") || !t["id"].is_number_integer() || !t.contains("phase") ||
        !t["phase"].is_string() || !t.contains("pos")) {
        error = "a touch needs \"id\", \"phase\" and \"pos\"";
        return false;
    }
    // Refuses unknown keys, so a misspelt "delta" is reported and not silently read as no
    // movement.
    for (auto tk = t.begin(); tk != t.end(); ++tk)
        if (tk.key() != "id" && tk.key() != "phase" && tk.key() != "pos" && tk.key() != "delta") {
            error = "unknown key \"" + tk.key() + "\" in a touch";
            return false;
        }
    if (!IntIn(t["id"], 0, kMaxFingerId)) {
        error = "a touch's id must be a finger number from 0 to " + std::to_string(kMaxFingerId) + ", got " +
                ShortDump(t["id"]);
        return false;
    }
    touch.fingerId = static_cast<int>(t["id"].get<int64_t>());
    const std::string phase = t["phase"].get<std::string>();
    const auto* p = std::find(std::begin(kPhaseNames), std::end(kPhaseNames), phase);
    if (p == std::end(kPhaseNames)) {
        error = "unknown touch phase \"" + phase + "\"";
        return false;
    }
    // The position in the table is the phase: "Moved" is found at 1, which is TouchPhase::Moved.
    touch.phase = static_cast<TouchPhase>(p - std::begin(kPhaseNames));
    if (!ReadVec2(t["pos"], touch.position, "a touch's pos", error)) return false;
    // delta may be left out. The touch then keeps its default of 0, which is why ReadTouches
    // passes in a fresh Touch for each entry.
    return !t.contains("delta") || ReadVec2(t["delta"], touch.deltaPosition, "a touch's delta", error);
}

bool ReadTouches(const nlohmann::json& v, std::vector<Touch>& into, std::string& error) {
    if (!v.is_array()) {
        error = "touches must be a list";
        return false;
    }
    // Tested before any touch is read: 20 entries pass, 21 are refused.
    if (v.size() > kMaxTouches) {
        error = "touches: at most " + std::to_string(kMaxTouches) + " fingers";
        return false;
    }
    for (auto& t : v) {
        Touch touch;
        if (!ReadTouch(t, touch, error)) return false;
        into.push_back(touch);
    }
    return true;
}

bool ReadButtons(const nlohmann::json& v, InputFrame& out, std::string& error) {
    if (!v.is_object()) {
        error = "buttons must be an object";
        return false;
    }
    for (auto b = v.begin(); b != v.end(); ++b) {
        // Three bits, so 7 is the largest set; 4 means the middle button alone. The limit also
        // makes the cast to uint8_t lossless. A set that is not listed stays 0.
        if (!IntIn(b.value(), 0, 7)) {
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
    return true;
}

bool ReadScroll(const nlohmann::json& v, float& into, std::string& error) {
    if (!v.is_number() || !FitsFloat(v.get<double>())) {
        error = "scroll must be a number within float range";
        return false;
    }
    into = v.get<float>();
    return true;
}

}  // namespace

bool InputFrame::FromJson(const nlohmann::json& j, InputFrame& out, std::string& error) {
    // Clears what the caller passed in, since the readers append to the lists. After a failure out
    // holds the parts read so far, so it is meaningful only when the result is true. An empty
    // object is a valid frame.
    out = InputFrame{};
    if (!j.is_object()) {
        error = "an input frame is an object";
        return false;
    }
    // One reader per key, in the order the file gives them; the first problem ends the read.
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        const nlohmann::json& v = it.value();
        bool ok;
        if (k == "touches")
            ok = ReadTouches(v, out.touches, error);
        else if (k == "mouse")
            ok = ReadVec2(v, out.mousePosition, "mouse", error);
        else if (k == "buttons")
            ok = ReadButtons(v, out, error);
        else if (k == "keysDown")
            ok = ReadKeys(v, out.keysDown, k, error);
        else if (k == "keysHeld")
            ok = ReadKeys(v, out.keysHeld, k, error);
        else if (k == "keysUp")
            ok = ReadKeys(v, out.keysUp, k, error);
        else if (k == "scroll")
            ok = ReadScroll(v, out.scroll, error);
        else {
            error = "unknown key \"" + k + "\" in an input frame";
            ok = false;
        }
        if (!ok) return false;
    }
    return true;
}

}  // namespace engine
