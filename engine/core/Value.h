#pragma once
// The argument of an operation called by a scene event, a clip event or a button.
#include <string>
#include <variant>
#include "engine/core/Math.h"

namespace engine {

using Value = std::variant<std::monostate, bool, int, float, std::string, Vec2, Vec3, Vec4, Quat>;

enum class ArgKind { None, Bool, Int, Float, String, Vec2, Vec3, Vec4, Quat };

const char* ArgKindName(ArgKind k);
ArgKind KindOf(const Value& v);

template <class A>
constexpr ArgKind ArgKindOf() {
    using D = std::decay_t<A>;
    if constexpr (std::is_same_v<D, bool>)
        return ArgKind::Bool;
    else if constexpr (std::is_same_v<D, int>)
        return ArgKind::Int;
    else if constexpr (std::is_same_v<D, float>)
        return ArgKind::Float;
    else if constexpr (std::is_same_v<D, std::string>)
        return ArgKind::String;
    else if constexpr (std::is_same_v<D, Vec2>)
        return ArgKind::Vec2;
    else if constexpr (std::is_same_v<D, Vec3>)
        return ArgKind::Vec3;
    else if constexpr (std::is_same_v<D, Vec4>)
        return ArgKind::Vec4;
    else if constexpr (std::is_same_v<D, Quat>)
        return ArgKind::Quat;
    else
        static_assert(sizeof(D) == 0, "unsupported operation argument type");
}

// Reads a Value of kind k as A (ints and floats convert into each other).
template <class A>
std::decay_t<A> ValueAs(const Value& v) {
    using D = std::decay_t<A>;
    if (auto* p = std::get_if<D>(&v)) return *p;
    if constexpr (std::is_same_v<D, float>) {
        if (auto* i = std::get_if<int>(&v)) return static_cast<float>(*i);
    }
    if constexpr (std::is_same_v<D, int>) {
        if (auto* f = std::get_if<float>(&v)) return static_cast<int>(*f);
    }
    return D{};
}

}  // namespace engine
