#pragma once
// Fades, locks and unblocks a whole branch of UI at once (screen fades, transitions). Values
// multiply (alpha) or combine (flags) with the groups above, unless ignoreParentGroups.
// A fully transparent group still catches the pointer unless blocksRaycasts is off.
#include "engine/core/Component.h"

namespace engine {

class CanvasGroup : public Component {
public:
    float alpha = 1.f;           // 0..1, multiplies every graphic below
    bool interactable = true;    // false: buttons below ignore presses
    bool blocksRaycasts = true;  // false: the pointer passes through everything below
    bool ignoreParentGroups = false;
};

}  // namespace engine
