#pragma once
// The 32 named layers and masks of layers. Names come from the "Layers" data asset when one
// is loaded; these defaults hold until then.
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

struct LayerMask {
    uint32_t bits = 0xFFFFFFFFu;
    constexpr LayerMask() = default;
    constexpr explicit LayerMask(uint32_t b) : bits(b) {}
    constexpr bool Contains(int layer) const { return layer >= 0 && layer < 32 && (bits >> layer) & 1u; }
    static constexpr LayerMask Everything() { return LayerMask{0xFFFFFFFFu}; }
    static constexpr LayerMask Nothing() { return LayerMask{0u}; }
    static constexpr LayerMask Of(int layer) { return LayerMask{1u << layer}; }
    constexpr LayerMask operator|(LayerMask o) const { return LayerMask{bits | o.bits}; }
    bool operator==(const LayerMask&) const = default;
};

class Layers {
public:
    // -1 when no layer has that name.
    static int NameToLayer(std::string_view name);
    static const std::string& LayerToName(int layer);
    static void SetName(int layer, std::string name);
    // Mask of the named layers; unknown names are ignored.
    static LayerMask GetMask(std::initializer_list<std::string_view> names);
};

}  // namespace engine
