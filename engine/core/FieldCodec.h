/*
 * Picks, at compile time and from a field's C++ type, the static functions that load, dump and
 * clone it. Lists and maps call the codec of their element type, and plain records go through
 * their registered TypeInfo to ReadRecord, WriteRecord and CopyRecord, so nested data is handled
 * by recursion. References to scene objects load in two steps: Read only queues the path with the
 * LoadContext, and the queued function fills the field later. Copy passes one CloneMap down
 * through every level so that a Ref deep inside a list or map can be redirected. DescribeFieldType
 * walks the same types to produce text for authors.
 */
#pragma once
// How each field type is read from JSON, written to JSON and copied between objects.
// Bad authored data never throws: every reader reports through the LoadContext and leaves the
// field at its default.
#include <map>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <vector>
#include "engine/core/Assert.h"
#include "engine/core/CloneMap.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Json.h"
#include "engine/core/Layers.h"
#include "engine/core/LoadContext.h"
#include "engine/core/Math.h"
#include "engine/core/SceneEvent.h"
#include "engine/core/Template.h"

namespace engine {

struct TypeInfo;
// Returns null for a type that was never registered; callers here test for it before use.
const TypeInfo* FindTypeInfo(std::type_index t);
// The position in the list is the enumerator's value, which both directions of the enum codec rely
// on. Null means that no names were registered.
const std::vector<std::string>* FindEnumNames(std::type_index t);
void ReadRecord(const TypeInfo& info, void* record, const json& j, LoadContext& ctx);
json WriteRecord(const TypeInfo& info, const void* record);
void CopyRecord(const TypeInfo& info, void* dst, const void* src, const CloneMap& map);
std::string JsonTypeName(const json& j);

namespace codec {
bool ReadFloat(float& out, const json& j, LoadContext& ctx);
bool ReadInt(int& out, const json& j, LoadContext& ctx);
// Returns whether out may be used; VecCodec discards its buffer on false.
bool ReadVec(float* out, int n, const json& j, LoadContext& ctx);
bool ReadColor(Color& out, const json& j, LoadContext& ctx);
bool ReadQuat(Quat& out, const json& j, LoadContext& ctx);
// The caller casts the result to its asset type with static_cast, so it must be null or an object
// that really is of type t.
Object* ReadAssetRef(const json& j, LoadContext& ctx, std::type_index t);
void ReadSceneEvent(SceneEvent& out, const json& j, LoadContext& ctx);
void ReadTemplate(TemplateRef& out, const json& j, LoadContext& ctx);
void ReadLayerMask(LayerMask& out, const json& j, LoadContext& ctx);
json WriteObjectRef(const Object* o);
json WriteSceneEvent(const SceneEvent& e);
void CopySceneEvent(SceneEvent& dst, const SceneEvent& src, const CloneMap& map);
std::string AssetName(const Object* asset);
// The load error of a field whose record type was never registered.
std::string UnregisteredRecord(const std::type_info& t);
}  // namespace codec

// Together with is_vector, lets DescribeFieldType recognise a wrapper and get at the type inside
// it.
template <class T>
struct is_ref : std::false_type {};
template <class T>
struct is_ref<Ref<T>> : std::true_type {
    using type = T;
};
template <class T>
struct is_vector : std::false_type {};
template <class T, class A>
struct is_vector<std::vector<T, A>> : std::true_type {
    using type = T;
};

// Enable exists so that a specialisation can be selected by a condition, as the enum and asset
// pointer ones are; those for a concrete type ignore it. Any type without a specialisation lands
// here and is treated as a record, so a new kind of field needs its own codec with the same four
// functions: TypeName, Read, Write and Copy.
template <class T, class Enable = void>
struct FieldCodec {
    // Plain records registered with LL_REGISTER_TYPE. A record type that was never registered
    // is reported on the field that uses it (load), written as null (dump) and copied whole.
    static const char* TypeName() { return "record"; }
    static void Read(T& out, const json& j, LoadContext& ctx) {
        if (const TypeInfo* info = FindTypeInfo(typeid(T)))
            ReadRecord(*info, &out, j, ctx);
        else
            ctx.Error(codec::UnregisteredRecord(typeid(T)));
    }
    static json Write(const T& v) {
        const TypeInfo* info = FindTypeInfo(typeid(T));
        return info ? WriteRecord(*info, &v) : json(nullptr);
    }
    // CopyRecord receives the map and can redirect references field by field. The fallback is
    // plain assignment, which never consults the map, so a Ref inside such a record would still
    // point at the source's objects.
    static void Copy(T& d, const T& s, const CloneMap& map) {
        const TypeInfo* info = FindTypeInfo(typeid(T));
        LL_ASSERT(info, "copy of a record whose type was never registered");
        if (info)
            CopyRecord(*info, &d, &s, map);
        else
            d = s;
    }
};

template <>
struct FieldCodec<bool> {
    static const char* TypeName() { return "bool"; }
    // Strict about type: the number 1 or the string "true" is reported as an error and out keeps
    // its value.
    static void Read(bool& out, const json& j, LoadContext& ctx) {
        if (j.is_boolean())
            out = j.get<bool>();
        else
            ctx.Error("expected a boolean, got " + JsonTypeName(j));
    }
    static json Write(bool v) { return v; }
    static void Copy(bool& d, const bool& s, const CloneMap&) { d = s; }
};

template <>
struct FieldCodec<int> {
    static const char* TypeName() { return "int"; }
    static void Read(int& out, const json& j, LoadContext& ctx) { codec::ReadInt(out, j, ctx); }
    static json Write(int v) { return v; }
    static void Copy(int& d, const int& s, const CloneMap&) { d = s; }
};

template <>
struct FieldCodec<float> {
    static const char* TypeName() { return "float"; }
    static void Read(float& out, const json& j, LoadContext& ctx) { codec::ReadFloat(out, j, ctx); }
    static json Write(float v) { return v; }
    static void Copy(float& d, const float& s, const CloneMap&) { d = s; }
};

template <>
struct FieldCodec<std::string> {
    static const char* TypeName() { return "string"; }
    static void Read(std::string& out, const json& j, LoadContext& ctx) {
        if (j.is_string())
            out = j.get<std::string>();
        else
            ctx.Error("expected a string, got " + JsonTypeName(j));
    }
    static json Write(const std::string& v) { return v; }
    static void Copy(std::string& d, const std::string& s, const CloneMap&) { d = s; }
};

template <int N>
struct VecCodec {
    using V = glm::vec<N, float, glm::defaultp>;
    static const char* TypeName() { return N == 2 ? "vec2" : N == 3 ? "vec3" : "vec4"; }
    // Reads into a buffer first, so that a failed read cannot leave out with only some of its
    // components replaced.
    static void Read(V& out, const json& j, LoadContext& ctx) {
        float tmp[N];
        if (codec::ReadVec(tmp, N, j, ctx))
            for (int i = 0; i < N; ++i) out[i] = tmp[i];
    }
    static json Write(const V& v) {
        json a = json::array();
        for (int i = 0; i < N; ++i) a.push_back(v[i]);
        return a;
    }
    static void Copy(V& d, const V& s, const CloneMap&) { d = s; }
};
template <>
struct FieldCodec<Vec2> : VecCodec<2> {};
template <>
struct FieldCodec<Vec3> : VecCodec<3> {};
template <>
struct FieldCodec<Vec4> : VecCodec<4> {};

template <>
struct FieldCodec<Color> {
    static const char* TypeName() { return "color"; }
    static void Read(Color& out, const json& j, LoadContext& ctx) { codec::ReadColor(out, j, ctx); }
    static json Write(const Color& c) { return json::array({c.r, c.g, c.b, c.a}); }
    static void Copy(Color& d, const Color& s, const CloneMap&) { d = s; }
};

template <>
struct FieldCodec<Quat> {
    static const char* TypeName() { return "rotation"; }
    static void Read(Quat& out, const json& j, LoadContext& ctx) { codec::ReadQuat(out, j, ctx); }
    // The order is x, y, z and then w, with the scalar part last.
    static json Write(const Quat& q) { return json::array({q.x, q.y, q.z, q.w}); }
    static void Copy(Quat& d, const Quat& s, const CloneMap&) { d = s; }
};

template <>
struct FieldCodec<LayerMask> {
    static const char* TypeName() { return "layer mask"; }
    static void Read(LayerMask& out, const json& j, LoadContext& ctx) { codec::ReadLayerMask(out, j, ctx); }
    // Dumped as the raw bit pattern, a single number, and not as layer names.
    static json Write(const LayerMask& m) { return m.bits; }
    static void Copy(LayerMask& d, const LayerMask& s, const CloneMap&) { d = s; }
};

template <>
struct FieldCodec<SceneEvent> {
    static const char* TypeName() { return "scene event"; }
    static void Read(SceneEvent& out, const json& j, LoadContext& ctx) { codec::ReadSceneEvent(out, j, ctx); }
    static json Write(const SceneEvent& e) { return codec::WriteSceneEvent(e); }
    // Needs the map, unlike the plain value codecs around it, so it cannot be reduced to an
    // assignment.
    static void Copy(SceneEvent& d, const SceneEvent& s, const CloneMap& map) {
        codec::CopySceneEvent(d, s, map);
    }
};

template <>
struct FieldCodec<TemplateRef> {
    static const char* TypeName() { return "template"; }
    static void Read(TemplateRef& out, const json& j, LoadContext& ctx) { codec::ReadTemplate(out, j, ctx); }
    // A reference without a name is dumped as null, so it stays distinguishable from a named one.
    static json Write(const TemplateRef& t) { return t.name.empty() ? json(nullptr) : json(t.name); }
    static void Copy(TemplateRef& d, const TemplateRef& s, const CloneMap&) { d = s; }
};

// Enumerations: authored by name (or by number).
template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static const char* TypeName() { return "enum"; }
    // A name is turned into its index in the registered list, so enumerators must run from 0
    // without gaps and in the order of the names. With the names Open and Closed, "Closed" and 1
    // both give value 1, while 2 reports "unknown value 2 (one of: Open, Closed)". On every error
    // path out is left untouched.
    static void Read(E& out, const json& j, LoadContext& ctx) {
        const auto* names = FindEnumNames(typeid(E));
        // Dereferences names, so it may be called only where names is known to be non-null; both
        // uses below sit behind that check.
        auto all = [names] {
            std::string list;
            for (auto& n : *names) list += (list.empty() ? "" : ", ") + n;
            return list;
        };
        if (j.is_number_integer()) {
            const int64_t v = j.get<int64_t>();
            // The range check needs the list of names. An enum with no registered names takes the
            // integer as it stands.
            if (names && (v < 0 || v >= static_cast<int64_t>(names->size()))) {
                ctx.Error("unknown value " + std::to_string(v) + " (one of: " + all() + ")");
                return;
            }
            out = static_cast<E>(v);
            return;
        }
        if (j.is_string() && names) {
            const std::string s = j.get<std::string>();
            for (size_t i = 0; i < names->size(); ++i)
                if ((*names)[i] == s) {
                    out = static_cast<E>(i);
                    return;
                }
            ctx.Error("unknown value \"" + s + "\" (one of: " + all() + ")");
            return;
        }
        ctx.Error("expected an enumeration name, got " + JsonTypeName(j));
    }
    static json Write(const E& v) {
        const auto* names = FindEnumNames(typeid(E));
        // A negative value becomes a huge size_t, fails the bound below and is therefore written
        // as a number instead of indexing the list.
        const auto i = static_cast<size_t>(v);
        if (names && i < names->size()) return (*names)[i];
        return static_cast<int>(v);
    }
    static void Copy(E& d, const E& s, const CloneMap&) { d = s; }
};

// Scene objects and components in the same file, by path ("Doors/Door1", "Doors/Door1:SlidingDoor").
template <class T>
struct FieldCodec<Ref<T>> {
    static const char* TypeName() {
        return std::is_same_v<T, GameObject> ? "object reference" : "component reference";
    }
    static void Read(Ref<T>& out, const json& j, LoadContext& ctx) {
        static_assert(std::is_same_v<T, GameObject> || std::is_base_of_v<Component, T>,
                      "Ref fields hold objects or components");
        // Clearing first means that null, a wrong JSON type and a path that does not resolve all
        // end with an empty reference.
        out.reset();
        if (j.is_null()) return;
        if (!j.is_string()) {
            ctx.Error("expected a path, got " + JsonTypeName(j));
            return;
        }
        // Resolved once the file's whole tree exists; the field's storage is stable by then.
        Ref<T>* slot = &out;
        // The field name and object path are captured by value because the context will have moved
        // on to other fields by the time this runs. Restoring them makes an error raised during
        // resolution name the field that holds the path. The slot is a raw address, so the object
        // being loaded must neither move nor be destroyed before the deferred functions have run.
        ctx.Defer([slot, path = j.get<std::string>(), field = ctx.field,
                   objectPath = ctx.objectPath](LoadContext& c) {
            c.field = field;
            c.objectPath = objectPath;
            if constexpr (std::is_same_v<T, GameObject>) {
                if (GameObject* g = c.ResolveObject(path)) *slot = Ref<GameObject>(g);
            } else {
                // The dynamic_cast is the final type check: a component that is not a T leaves the
                // slot empty.
                if (Component* comp = c.ResolveComponent(path, FindTypeInfo(typeid(T))))
                    if (T* t = dynamic_cast<T*>(comp)) *slot = Ref<T>(t);
            }
        });
    }
    static json Write(const Ref<T>& r) { return codec::WriteObjectRef(r.get()); }
    // An empty source also clears the destination, which may already hold a reference. The
    // static_cast further down requires that whatever the map returns for src is a T.
    static void Copy(Ref<T>& d, const Ref<T>& s, const CloneMap& map) {
        T* src = s.get();
        if (!src) {
            d.reset();
            return;
        }
        d = Ref<T>(static_cast<T*>(map.Map(src)));
    }
};

// Data assets, shared by reference ("@Name" or "Name").
template <class T>
struct FieldCodec<T*, std::enable_if_t<std::is_base_of_v<Object, T>>> {
    static const char* TypeName() { return "asset reference"; }
    static void Read(T*& out, const json& j, LoadContext& ctx) {
        // Assigns whatever comes back, so a null result replaces the pointer the field held
        // before.
        out = static_cast<T*>(codec::ReadAssetRef(j, ctx, typeid(T)));
    }
    static json Write(T* const& v) {
        if (!v) return json(nullptr);
        // Appended rather than "@" + name: g++ 12 at -O3 warns falsely (-Wrestrict) on the latter.
        std::string ref = "@";
        ref += codec::AssetName(v);
        return json(ref);
    }
    // Copies only the pointer: the clone and its source share one asset, and the map is not
    // involved.
    static void Copy(T*& d, T* const& s, const CloneMap&) { d = s; }
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static std::string TypeNameStr() { return std::string("list of ") + FieldCodec<T>::TypeName(); }
    static const char* TypeName() { return "list"; }
    // Anything but an array leaves the old list in place; an array replaces it entirely. A bad
    // element does not shorten the list, since its slot already exists and the error is reported
    // under its index, such as "[2]".
    static void Read(std::vector<T>& out, const json& j, LoadContext& ctx) {
        if (!j.is_array()) {
            ctx.Error("expected a list, got " + JsonTypeName(j));
            return;
        }
        out.clear();
        // Sized once, before any element is read. Ref elements give their own address to Defer,
        // and growing the vector afterwards could reallocate it and leave those addresses
        // dangling.
        out.resize(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            // (Appended, not "[" + ...: g++ 12 -O3 warns falsely about the latter.)
            LoadContext::FieldScope scope(ctx, std::string("[").append(std::to_string(i)).append("]"));
            ReadElement(out, i, j[i], ctx);
        }
    }
    static json Write(const std::vector<T>& v) {
        json a = json::array();
        for (const auto& e : v) a.push_back(FieldCodec<T>::Write(e));
        return a;
    }
    // d and s must be different lists, because d is emptied before s is read. Fresh elements also
    // ensure that nothing from the old contents of d survives.
    static void Copy(std::vector<T>& d, const std::vector<T>& s, const CloneMap& map) {
        d.clear();
        d.resize(s.size());
        for (size_t i = 0; i < s.size(); ++i) FieldCodec<T>::Copy(d[i], s[i], map);
    }

private:
    static void ReadElement(std::vector<T>& out, size_t i, const json& j, LoadContext& ctx) {
        // std::vector<bool> packs its elements and yields a proxy rather than a bool&, so the
        // value goes through a local. A failed read therefore stores false.
        if constexpr (std::is_same_v<T, bool>) {
            bool b = false;
            FieldCodec<bool>::Read(b, j, ctx);
            out[i] = b;
        } else {
            FieldCodec<T>::Read(out[i], j, ctx);
        }
    }
};

// Maps from names to values, authored as JSON objects.
template <class T>
struct FieldCodec<std::map<std::string, T>> {
    static const char* TypeName() { return "map"; }
    static void Read(std::map<std::string, T>& out, const json& j, LoadContext& ctx) {
        if (!j.is_object()) {
            ctx.Error("expected an object of named values, got " + JsonTypeName(j));
            return;
        }
        out.clear();
        for (auto it = j.begin(); it != j.end(); ++it) {
            LoadContext::FieldScope scope(ctx, "." + it.key());
            // The entry is created before its value is read, so a bad value still leaves its key
            // in the map. Entries of a std::map do not move when others are inserted, which keeps
            // the addresses of deferred Ref values valid.
            FieldCodec<T>::Read(out[it.key()], it.value(), ctx);
        }
    }
    static json Write(const std::map<std::string, T>& m) {
        json o = json::object();
        for (auto& [k, v] : m) o[k] = FieldCodec<T>::Write(v);
        return o;
    }
    // As with lists, d must not be the same map as s, since it is cleared first.
    static void Copy(std::map<std::string, T>& d, const std::map<std::string, T>& s, const CloneMap& map) {
        d.clear();
        for (auto& [k, v] : s) FieldCodec<T>::Copy(d[k], v, map);
    }
};

}  // namespace engine

namespace engine {

std::string TypeInfoName(std::type_index t);  // the registered name, or "" when none

// What an author writes for a field of type M, in words (the field reference).
template <class M>
std::string DescribeFieldType() {
    // Wrappers are peeled off one at a time, so a vector of vectors of float reads "list of list
    // of float".
    if constexpr (is_vector<M>::value) {
        return "list of " + DescribeFieldType<typename is_vector<M>::type>();
    } else if constexpr (std::is_enum_v<M>) {
        std::string out = "enum";
        // The first name follows a colon and later ones a bar, as in "enum: Open | Closed".
        // Without registered names the text is just "enum".
        if (const auto* names = FindEnumNames(typeid(M)))
            for (size_t i = 0; i < names->size(); ++i) out += (i ? " | " : ": ") + (*names)[i];
        return out;
    } else if constexpr (is_ref<M>::value) {
        using T = typename is_ref<M>::type;
        if constexpr (std::is_same_v<T, GameObject>)
            return "object path";
        else
            return "component path (" + TypeInfoName(typeid(T)) + ")";
    } else if constexpr (std::is_pointer_v<M>) {
        const std::string name = TypeInfoName(typeid(std::remove_pointer_t<M>));
        return "@asset" + (name.empty() ? std::string() : " (" + name + ")");
    } else {
        const std::string t = FieldCodec<M>::TypeName();
        // Matches the literal returned by the primary template's TypeName; changing one without
        // the other would drop record names from the text. An unregistered record is described as
        // plain "record".
        if (t == "record") {
            const std::string name = TypeInfoName(typeid(M));
            return name.empty() ? t : "record " + name;
        }
        return t;
    }
}

}  // namespace engine
