#pragma once
// The type registry: every component, data asset and plain record type declares, once and in
// its own .cpp file, its authored fields (with units and limits), its run-time state fields
// (shown in --dump) and the operations scene events, clip events and buttons may call.
//
//   LL_REGISTER_TYPE(FlockCore, "FlockCore") {
//       t.Field("startingCount", &FlockCore::startingCount, "size of the robber pool").Min(0);
//       t.State("insideLevel", &FlockCore::insideLevel);
//       t.Op("SpawnRobbers", &FlockCore::SpawnRobbers);
//   }
//
// The loader (engine/assets) reads JSON through these declarations; template instantiation
// copies fields through them; --dump writes them.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>
#include "engine/core/CloneMap.h"
#include "engine/core/Json.h"
#include "engine/core/Object.h"
#include "engine/core/Value.h"

namespace engine {

class GameObject;
class Component;
class LoadContext;

struct FieldInfo {
    std::string name;
    std::string doc;
    std::string typeName;
    // The authored form of the type in words ("list of @Sound", "enum: None | ControlsAndKey"),
    // for the field reference; asked late, once every type and enumeration is registered.
    std::function<std::string()> describeType;
    bool state = false;  // run-time state: dumped, never authored
    std::optional<double> min, max;
    // obj is the object (Object* for components and assets, the record itself for records).
    std::function<void(void* obj, const json& j, LoadContext& ctx)> read;
    std::function<json(const void* obj)> write;
    std::function<void(void* dst, const void* src, const CloneMap& map)> copy;
};

// Reports (through ctx) a number outside the field's declared limits; obj as for read.
void CheckFieldRange(const FieldInfo& f, const void* obj, LoadContext& ctx);

struct OpInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::function<void(Object* target, const Value& arg)> call;
};

enum class TypeKind { Component, Asset, Record };

// The per-frame passes a component type takes part in (bits), found when the type registers:
// the scene lists a component for a pass only when its class overrides that callback.
constexpr uint8_t kPassFixedUpdate = 1, kPassUpdate = 2, kPassLateUpdate = 4, kAllPasses = 7;

struct TypeInfo {
    std::string name;
    TypeKind kind = TypeKind::Component;
    std::type_index type = typeid(void);
    std::optional<std::type_index> base;
    bool abstract = false;
    std::function<std::unique_ptr<Object>()> createObject;  // components and assets
    std::function<std::shared_ptr<void>()> createRecord;    // records
    std::vector<FieldInfo> fields;                          // own fields only
    std::vector<OpInfo> ops;                                // own operations only
    uint8_t passes = kAllPasses;  // components: kPassUpdate ...; unregistered types take all

    const TypeInfo* baseInfo() const;
    // Own and inherited, base first.
    std::vector<const FieldInfo*> AllFields() const;
    const FieldInfo* FindField(std::string_view n) const;
    const OpInfo* FindOp(std::string_view n) const;
    bool IsA(const TypeInfo& other) const;
};

class Registry {
public:
    static Registry& Get();
    TypeInfo& Add(TypeInfo info);
    const TypeInfo* Find(std::string_view name) const;
    const TypeInfo* Find(std::type_index t) const;
    // The most derived registered type of a live object.
    const TypeInfo* Of(const Object& o) const;
    const std::map<std::string, TypeInfo*, std::less<>>& all() const { return byName_; }

    void AddEnum(std::type_index t, std::vector<std::string> names);
    const std::vector<std::string>* EnumNames(std::type_index t) const;

private:
    std::vector<std::unique_ptr<TypeInfo>> types_;
    std::map<std::string, TypeInfo*, std::less<>> byName_;
    std::unordered_map<std::type_index, TypeInfo*> byType_;
    std::unordered_map<std::type_index, std::vector<std::string>> enums_;
};

template <class E>
struct EnumRegistrar {
    explicit EnumRegistrar(std::vector<std::string> names) {
        Registry::Get().AddEnum(typeid(E), std::move(names));
    }
};

}  // namespace engine

#include "engine/core/FieldCodec.h"

namespace engine {

template <class T>
class TypeBuilder {
    template <class C>
    static constexpr uint8_t PassesOf() {
        using Base = void (Component::*)();
        return static_cast<uint8_t>((std::is_same_v<decltype(&C::FixedUpdate), Base> ? 0 : kPassFixedUpdate) |
                                    (std::is_same_v<decltype(&C::Update), Base> ? 0 : kPassUpdate) |
                                    (std::is_same_v<decltype(&C::LateUpdate), Base> ? 0 : kPassLateUpdate));
    }

public:
    TypeBuilder(const char* name, void (*body)(TypeBuilder<T>&)) {
        TypeInfo info;
        info.name = name;
        info.type = typeid(T);
        if constexpr (std::is_base_of_v<Component, T>) {
            info.kind = TypeKind::Component;
            info.passes = PassesOf<T>();
        } else if constexpr (std::is_base_of_v<Object, T>)
            info.kind = TypeKind::Asset;
        else
            info.kind = TypeKind::Record;
        if constexpr (std::is_abstract_v<T>) {
            info.abstract = true;
        } else if constexpr (std::is_base_of_v<Object, T>) {
            info.createObject = [] { return std::unique_ptr<Object>(new T()); };
        } else {
            info.createRecord = [] { return std::make_shared<T>(); };
        }
        info_ = &Registry::Get().Add(std::move(info));
        body(*this);
    }

    template <class B>
    TypeBuilder& Base() {
        static_assert(std::is_base_of_v<B, T>);
        info_->base = std::type_index(typeid(B));
        return *this;
    }

    template <class M, class C>
    TypeBuilder& Field(const char* name, M C::*member, const char* doc = "") {
        info_->fields.push_back(MakeField<M, C>(name, member, doc, false));
        return *this;
    }
    template <class M, class C>
    TypeBuilder& State(const char* name, M C::*member, const char* doc = "") {
        info_->fields.push_back(MakeField<M, C>(name, member, doc, true));
        return *this;
    }
    // Limits of the last declared field (checked by the loader).
    TypeBuilder& Min(double v) {
        info_->fields.back().min = v;
        return *this;
    }
    TypeBuilder& Max(double v) {
        info_->fields.back().max = v;
        return *this;
    }
    TypeBuilder& Range(double lo, double hi) { return Min(lo).Max(hi); }

    template <class C>
    TypeBuilder& Op(const char* name, void (C::*fn)()) {
        info_->ops.push_back(
            OpInfo{name, ArgKind::None, [fn](Object* o, const Value&) { (Cast<C>(o)->*fn)(); }});
        return *this;
    }
    template <class C, class A>
    TypeBuilder& Op(const char* name, void (C::*fn)(A)) {
        info_->ops.push_back(OpInfo{name, ArgKindOf<A>(),
                                    [fn](Object* o, const Value& v) { (Cast<C>(o)->*fn)(ValueAs<A>(v)); }});
        return *this;
    }
    // An operation implemented by a free function or lambda on the object.
    TypeBuilder& OpFn(const char* name, ArgKind arg, std::function<void(T&, const Value&)> fn) {
        info_->ops.push_back(OpInfo{name, arg, [fn](Object* o, const Value& v) { fn(*Cast<T>(o), v); }});
        return *this;
    }

private:
    template <class C>
    static C* Cast(Object* o) {
        return static_cast<C*>(o);
    }
    template <class C>
    static C* CastVoid(void* o) {
        if constexpr (std::is_base_of_v<Object, C>)
            return static_cast<C*>(static_cast<Object*>(o));
        else
            return static_cast<C*>(o);
    }
    template <class C>
    static const C* CastVoid(const void* o) {
        if constexpr (std::is_base_of_v<Object, C>)
            return static_cast<const C*>(static_cast<const Object*>(o));
        else
            return static_cast<const C*>(o);
    }
    template <class M, class C>
    static FieldInfo MakeField(const char* name, M C::*member, const char* doc, bool state) {
        FieldInfo f;
        f.name = name;
        f.doc = doc;
        f.state = state;
        f.typeName = FieldCodec<M>::TypeName();
        f.describeType = [] { return DescribeFieldType<M>(); };
        f.read = [member](void* o, const json& j, LoadContext& ctx) {
            FieldCodec<M>::Read(CastVoid<C>(o)->*member, j, ctx);
        };
        f.write = [member](const void* o) { return FieldCodec<M>::Write(CastVoid<C>(o)->*member); };
        f.copy = [member](void* d, const void* s, const CloneMap& map) {
            FieldCodec<M>::Copy(CastVoid<C>(d)->*member, CastVoid<C>(s)->*member, map);
        };
        return f;
    }
    TypeInfo* info_;
};

}  // namespace engine

#define LL_REGISTER_TYPE_AS(T, IDENT, NAME)                                                             \
    static void ll_register_##IDENT(::engine::TypeBuilder<T>& t);                                       \
    [[maybe_unused]] static const ::engine::TypeBuilder<T> ll_registered_##IDENT{NAME,                  \
                                                                                 &ll_register_##IDENT}; \
    static void ll_register_##IDENT([[maybe_unused]] ::engine::TypeBuilder<T>& t)
#define LL_REGISTER_TYPE(T, NAME) LL_REGISTER_TYPE_AS(T, T, NAME)
#define LL_REGISTER_ENUM(E, ...)                                           \
    [[maybe_unused]] static const ::engine::EnumRegistrar<E> ll_enum_##E { \
        std::vector<std::string> {                                         \
            __VA_ARGS__                                                    \
        }                                                                  \
    }
