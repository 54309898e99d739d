#pragma once
// Authored keyframe clips, played by a ClipPlayer. A clip is written inline in the player's
// "clips" list; every path in it is relative to the player's own object:
//
//   {"name": "In", "length": 0.5,
//    "tracks": [{"path": "Cover", "property": "Image.color.a", "keys": [{"time": 0, "value": 0},
//                                                                      {"time": 0.4, "value": 1}]},
//               {"path": ".", "property": "CanvasGroup.blocksRaycasts", "keys": [{"time": 0, "value":
//               true}]}],
//    "events": [{"time": 0.4, "target": ".:UITransition", "call": "Triggered", "arg": true}]}
//
// Track properties:
//   "localPosition", "localScale"   3 numbers
//   "localRotation"                 Euler angles in degrees, 3 numbers, interpolated per angle
//   "active"                        the object's active flag (always constant)
//   "Type.field"                    a registered field of a component on the object: float, int,
//                                   bool, colour (3 or 4 numbers), vec2/3/4 ("Image.color",
//                                   "CanvasGroup.alpha", "RectTransform.anchoredPosition")
//   "Type.field.c"                  one channel of a colour (r g b a) or vector (x y z w)
//   "material.color", "material.color.c"   main colour of the object's renderer (its own copy of
//                                   material 0, so the shared material is left alone)
//   "material.name"                 a float property of that material ("material._OutlineWidth")
// Interpolation is "Linear" (default) or "Constant" (the last key reached holds until the next).
// Event targets are "path:Type" (":Type" or ".:Type" for the player's object) or a plain path
// for an operation of the object itself; "arg" is an optional bool, int, float or string.
// Paths may climb with ".." ("..:UITransition" is a component on the player's parent), but
// not out of the file that holds the player.
#include <string>
#include <vector>
#include "engine/core/Registry.h"
#include "engine/core/Value.h"

namespace engine {

enum class ClipInterpolation { Linear, Constant };

struct ClipKey {
    float time = 0.f;  // seconds from the start of the clip, >= 0
    Vec4 value{0.f};   // numbers in order (a single number in x, a bool as 0 or 1)
    int count = 0;     // how many numbers were authored (3 for a colour means alpha 1)
};

struct ClipTrack {
    enum class Property {
        LocalPosition,
        LocalScale,
        LocalRotation,
        Active,
        Field,
        MaterialColor,
        MaterialFloat
    };

    std::string path = ".";  // object relative to the player
    std::string property;    // as authored
    ClipInterpolation interpolation = ClipInterpolation::Linear;
    std::vector<ClipKey> keys;  // ascending times

    // Parsed from `property`.
    Property kind = Property::LocalPosition;
    std::string componentType, fieldName;
    int channel = -1;  // component of a colour or vector, -1 for the whole value
    int dims = 3;      // numbers per key

    // Parses `property`; false with `error` set when it names nothing animatable.
    bool ParseProperty(std::string& error);
    // Value at `t` (keys must not be empty).
    Vec4 Evaluate(float t) const;
    bool isDiscrete() const;  // bools and the active flag never interpolate
};

struct ClipEvent {
    float time = 0.f;
    std::string target;  // "path:Type", ":Type" or "path"
    std::string call;
    Value arg;  // none, bool, int, float or string
};

struct AnimationClip {
    std::string name;
    float length = -1.f;  // seconds; negative = the time of the last key or event
    bool loop = false;    // a looping clip never ends; its events fire on every pass
    std::vector<ClipTrack> tracks;
    std::vector<ClipEvent> events;

    float EffectiveLength() const;
};

// Paths "A/./B", "./A", "A/", "A/../B" are normalised to "A/B", "A", "A", "B"; "." stays ".".
std::string NormalisePath(const std::string& path);
// The object at `path` from `root` ("." is root itself, ".." its parent).
GameObject* FindRelative(GameObject& root, const std::string& path);
// Splits "path:Type" into its parts; a target without ':' is a plain object path.
void SplitTarget(const std::string& target, std::string& path, std::string& type);

// Reading clips checks everything that can be checked in the file: properties, key shapes
// and order, and (once the file's tree exists) that paths, components and operations exist.
template <>
struct FieldCodec<ClipTrack> {
    static const char* TypeName() { return "clip track"; }
    static void Read(ClipTrack& out, const json& j, LoadContext& ctx);
    static json Write(const ClipTrack& t);
    static void Copy(ClipTrack& d, const ClipTrack& s, const CloneMap&) { d = s; }
};

template <>
struct FieldCodec<ClipEvent> {
    static const char* TypeName() { return "clip event"; }
    static void Read(ClipEvent& out, const json& j, LoadContext& ctx);
    static json Write(const ClipEvent& e);
    static void Copy(ClipEvent& d, const ClipEvent& s, const CloneMap&) { d = s; }
};

}  // namespace engine
