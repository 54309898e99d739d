#pragma once
// Where a UI element lies inside its parent's rectangle, in canvas units: anchors (fractions of
// the parent rectangle), a pivot (fraction of its own), the pivot's offset from the anchors and
// the size beyond the anchors' span. The object's Transform local scale and rotation apply
// about the pivot, to the element and everything below it; its local position is not used.
// An object without a RectTransform spans its parent's rectangle exactly.
#include "engine/core/Component.h"

namespace engine {

class RectTransform : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0.f, 0.f};
    Vec2 sizeDelta{100.f, 100.f};

    // Corners on screen in pixels (origin bottom left): bottom-left, bottom-right, top-right,
    // top-left. All four at 0 when the element is not under a canvas.
    void GetScreenCorners(Vec2 corners[4]) const;
    // The axis-aligned box around those corners.
    void GetScreenRect(Vec2& min, Vec2& max) const;
    // True when `screenPoint` lies inside the element's rectangle on screen.
    bool Contains(Vec2 screenPoint) const;
};

}  // namespace engine
