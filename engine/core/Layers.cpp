/*
 * Keeps one table of 32 layer names for the process and uses it to turn names into indices and
 * masks. The table is built by the first call that needs it, and SetName edits it in place, so
 * later lookups see the new name.
 */
#include "engine/core/Layers.h"

#include <array>

namespace engine {
namespace {
std::array<std::string, 32>& Names() {
    static std::array<std::string, 32> names = [] {
        std::array<std::string, 32> n{};
        n[0] = "Default";
        n[1] = "TransparentFX";
        n[2] = "Ignore Raycast";
        n[4] = "Water";
        n[5] = "UI";
        n[8] = "Ground";
        n[9] = "Walls";
        n[10] = "Robbers";
        n[11] = "Guards";
        n[12] = "Triggers";
        n[13] = "Cars";
        n[14] = "Devices";
        n[15] = "Collectables";
        return n;
    }();
    return names;
}
}  // namespace

int Layers::NameToLayer(std::string_view name) {
    auto& n = Names();
    // Unnamed slots are skipped, so an empty name gives -1 and not slot 3. With duplicate names
    // the lowest index wins.
    for (int i = 0; i < 32; ++i)
        if (!n[static_cast<size_t>(i)].empty() && n[static_cast<size_t>(i)] == name) return i;
    return -1;
}

const std::string& Layers::LayerToName(int layer) {
    static const std::string empty;
    return layer >= 0 && layer < 32 ? Names()[static_cast<size_t>(layer)] : empty;
}

void Layers::SetName(int layer, std::string name) {
    if (layer >= 0 && layer < 32) Names()[static_cast<size_t>(layer)] = std::move(name);
}

LayerMask Layers::GetMask(std::initializer_list<std::string_view> names) {
    uint32_t bits = 0;
    for (auto n : names) {
        const int l = NameToLayer(n);
        // Shifting by -1 would be undefined. "Ground" and "Walls" give bits 8 and 9, a mask of
        // 0x300.
        if (l >= 0) bits |= 1u << l;
    }
    return LayerMask{bits};
}

}  // namespace engine
