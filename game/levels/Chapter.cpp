/*
 * Describes Chapter to the type registry: its list of levels, five scenery colours and the name of
 * its picture, each under the member's own name.
 */
#include "game/levels/Chapter.h"

#include "engine/core/Registry.h"
#include "game/levels/LevelData.h"

namespace game {

// Chapter is a plain struct, not a component, so no Base is named here.
LL_REGISTER_TYPE(Chapter, "Chapter") {
    t.Field("subLevels", &Chapter::subLevels, "the chapter's levels in play order; at least one");
    t.Field("backgroundColor", &Chapter::backgroundColor, "main colour of the background material");
    t.Field("groundColor", &Chapter::groundColor, "main colour of the ground material");
    t.Field("wallColor", &Chapter::wallColor, "main colour of the wall material");
    t.Field("wallTopColor", &Chapter::wallTopColor, "main colour of the wall-top material");
    t.Field("fogColor", &Chapter::fogColor, "\"_Tint\" of the fog material");
    t.Field("environmentSprite", &Chapter::environmentSprite, "texture name of the chapter's picture");
}

}  // namespace game
