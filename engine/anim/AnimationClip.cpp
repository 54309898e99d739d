/*
 * Turns authored clip JSON into tracks and events that can be sampled, and writes them back as
 * JSON. Reading a track parses its property string first, because the value type found there
 * decides how many numbers a key must hold. Keys are then accepted in rising time order, which
 * Evaluate's binary search relies on. Checks that need the object tree are deferred with copies of
 * the paths and resolved later from the object that owns the component being read. Those checks
 * and FindRelative share one path normaliser, so both treat "." and ".." alike.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <climits>
#include <fmt/format.h>
#include "engine/core/GameObject.h"
#include "engine/core/JsonInput.h"

namespace engine {

LL_REGISTER_ENUM(ClipInterpolation, "Linear", "Constant");

LL_REGISTER_TYPE(AnimationClip, "AnimationClip") {
    t.Field("name", &AnimationClip::name, "name the clip is played by");
    t.Field("length", &AnimationClip::length, "seconds; negative = time of the last key or event");
    t.Field("loop", &AnimationClip::loop, "play again from the start after the end, for ever");
    t.Field("tracks", &AnimationClip::tracks, "animated values");
    t.Field("events", &AnimationClip::events, "operations called when the clip passes their time");
}

// ---- Paths ----
std::string NormalisePath(const std::string& path) {
    // Segments are resolved as text, without looking at objects: "A/../B" pushes A, pops it at
    // "..", then pushes B. A ".." with nothing left to cancel is kept, so in the result ".." can
    // stand only at the front.
    std::vector<std::string> segs;
    size_t start = 0;
    // The <= allows a last pass with an empty segment for an empty path or a trailing slash; the
    // segment is dropped below. Replacing npos by the size keeps end + 1 from wrapping to 0, which
    // would restart the loop for ever.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        std::string seg = path.substr(start, end - start);
        if (seg == "..") {
            if (!segs.empty() && segs.back() != "..")
                segs.pop_back();
            else
                segs.push_back(seg);
        } else if (!seg.empty() && seg != ".") {
            segs.push_back(std::move(seg));
        }
        start = end + 1;
    }
    std::string out;
    for (auto& seg : segs) out += (out.empty() ? "" : "/") + seg;
    // A path that cancels out, such as "A/..", means the starting object.
    return out.empty() ? "." : out;
}

// Walks segment by segment: ".." moves to the parent, a name to the first direct child that bears
// it, so the earliest of several siblings with one name wins. A missing child or parent makes g
// null, which ends the loop and is returned. As the path is normalised first, "A/../B" finds B
// even if there is no A.
GameObject* FindRelative(GameObject& root, const std::string& path) {
    GameObject* g = &root;
    const std::string norm = NormalisePath(path);
    if (norm == ".") return g;
    size_t start = 0;
    while (g && start <= norm.size()) {
        size_t end = norm.find('/', start);
        if (end == std::string::npos) end = norm.size();
        const std::string seg = norm.substr(start, end - start);
        if (seg == "..") {
            g = g->parent();
        } else {
            GameObject* next = nullptr;
            for (int i = 0; i < g->childCount() && !next; ++i)
                if (g->child(i)->name() == seg) next = g->child(i);
            g = next;
        }
        start = end + 1;
    }
    return g;
}

// Splits at the last colon. "Cover:Image" gives "Cover" and "Image", and ":Image" gives "." and
// "Image". An empty type tells the caller that the target is the object itself.
void SplitTarget(const std::string& target, std::string& path, std::string& type) {
    const auto colon = target.rfind(':');
    if (colon == std::string::npos) {
        path = target;
        type.clear();
    } else {
        path = target.substr(0, colon);
        type = target.substr(colon + 1);
    }
    if (path.empty()) path = ".";
}

// ---- Tracks ----
namespace {
// 0 marks a type that cannot be animated; ParseProperty turns it into an error.
int DimsOfFieldType(const std::string& typeName) {
    if (typeName == "float" || typeName == "int" || typeName == "bool") return 1;
    if (typeName == "color" || typeName == "vec4") return 4;
    if (typeName == "vec3") return 3;
    if (typeName == "vec2") return 2;
    return 0;
}

// The search is bounded by the size of the type, so "z" is refused for a vec2. A "color" answers
// to r, g, b, a and not to x, y, z, w.
int ChannelIndex(const std::string& typeName, const std::string& c) {
    static const char* colour[] = {"r", "g", "b", "a"};
    static const char* vec[] = {"x", "y", "z", "w"};
    const int n = DimsOfFieldType(typeName);
    for (int i = 0; i < n; ++i)
        if (c == (typeName == "color" ? colour[i] : vec[i])) return i;
    return -1;
}
}  // namespace

// Tests the fixed names first, then the "material." prefix, and takes what is left as Type.field.
// The channel and names are cleared up front so that nothing remains from an earlier parse. After
// a false return some parsed members may already have changed, so the track must not be played.
bool ClipTrack::ParseProperty(std::string& error) {
    channel = -1;
    componentType.clear();
    fieldName.clear();
    if (property == "localPosition" || property == "localScale" || property == "localRotation") {
        kind = property == "localPosition" ? Property::LocalPosition
               : property == "localScale"  ? Property::LocalScale
                                           : Property::LocalRotation;
        dims = 3;
        return true;
    }
    if (property == "active") {
        kind = Property::Active;
        dims = 1;
        return true;
    }
    if (property.rfind("material.", 0) == 0) {
        const std::string rest = property.substr(9);
        if (rest == "color" || rest.rfind("color.", 0) == 0) {
            kind = Property::MaterialColor;
            dims = 4;
            // "color" has 5 characters, so anything longer is "color." with the channel from index
            // 6. "material.color.g" gives channel 1 and one number per key; a bare "color." gives
            // an empty channel name and fails.
            if (rest.size() > 5) {
                channel = ChannelIndex("color", rest.substr(6));
                if (channel < 0) {
                    error = "\"" + rest.substr(6) + "\" is not a channel of a colour (r, g, b, a)";
                    return false;
                }
                dims = 1;
            }
        } else if (!rest.empty() && rest.find('.') == std::string::npos) {
            kind = Property::MaterialFloat;
            fieldName = rest;
            dims = 1;
        } else {
            error = "unknown material property \"" + rest + "\" (color, color.r/g/b/a or a float property)";
            return false;
        }
        return true;
    }
    const auto dot = property.find('.');
    if (dot == std::string::npos) {
        error = "unknown property \"" + property +
                "\" (localPosition, localScale, localRotation, active or Type.field)";
        return false;
    }
    // "Image.color.a" is cut at the first dot into Image and "color.a", then into the field color
    // and the channel a. For a field of type "color", dims starts at 4, then the channel becomes 3
    // and dims drops to 1.
    kind = Property::Field;
    componentType = property.substr(0, dot);
    std::string rest = property.substr(dot + 1);
    std::string channelName;
    if (const auto dot2 = rest.find('.'); dot2 != std::string::npos) {
        channelName = rest.substr(dot2 + 1);
        rest = rest.substr(0, dot2);
    }
    fieldName = rest;
    const TypeInfo* info = Registry::Get().Find(componentType);
    if (!info || info->kind != TypeKind::Component) {
        error = "\"" + componentType + "\" is not a component type";
        return false;
    }
    const FieldInfo* f = info->FindField(fieldName);
    if (!f) {
        error = "\"" + fieldName + "\" is not a field of " + componentType;
        return false;
    }
    dims = DimsOfFieldType(f->typeName);
    if (dims == 0) {
        error = componentType + "." + fieldName + " is a " + f->typeName + ", which cannot be animated";
        return false;
    }
    if (!channelName.empty()) {
        channel = ChannelIndex(f->typeName, channelName);
        if (channel < 0) {
            error = "\"" + channelName + "\" is not a channel of " + componentType + "." + fieldName;
            return false;
        }
        dims = 1;
    }
    return true;
}

// Ints hold between keys just as bools do. The field's type is looked up again because the track
// keeps only dims, which is 1 for float, int and bool alike.
bool ClipTrack::isDiscrete() const {
    if (kind == Property::Active) return true;
    if (kind != Property::Field || channel >= 0) return false;
    const TypeInfo* info = Registry::Get().Find(componentType);
    const FieldInfo* f = info ? info->FindField(fieldName) : nullptr;
    return f && (f->typeName == "bool" || f->typeName == "int");
}

Vec4 ClipTrack::Evaluate(float t) const {
    // Times outside the keys are clamped to the first or last value.
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    // Last key at or before t.
    auto it =
        std::upper_bound(keys.begin(), keys.end(), t, [](float v, const ClipKey& k) { return v < k.time; });
    // The early returns leave a time strictly between the first and last key, so the search result
    // is neither begin nor end and both neighbours exist. Where two inner keys share a time, the
    // search passes both, so the later one holds from that instant and the value jumps.
    const ClipKey& b = *it;
    const ClipKey& a = *(it - 1);
    if (interpolation == ClipInterpolation::Constant || isDiscrete() || b.time <= a.time) return a.value;
    // With value 0 at 0 s and value 1 at 0.4 s, t = 0.1 gives u = 0.25 and the result 0.25. The
    // test above keeps the divisor greater than zero.
    const float u = (t - a.time) / (b.time - a.time);
    return a.value + (b.value - a.value) * u;
}

// A length of 0 counts as authored; only a negative one is derived. The last key of a track is its
// latest, but events need not be sorted, so all of them are compared. Keys ending at 0.4 and an
// event at 0.6 give 0.6, and a clip with neither gives 0.
float AnimationClip::EffectiveLength() const {
    if (length >= 0.f) return length;
    float l = 0.f;
    for (auto& tr : tracks)
        if (!tr.keys.empty()) l = std::max(l, tr.keys.back().time);
    for (auto& e : events) l = std::max(l, e.time);
    return l;
}

// ---- Reading and writing ----
namespace {

// The object path of the component being read ("Panel/Fade:ClipPlayer" -> "Panel/Fade").
std::string OwnerPath(const std::string& objectPath) {
    const auto colon = objectPath.rfind(':');
    return colon == std::string::npos ? objectPath : objectPath.substr(0, colon);
}

std::string FullPath(const std::string& owner, const std::string& relative) {
    return NormalisePath(owner + "/" + relative);
}

// A path that climbs above the file's root reaches objects the file does not hold.
bool AboveRoot(const std::string& full) {
    // Needs a normalised path, where a climb can show only at the front. The slash in the prefix
    // keeps an object named "..x" from counting as one.
    return full == ".." || full.rfind("../", 0) == 0;
}

// The track must have been parsed, since its kind, channel and dims decide which shape fits. On
// false the error is already reported and k may be partly filled, so the caller drops it.
bool ReadKeyValue(ClipKey& k, const json& v, const ClipTrack& track, LoadContext& ctx) {
    k.value = Vec4{0.f};
    if (v.is_boolean()) {
        k.value.x = v.get<bool>() ? 1.f : 0.f;
        k.count = 1;
    } else if (v.is_number() && FitsFloat(v.get<double>())) {
        k.value.x = v.get<float>();
        k.count = 1;
    } else if (v.is_array() && v.size() >= 1 && v.size() <= 4 &&
               std::all_of(v.begin(), v.end(),
                           [](const json& e) { return e.is_number() && FitsFloat(e.get<double>()); })) {
        k.count = static_cast<int>(v.size());
        for (size_t i = 0; i < v.size(); ++i) k.value[static_cast<int>(i)] = v[i].get<float>();
    } else {
        ctx.Error(
            "a key value is a number, a boolean or a list of 2 to 4 numbers (each within float range), got " +
            ShortDump(v));
        return false;
    }
    // Both color and vec4 have 4 dims, so the field's type is looked up to tell them apart: three
    // numbers are completed for a colour but stay an error for a vec4.
    const bool colour =
        (track.kind == ClipTrack::Property::MaterialColor && track.channel < 0) ||
        (track.kind == ClipTrack::Property::Field && track.channel < 0 && track.dims == 4 && [&] {
            const TypeInfo* info = Registry::Get().Find(track.componentType);
            const FieldInfo* f = info ? info->FindField(track.fieldName) : nullptr;
            return f && f->typeName == "color";
        }());
    // [1, 0.5, 0] becomes (1, 0.5, 0, 1) with count 4. This has to happen before the count is
    // compared with dims.
    if (colour && k.count == 3) {
        k.value.w = 1.f;
        k.count = 4;
    }
    if (k.count != track.dims) {
        ctx.Error(fmt::format("\"{}\" takes {} number(s) per key, got {}", track.property, track.dims,
                              ShortDump(v)));
        return false;
    }
    return true;
}

// The JSON parser stores non-negative integers as unsigned and negative ones as signed, so each
// form has its own range test. An integer that does not fit an int, such as 3000000000, is an
// error and is not turned into a float. On failure out keeps its earlier value.
bool ReadArg(Value& out, const json& a, LoadContext& ctx) {
    if (a.is_boolean())
        out = a.get<bool>();
    else if (a.is_number_integer() && !a.is_number_unsigned() && a.get<int64_t>() >= INT_MIN &&
             a.get<int64_t>() <= INT_MAX)
        out = static_cast<int>(a.get<int64_t>());
    else if (a.is_number_unsigned() && a.get<uint64_t>() <= static_cast<uint64_t>(INT_MAX))
        out = static_cast<int>(a.get<uint64_t>());
    else if (a.is_number_float() && FitsFloat(a.get<double>()))
        out = a.get<float>();
    else if (a.is_string())
        out = a.get<std::string>();
    else {
        ctx.Error("a clip event's argument is a bool, an int, a float or a string, got " + ShortDump(a));
        return false;
    }
    return true;
}

json ArgToJson(const Value& v) {
    if (auto* b = std::get_if<bool>(&v)) return *b;
    if (auto* i = std::get_if<int>(&v)) return *i;
    if (auto* f = std::get_if<float>(&v)) return *f;
    if (auto* s = std::get_if<std::string>(&v)) return *s;
    return nullptr;
}

}  // namespace

void FieldCodec<ClipTrack>::Read(ClipTrack& out, const json& j, LoadContext& ctx) {
    // Starting from defaults means that a missing path stays "." and a missing interpolation stays
    // Linear, whatever out held before.
    out = ClipTrack{};
    if (!j.is_object()) {
        ctx.Error("a track is an object {\"path\", \"property\", \"keys\"}, got " + JsonTypeName(j));
        return;
    }
    // An unknown key is reported without stopping, so the same load can still report other
    // mistakes in the track.
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "path" && it.key() != "property" && it.key() != "interpolation" &&
            it.key() != "keys") {
            LoadContext::FieldScope scope(ctx, "." + it.key());
            ctx.Error("unknown key of a track");
        }
    if (j.contains("path")) {
        LoadContext::FieldScope scope(ctx, ".path");
        FieldCodec<std::string>::Read(out.path, j["path"], ctx);
    }
    {
        LoadContext::FieldScope scope(ctx, ".property");
        if (!j.contains("property") || !j["property"].is_string()) {
            ctx.Error("a track needs a \"property\" string");
            return;
        }
        out.property = j["property"].get<std::string>();
        std::string error;
        // This has to come before the keys, which are checked against the parsed kind and dims. A
        // failure returns before the keys are read and before the hierarchy check is deferred, as
        // neither means anything without a valid property.
        if (!out.ParseProperty(error)) {
            ctx.Error(error);
            return;
        }
    }
    if (j.contains("interpolation")) {
        LoadContext::FieldScope scope(ctx, ".interpolation");
        FieldCodec<ClipInterpolation>::Read(out.interpolation, j["interpolation"], ctx);
    }
    {
        LoadContext::FieldScope scope(ctx, ".keys");
        // An empty list is refused because Evaluate reads the first and last key without checking.
        if (!j.contains("keys") || !j["keys"].is_array() || j["keys"].empty()) {
            ctx.Error("a track needs a non-empty list of keys");
            return;
        }
        const json& keys = j["keys"];
        for (size_t i = 0; i < keys.size(); ++i) {
            LoadContext::FieldScope ks(ctx, "[" + std::to_string(i) + "]");
            const json& k = keys[i];
            ClipKey key;
            const json* time = nullptr;
            const json* value = nullptr;
            // The size test refuses an object with extra members. Any other shape leaves time null
            // and falls into the error below.
            if (k.is_object() && k.contains("time") && k.contains("value") && k.size() == 2) {
                time = &k["time"];
                value = &k["value"];
            } else if (k.is_array() && k.size() == 2) {
                time = &k[0];
                value = &k[1];
            }
            if (!time || !time->is_number() || !FitsFloat(time->get<double>()) || time->get<float>() < 0.f) {
                ctx.Error("a key is {\"time\": seconds >= 0, \"value\": ...} or [time, value], got " +
                          ShortDump(k));
                continue;
            }
            key.time = time->get<float>();
            // The comparison is with the last accepted key, so a rejected one does not affect
            // those after it. Equal times are allowed and make a step: [0.5, 0] followed by [0.5,
            // 1].
            if (!out.keys.empty() && key.time < out.keys.back().time) {
                ctx.Error(
                    fmt::format("key times must not go down ({} after {})", key.time, out.keys.back().time));
                continue;
            }
            if (ReadKeyValue(key, *value, out, ctx)) out.keys.push_back(key);
        }
    }
    // The animated object (and its component) must exist in the player's hierarchy.
    const bool material =
        out.kind == ClipTrack::Property::MaterialColor || out.kind == ClipTrack::Property::MaterialFloat;
    // Everything is captured by value because the check runs later, when ctx may describe another
    // place; the saved path and field are put back so that errors point at this track. Material
    // tracks ask for a BaseRenderer and field tracks for their component, while the others have an
    // empty type and need just the object.
    ctx.Defer([path = out.path, type = material ? std::string("BaseRenderer") : out.componentType,
               objectPath = ctx.objectPath, field = ctx.field + ".path"](LoadContext& c) {
        c.objectPath = objectPath;
        c.field = field;
        const std::string full = FullPath(OwnerPath(objectPath), path);
        // For the owner "Panel/Fade", "../Cover" becomes "Panel/Cover" and passes, while
        // "../../../X" becomes "../X" and is refused before it is looked up.
        if (AboveRoot(full)) {
            c.Error("\"" + path + "\" leads out of the file's objects");
            return;
        }
        if (type.empty())
            c.ResolveObject(full);
        else
            c.ResolveComponent(full + ":" + type, nullptr);
    });
}

// The authored property is written, not the parsed members, which Read derives again. A bool key
// comes out as 1 or 0, which Read accepts in its place, and a colour authored with three numbers
// comes out with four.
json FieldCodec<ClipTrack>::Write(const ClipTrack& t) {
    json keys = json::array();
    for (const ClipKey& k : t.keys) {
        json v;
        if (k.count == 1)
            v = k.value.x;
        else {
            v = json::array();
            for (int i = 0; i < k.count; ++i) v.push_back(k.value[i]);
        }
        keys.push_back({{"time", k.time}, {"value", v}});
    }
    return {{"path", t.path},
            {"property", t.property},
            {"interpolation", FieldCodec<ClipInterpolation>::Write(t.interpolation)},
            {"keys", keys}};
}

void FieldCodec<ClipEvent>::Read(ClipEvent& out, const json& j, LoadContext& ctx) {
    out = ClipEvent{};
    // The required members are tested together because the code below reads them without further
    // checks. A failure leaves a default event and defers nothing.
    if (!j.is_object() || !j.contains("time") || !j["time"].is_number() || !j.contains("target") ||
        !j["target"].is_string() || !j.contains("call") || !j["call"].is_string()) {
        ctx.Error("a clip event needs \"time\" (seconds), \"target\" and \"call\"");
        return;
    }
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "time" && it.key() != "target" && it.key() != "call" && it.key() != "arg") {
            LoadContext::FieldScope scope(ctx, "." + it.key());
            ctx.Error("unknown key of a clip event");
        }
    // A time too large for a float is mapped to -1 so that it shares the error for negative times.
    // The stored time then becomes 0, which keeps it in range.
    out.time = FitsFloat(j["time"].get<double>()) ? j["time"].get<float>() : -1.f;
    if (out.time < 0.f) {
        LoadContext::FieldScope scope(ctx, ".time");
        ctx.Error("a clip event's time must be >= 0");
        out.time = 0.f;
    }
    out.target = j["target"].get<std::string>();
    out.call = j["call"].get<std::string>();
    if (j.contains("arg")) {
        LoadContext::FieldScope scope(ctx, ".arg");
        ReadArg(out.arg, j["arg"], ctx);
    }
    // The target and its operation must exist, taking the argument given.
    ctx.Defer([e = out, objectPath = ctx.objectPath, field = ctx.field](LoadContext& c) {
        c.objectPath = objectPath;
        c.field = field + ".target";
        std::string path, type;
        SplitTarget(e.target, path, type);
        const std::string full = FullPath(OwnerPath(objectPath), path);
        if (AboveRoot(full)) {
            c.Error("\"" + e.target + "\" leads out of the file's objects");
            return;
        }
        // Without a type the operation is looked up on the object itself, otherwise on the
        // component. The casts to Object let one lookup serve both.
        Object* target = type.empty() ? static_cast<Object*>(c.ResolveObject(full))
                                      : static_cast<Object*>(c.ResolveComponent(full + ":" + type, nullptr));
        if (!target) return;
        const TypeInfo* info = Registry::Get().Of(*target);
        const OpInfo* op = info ? info->FindOp(e.call) : nullptr;
        c.field = field + ".call";
        if (!op) {
            c.Error("\"" + e.call + "\" is not an operation of " + (info ? info->name : "the target"));
            return;
        }
        const ArgKind given = KindOf(e.arg);
        // An int may stand for a float, since an author who writes 1 instead of 1.0 gives an int.
        // The reverse is refused.
        if (given != op->arg && !(given == ArgKind::Int && op->arg == ArgKind::Float))
            c.Error(fmt::format("\"{}\" takes {} but the event gives {}", e.call, ArgKindName(op->arg),
                                ArgKindName(given)));
    });
}

json FieldCodec<ClipEvent>::Write(const ClipEvent& e) {
    json j = {{"time", e.time}, {"target", e.target}, {"call", e.call}};
    // With no argument the member is left out, because ReadArg would refuse a null.
    if (!std::holds_alternative<std::monostate>(e.arg)) j["arg"] = ArgToJson(e.arg);
    return j;
}

}  // namespace engine
