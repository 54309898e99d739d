/*
 * Moves the fields of registered types between JSON and memory, and copies and range-checks them.
 * ReadRecord looks up each key in the TypeInfo and hands its value to that field's read function;
 * the codec functions convert single values such as numbers, colours and references. Problems are
 * reported to the LoadContext and ReadRecord carries on with the next key, so one pass can report
 * several.
 */
#include "engine/core/FieldCodec.h"

#include <fmt/format.h>
#include <cmath>
#include <limits>
#include "engine/core/DataAsset.h"
#include "engine/core/JsonInput.h"
#include "engine/core/Registry.h"

namespace engine {

// ---- Records ----
void ReadRecord(const TypeInfo& info, void* record, const json& j, LoadContext& ctx) {
    if (!j.is_object()) {
        ctx.Error("expected an object (" + info.name + "), got " + JsonTypeName(j));
        return;
    }
    // Walks the keys that are present, so a field left out of the JSON keeps the value the record
    // already had.
    for (auto it = j.begin(); it != j.end(); ++it) {
        const FieldInfo* f = info.FindField(it.key());
        // Lives until the end of this iteration, so it covers errors from both the read and the
        // range check.
        LoadContext::FieldScope scope(ctx, "." + it.key());
        if (!f) {
            ctx.Error("unknown field of " + info.name);
            continue;
        }
        if (f->state) {
            ctx.Error("run-time state of " + info.name + " cannot be authored");
            continue;
        }
        f->read(record, it.value(), ctx);
        // Runs on the value already stored: an error here neither clamps nor undoes it.
        CheckFieldRange(*f, record, ctx);
    }
}

void CheckFieldRange(const FieldInfo& f, const void* obj, LoadContext& ctx) {
    if (!f.min && !f.max) return;
    // Writing the field back to JSON lets one check serve every numeric type. A field that writes
    // a list or a string is not checked.
    const json v = f.write(obj);
    if (!v.is_number()) return;
    const double d = v.get<double>();
    // Both bounds are inclusive and either may be missing: 25.5 against only a maximum of 20.5
    // reads "25.5 is outside ..20.5".
    if ((f.min && d < *f.min) || (f.max && d > *f.max)) {
        ctx.Error(fmt::format("{} is outside {}..{}", d, f.min ? fmt::format("{}", *f.min) : "",
                              f.max ? fmt::format("{}", *f.max) : ""));
    }
}

// Makes no check for run-time state, unlike ReadRecord, which refuses such fields.
json WriteRecord(const TypeInfo& info, const void* record) {
    json o = json::object();
    for (const FieldInfo* f : info.AllFields()) o[f->name] = f->write(record);
    return o;
}

void CopyRecord(const TypeInfo& info, void* dst, const void* src, const CloneMap& map) {
    // The map lets a field that refers to an object inside the copied tree point at the copy;
    // other references stay as they are.
    for (const FieldInfo* f : info.AllFields()) f->copy(dst, src, map);
}

std::string JsonTypeName(const json& j) {
    switch (j.type()) {
        case json::value_t::null:
            return "null";
        case json::value_t::object:
            return "an object";
        case json::value_t::array:
            return "a list";
        case json::value_t::string:
            return "a string";
        case json::value_t::boolean:
            return "a boolean";
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
            return "an integer";
        case json::value_t::number_float:
            return "a number";
        // Binary and discarded values, which JSON text does not produce by itself.
        default:
            return "a value";
    }
}

// ---- Field types ----
namespace codec {

bool ReadFloat(float& out, const json& j, LoadContext& ctx) {
    if (!j.is_number()) {
        ctx.Error("expected a number, got " + JsonTypeName(j));
        return false;
    }
    const double d = j.get<double>();
    // Checked as a double before narrowing, so on failure out keeps its old value.
    if (!FitsFloat(d)) {
        ctx.Error(fmt::format("{} is beyond the range of a float", d));
        return false;
    }
    out = static_cast<float>(d);
    return true;
}

bool ReadInt(int& out, const json& j, LoadContext& ctx) {
    // Must come before the signed branch: is_number_integer is true for unsigned values too, and
    // reading 18446744073709551615 as int64_t would turn it into -1.
    if (j.is_number_unsigned() &&
        j.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int>::max())) {
        ctx.Error(fmt::format("{} does not fit an integer", j.get<uint64_t>()));
        return false;
    }
    if (j.is_number_integer()) {
        const int64_t v = j.get<int64_t>();
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
            ctx.Error(fmt::format("{} does not fit an integer", v));
            return false;
        }
        out = static_cast<int>(v);
        return true;
    }
    if (j.is_number_float()) {
        // The range first: casting a float beyond int to int is undefined.
        const double d = j.get<double>();
        // A whole number written as a float is accepted, so 3.0 reads as 3, while 3.5 falls
        // through to the error at the end.
        if (std::isfinite(d) && d == std::trunc(d)) {
            if (d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max()) {
                ctx.Error(fmt::format("{} does not fit an integer", d));
                return false;
            }
            out = static_cast<int>(d);
            return true;
        }
    }
    ctx.Error("expected an integer, got " + JsonTypeName(j));
    return false;
}

bool ReadVec(float* out, int n, const json& j, LoadContext& ctx) {
    // The caller's array must hold n floats; a list of another length is refused before anything
    // is written.
    if (!j.is_array() || static_cast<int>(j.size()) != n) {
        ctx.Error(fmt::format("expected a list of {} numbers, got {}", n, JsonTypeName(j)));
        return false;
    }
    for (int i = 0; i < n; ++i) {
        if (!j[static_cast<size_t>(i)].is_number()) {
            ctx.Error(fmt::format("expected a list of {} numbers", n));
            return false;
        }
        const double d = j[static_cast<size_t>(i)].get<double>();
        if (!FitsFloat(d)) {
            ctx.Error(fmt::format("{} is beyond the range of a float", d));
            return false;
        }
        // Written one by one, so when a later element fails the earlier ones have already changed.
        // Callers that must keep their old value read into a local array first, as ReadQuat does.
        out[i] = static_cast<float>(d);
    }
    return true;
}

bool ReadColor(Color& out, const json& j, LoadContext& ctx) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        // The leading # is optional.
        if (!s.empty() && s[0] == '#') s = s.substr(1);
        if (s.size() == 6 || s.size() == 8) {
            // Alpha starts at 255, so six digits mean opaque: "#FF8000" gives 255, 128, 0, 255, or
            // about 1, 0.5, 0, 1.
            unsigned v[4] = {0, 0, 0, 255};
            bool ok = true;
            for (size_t i = 0; i < s.size() / 2; ++i) {
                try {
                    v[i] = static_cast<unsigned>(std::stoul(s.substr(i * 2, 2), nullptr, 16));
                } catch (...) {
                    ok = false;
                }
            }
            if (ok) {
                out = Color{v[0] / 255.f, v[1] / 255.f, v[2] / 255.f, v[3] / 255.f};
                return true;
            }
        }
        ctx.Error("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got \"" + j.get<std::string>() + "\"");
        return false;
    }
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        // Alpha stays 1 when only three numbers are given. Values are not limited to 0..1, so a
        // component of 2 is kept.
        float c[4] = {1, 1, 1, 1};
        for (size_t i = 0; i < j.size(); ++i) {
            if (!j[i].is_number() || !FitsFloat(j[i].get<double>())) {
                ctx.Error("expected a colour [r, g, b(, a)] of finite numbers");
                return false;
            }
            c[i] = static_cast<float>(j[i].get<double>());
        }
        out = Color{c[0], c[1], c[2], c[3]};
        return true;
    }
    ctx.Error("expected a colour [r, g, b(, a)] or \"#RRGGBB\", got " + JsonTypeName(j));
    return false;
}

bool ReadQuat(Quat& out, const json& j, LoadContext& ctx) {
    if (j.is_array() && j.size() == 3) {
        float e[3];
        // Read into a local array, so a bad element leaves out untouched.
        if (!ReadVec(e, 3, j, ctx)) return false;
        out = math::Euler(Vec3{e[0], e[1], e[2]});
        return true;
    }
    if (j.is_array() && j.size() == 4) {
        float q[4];
        if (!ReadVec(q, 4, j, ctx)) return false;
        // JSON lists x, y, z, w but the constructor takes w first, hence q[3] in front.
        // Normalizing lets authors write any scale: [0, 0, 0, 2] becomes the identity.
        out = glm::normalize(Quat{q[3], q[0], q[1], q[2]});
        return true;
    }
    ctx.Error("expected Euler angles [x, y, z] in degrees or a quaternion [x, y, z, w], got " +
              JsonTypeName(j));
    return false;
}

Object* ReadAssetRef(const json& j, LoadContext& ctx, std::type_index t) {
    // Null is a valid way to author "no asset", so it reports nothing; the wrong type below
    // returns nullptr as well, but with an error.
    if (j.is_null()) return nullptr;
    // The asset itself, in place: one file less per room in the catalogue.
    if (j.is_object()) return ctx.DefineAsset(j, FindTypeInfo(t));
    if (!j.is_string()) {
        ctx.Error("expected an asset name \"@Name\" or the asset written in place {\"name\": ...}, got " +
                  JsonTypeName(j));
        return nullptr;
    }
    std::string name = j.get<std::string>();
    // "@Name" and "Name" resolve alike.
    if (!name.empty() && name[0] == '@') name = name.substr(1);
    return ctx.ResolveAsset(name, FindTypeInfo(t));
}

void ReadTemplate(TemplateRef& out, const json& j, LoadContext& ctx) {
    // Cleared first, so null or a value of the wrong type leaves an empty reference rather than
    // the previous one.
    out = TemplateRef{};
    if (j.is_null()) return;
    if (!j.is_string()) {
        ctx.Error("expected a template file name, got " + JsonTypeName(j));
        return;
    }
    out.name = j.get<std::string>();
    // The name is stored before the lookup, so it is kept whatever the lookup returns.
    out.prototype = ctx.ResolveTemplate(out.name);
}

void ReadLayerMask(LayerMask& out, const json& j, LoadContext& ctx) {
    if (j.is_number_integer()) {
        // A negative number is an integer but not unsigned, so it ends in the error below together
        // with values over 32 bits.
        if (j.is_number_unsigned() && j.get<uint64_t>() <= std::numeric_limits<uint32_t>::max()) {
            out.bits = static_cast<uint32_t>(j.get<uint64_t>());
            return;
        }
        ctx.Error("a layer mask number holds 32 bits, got " + ShortDump(j));
        return;
    }
    if (j.is_string() && j.get<std::string>() == "Everything") {
        out = LayerMask::Everything();
        return;
    }
    if (!j.is_array()) {
        ctx.Error("expected a list of layer names, got " + JsonTypeName(j));
        return;
    }
    // The list replaces the mask instead of adding to it, so an empty list selects no layers.
    out.bits = 0;
    for (auto& e : j) {
        const int l = e.is_string() ? Layers::NameToLayer(e.get<std::string>()) : -1;
        // An unknown name is reported and skipped while the others still count. Layers 1 and 3
        // give bits 2 | 8 = 10.
        if (l < 0)
            ctx.Error("unknown layer " + ShortDump(e));
        else
            out.bits |= 1u << l;
    }
}

std::string AssetName(const Object* asset) {
    // The cast yields null both for a null pointer and for an object that is not a DataAsset, and
    // either gives an empty name.
    auto* a = dynamic_cast<const DataAsset*>(asset);
    return a ? a->name() : "";
}

json WriteObjectRef(const Object* o) {
    // Null becomes JSON null. A game object is written as its path, a component as path:Type, such
    // as "Doors/Door1:SlidingDoor", and an asset as "@Name", the form ReadAssetRef accepts. Other
    // kinds of object also become null.
    if (!o) return nullptr;
    if (auto* g = dynamic_cast<const GameObject*>(o)) return g->path();
    if (auto* c = dynamic_cast<const Component*>(o)) return c->gameObject().path() + ":" + c->typeName();
    if (auto* a = dynamic_cast<const DataAsset*>(o)) return "@" + a->name();
    return nullptr;
}

// The text from type_info::name depends on the compiler and may be a mangled name.
std::string UnregisteredRecord(const std::type_info& t) {
    return std::string("a record of a type that was never registered (") + t.name() + ")";
}

}  // namespace codec
}  // namespace engine
