/*
 * Starts one of two clips on the camera's clip player, chosen by the names held in two string
 * fields; without a player a call does nothing.
 */
#include "game/camera/CameraAnimations.h"

#include "engine/anim/ClipPlayer.h"
#include "engine/core/Registry.h"

namespace game {

void CameraAnimations::HomeState() {
    if (anim) anim->Play(homeStateHash);
}

void CameraAnimations::StartLevel() {
    if (anim) anim->Play(startLevelHash);
}

// The quoted names are separate from the C++ members, so renaming a member leaves them unchanged.
LL_REGISTER_TYPE(CameraAnimations, "CameraAnimations") {
    t.Field("anim", &CameraAnimations::anim, "the camera's clip player");
    t.Field("homeStateHash", &CameraAnimations::homeStateHash, "name of the home-view clip");
    t.Field("startLevelHash", &CameraAnimations::startLevelHash, "name of the level-start clip");
    t.Op("HomeState", &CameraAnimations::HomeState);
    t.Op("StartLevel", &CameraAnimations::StartLevel);
}

}  // namespace game
