/*
 * Adds one font to Dear ImGui's atlas and remembers which atlas it went into. OverlayFont hands it
 * out only while that atlas is current, so a pointer from a replaced atlas is not used.
 */
#include "game/services/OverlayFont.h"

#include <imgui.h>
#include <algorithm>
#include "engine/core/Log.h"
#include "engine/ui/Font.h"

namespace game {
namespace {
ImFont* g_font = nullptr;
ImFontAtlas* g_atlas = nullptr;  // the atlas g_font belongs to
}  // namespace

void PrepareOverlayFont(int pixelSize) {
    if (!ImGui::GetCurrentContext()) return;
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    if (g_atlas == atlas && g_font) return;
    g_font = nullptr;
    g_atlas = atlas;
    // Too late to add a font: the overlay falls back to the current one.
    if (atlas->IsBuilt()) return;
    const std::string path = engine::Font::Resolve(engine::Font::DefaultName());
    if (path.empty()) return;
    if (atlas->Fonts.empty()) atlas->AddFontDefault();  // the console keeps Dear ImGui's own font
    // The size is held to 8 to 200 pixels; a 6 becomes 8.
    g_font = atlas->AddFontFromFileTTF(path.c_str(), static_cast<float>(std::clamp(pixelSize, 8, 200)));
    if (!g_font) engine::Log::Warning("the overlay font " + path + " could not be loaded");
}

ImFont* OverlayFont() {
    return g_atlas == (ImGui::GetCurrentContext() ? ImGui::GetIO().Fonts : nullptr) ? g_font : nullptr;
}

}  // namespace game
