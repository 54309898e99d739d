#pragma once
// The types a value of the data bank can hold, boxed for the shared store.
#include <string>
#include <variant>
#include "engine/core/Math.h"

namespace game {

using BankValue = std::variant<bool, float, int, engine::Quat, std::string, engine::Vec2, engine::Vec3>;

// The name of a bank type in messages.
template <class T>
constexpr const char* BankTypeName() {
    if constexpr (std::is_same_v<T, bool>)
        return "boolean";
    else if constexpr (std::is_same_v<T, float>)
        return "float";
    else if constexpr (std::is_same_v<T, int>)
        return "integer";
    else if constexpr (std::is_same_v<T, engine::Quat>)
        return "quaternion";
    else if constexpr (std::is_same_v<T, std::string>)
        return "string";
    else if constexpr (std::is_same_v<T, engine::Vec2>)
        return "Vector2";
    else if constexpr (std::is_same_v<T, engine::Vec3>)
        return "Vector3";
    else
        static_assert(sizeof(T) == 0, "not a data bank type");
}
const char* BankTypeName(const BankValue& v);

// What a value reads as when it cannot be read (the identity for rotations).
template <class T>
T BankDefault() {
    if constexpr (std::is_same_v<T, engine::Quat>)
        return engine::Quat{1.f, 0.f, 0.f, 0.f};
    else
        return T{};
}

}  // namespace game
