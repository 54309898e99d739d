#pragma once
// A scroll view: its content (a child RectTransform, usually larger than the view) follows the
// finger while it drags, keeps gliding after release (inertia) and is kept inside the view —
// pulled back like a rubber band (Elastic), stopped at the edges (Clamped) or left free
// (Unrestricted). The mouse wheel scrolls it too.
//
// Nested views: a view that scrolls one axis only, placed inside another scroll view, hands a
// drag that starts mostly along its other axis (and the wheel, when it cannot use it) to the
// nearest scroll view above it, so a horizontal strip inside a vertical list still lets the
// list scroll.
//
// Positions and velocities are in canvas units of the content's parent; the viewport is the
// view's own rectangle unless `viewport` names another.
#include "engine/core/Component.h"
#include "engine/core/SceneEvent.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"

namespace engine {

enum class ScrollMovementType { Unrestricted, Elastic, Clamped };

class ScrollRect : public Component,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
public:
    using MovementType = ScrollMovementType;

    Ref<RectTransform> content;
    Ref<RectTransform> viewport;  // default: this element's rectangle
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;  // seconds the content takes to spring back inside
    bool inertia = true;
    float decelerationRate = 0.135f;  // velocity kept after one second of gliding
    float scrollSensitivity = 40.f;   // canvas units per wheel notch
    SceneEvent onValueChanged;        // raised when the content has moved in a frame

    // Run-time state.
    Vec2 velocity{0.f};  // canvas units per second
    bool dragging = false;

    // Where the content lies in its range, 0..1 per axis (0 = left / bottom edge showing);
    // 0 on an axis whose content is no larger than the view.
    Vec2 normalizedPosition() const;
    void SetNormalizedPosition(Vec2 p);
    void StopMovement() { velocity = Vec2{0.f}; }
    // The scroll view above this one that takes drags this view hands on (null when none).
    ScrollRect* ParentScroll() const;

    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    void OnScroll(PointerEventData& e) override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    struct Bounds {
        Vec2 viewMin{0.f}, viewMax{0.f};        // the viewport, in the content parent's units
        Vec2 contentMin{0.f}, contentMax{0.f};  // the content there, at its present position
    };
    bool ComputeBounds(Bounds& b) const;
    // Pixels per canvas unit of the content's parent (1 when it cannot be laid out).
    float UnitsScale() const;
    // How far the content, moved by `delta`, lies outside the view (0 on a free axis).
    Vec2 CalculateOffset(const Bounds& b, Vec2 delta) const;
    void SetContentPosition(Vec2 p);
    bool HandsDragToParent(const PointerEventData& e) const;

    Vec2 pointerStart_{0.f};  // units, where the drag began
    Vec2 contentStart_{0.f};
    Vec2 prevPosition_{0.f};
    bool routeToParent_ = false;
    bool hasPrev_ = false;
};

}  // namespace engine
