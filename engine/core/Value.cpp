/*
 * Names the kinds of operation argument and reads a Value's kind from its variant index.
 */
#include "engine/core/Value.h"

namespace engine {

const char* ArgKindName(ArgKind k) {
    switch (k) {
        case ArgKind::None:
            return "none";
        case ArgKind::Bool:
            return "bool";
        case ArgKind::Int:
            return "int";
        case ArgKind::Float:
            return "float";
        case ArgKind::String:
            return "string";
        case ArgKind::Vec2:
            return "vec2";
        case ArgKind::Vec3:
            return "vec3";
        case ArgKind::Vec4:
            return "vec4";
        case ArgKind::Quat:
            return "rotation";
    }
    return "?";
}

ArgKind KindOf(const Value& v) {
    // A float has index 3 and ArgKind::Float is 3; a type added to one list needs the same place
    // in the other.
    return static_cast<ArgKind>(v.index());  // same order as the variant
}

}  // namespace engine
