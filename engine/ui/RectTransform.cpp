/*
 * Registers the rectangle's authored fields and answers where it lies on screen. Each query asks
 * UiLayout::ComputeFrame again, directly or through GetScreenCorners, so no result is kept here
 * between calls.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include "engine/core/Registry.h"
#include "engine/ui/UiLayout.h"

namespace engine {

LL_REGISTER_TYPE(RectTransform, "RectTransform") {
    t.Base<Component>();
    t.Field("anchorMin", &RectTransform::anchorMin, "lower left anchor, fraction of the parent rectangle");
    t.Field("anchorMax", &RectTransform::anchorMax, "upper right anchor, fraction of the parent rectangle");
    t.Field("pivot", &RectTransform::pivot, "fraction of the element's own rectangle");
    t.Field("anchoredPosition", &RectTransform::anchoredPosition,
            "pivot offset from the anchors, canvas units");
    t.Field("sizeDelta", &RectTransform::sizeDelta, "size beyond the anchors' span, canvas units");
}

void RectTransform::GetScreenCorners(Vec2 corners[4]) const {
    UiFrame f;
    if (!UiLayout::ComputeFrame(gameObject(), f)) {
        for (int i = 0; i < 4; ++i) corners[i] = Vec2{0.f};
        return;
    }
    for (int i = 0; i < 4; ++i) corners[i] = f.Corner(i);
}

void RectTransform::GetScreenRect(Vec2& min, Vec2& max) const {
    Vec2 c[4];
    GetScreenCorners(c);
    // Starting from a real corner instead of zero keeps the origin out of the box. Without a
    // canvas all corners are 0, so min and max are too.
    min = max = c[0];
    for (int i = 1; i < 4; ++i) {
        min = glm::min(min, c[i]);
        max = glm::max(max, c[i]);
    }
}

bool RectTransform::Contains(Vec2 screenPoint) const {
    UiFrame f;
    // The short circuit keeps an unfilled frame from being tested.
    return UiLayout::ComputeFrame(gameObject(), f) && f.Contains(screenPoint);
}

}  // namespace engine
