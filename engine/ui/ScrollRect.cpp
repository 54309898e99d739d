/*
 * Moves a content rectangle under a view in answer to drags, the wheel and its own momentum. The
 * drag handlers place the content straight from the finger, while LateUpdate does the glide, the
 * spring back and the velocity estimate, so ending a drag only has to clear a flag. Movement is
 * measured with ComputeBounds, corrected with CalculateOffset and written through
 * SetContentPosition. A drag handed to a parent view at its start stays routed there until it ends
 * or this view is disabled.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/ui/UiLayout.h"

namespace engine {

namespace {

// Takes all four corners because a rotated frame's extremes can lie at any of them.
void ScreenBox(const UiFrame& f, Vec2& mn, Vec2& mx) {
    mn = mx = f.Corner(0);
    for (int i = 1; i < 4; ++i) {
        mn = glm::min(mn, f.Corner(i));
        mx = glm::max(mx, f.Corner(i));
    }
}

// How far an over-stretched content actually moves: less and less the farther it is pulled.
float RubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0.f) return 0.f;
    // The result nears viewSize but never reaches it. With a view of 200, a pull of 100 gives (1 -
    // 1/1.275) * 200, about 43. The sign of the pull is kept.
    return (1.f - 1.f / (std::abs(overStretching) * 0.55f / viewSize + 1.f)) * viewSize *
           (overStretching < 0.f ? -1.f : 1.f);
}

}  // namespace

float ScrollRect::UnitsScale() const {
    if (!content) return 1.f;
    const GameObject* parent = content->gameObject().parent();
    UiFrame f;
    if (!parent || !UiLayout::ComputeFrame(*parent, f)) return 1.f;
    // The x axis alone gives the scale for both axes. The fallback to 1 keeps the callers'
    // divisions finite.
    const float s = glm::length(f.ax);
    return s > 0.f ? s : 1.f;
}

bool ScrollRect::ComputeBounds(Bounds& b) const {
    if (!content) return false;
    const GameObject& view = viewport ? viewport->gameObject() : gameObject();
    UiFrame vf, cf;
    if (!UiLayout::ComputeFrame(view, vf) || !UiLayout::ComputeFrame(content->gameObject(), cf)) return false;
    const float s = UnitsScale();
    // Both boxes are taken in pixels and divided by the same scale, so their differences can be
    // added directly to anchoredPosition.
    ScreenBox(vf, b.viewMin, b.viewMax);
    ScreenBox(cf, b.contentMin, b.contentMax);
    b.viewMin /= s;
    b.viewMax /= s;
    b.contentMin /= s;
    b.contentMax /= s;
    return true;
}

// Returns the correction to add to the moved position, not a distance. With a view of 0..200,
// content moved to 30..530 gives -30, and content moved to -320..180 gives +20.
Vec2 ScrollRect::CalculateOffset(const Bounds& b, Vec2 delta) const {
    Vec2 offset{0.f};
    if (movementType == MovementType::Unrestricted) return offset;
    const bool axes[2] = {horizontal, vertical};
    for (int i = 0; i < 2; ++i) {
        if (!axes[i]) continue;
        const float cMin = b.contentMin[i] + delta[i], cMax = b.contentMax[i] + delta[i];
        const float viewSize = b.viewMax[i] - b.viewMin[i];
        if (cMax - cMin <= viewSize) {
            // Smaller than the view: it rests against the left or the top edge.
            offset[i] = i == 0 ? b.viewMin[i] - cMin : b.viewMax[i] - cMax;
        } else if (cMin > b.viewMin[i]) {
            offset[i] = b.viewMin[i] - cMin;
        } else if (cMax < b.viewMax[i]) {
            offset[i] = b.viewMax[i] - cMax;
        }
    }
    return offset;
}

void ScrollRect::SetContentPosition(Vec2 p) {
    if (!content) return;
    // A locked axis keeps its present value here, so callers may compute both axes freely.
    if (!horizontal) p.x = content->anchoredPosition.x;
    if (!vertical) p.y = content->anchoredPosition.y;
    // Listeners hear only of real changes, and the new position is stored before they are called.
    if (p == content->anchoredPosition) return;
    content->anchoredPosition = p;
    onValueChanged.Invoke();
}

ScrollRect* ScrollRect::ParentScroll() const {
    for (GameObject* g = gameObject().parent(); g; g = g->parent())
        if (auto* s = g->GetComponent<ScrollRect>(); s && s->isActiveAndEnabled()) return s;
    return nullptr;
}

bool ScrollRect::HandsDragToParent(const PointerEventData& e) const {
    // A view that scrolls both axes, or neither, keeps its drags.
    if (horizontal == vertical || !ParentScroll()) return false;
    const Vec2 moved = e.position - e.pressPosition;
    const bool mostlyHorizontal = std::abs(moved.x) > std::abs(moved.y);
    // A horizontal strip hands on a move of (3, 12) and keeps (12, 3). On an exact tie the
    // horizontal view gives the drag away and a vertical one keeps it.
    return horizontal ? !mostlyHorizontal : mostlyHorizontal;
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
    // Decided once per drag, so a later change of direction cannot switch views midway.
    routeToParent_ = HandsDragToParent(e);
    if (routeToParent_) {
        ParentScroll()->OnBeginDrag(e);
        return;
    }
    if (!content) return;
    // Taking hold of gliding content stops the glide.
    StopMovement();
    // From the press, not from where the drag was recognised: the content stays under the finger.
    pointerStart_ = e.pressPosition / UnitsScale();
    contentStart_ = content->anchoredPosition;
    dragging = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
    if (routeToParent_) {
        if (ScrollRect* p = ParentScroll()) p->OnDrag(e);
        return;
    }
    if (!dragging || !content) return;
    // Computed from the drag's start, not added up frame by frame, so rubber-band damping does not
    // compound. At scale 2, a finger 60 pixels from the press moves the content 30 units.
    Vec2 position = contentStart_ + (e.position / UnitsScale() - pointerStart_);
    Bounds b;
    if (ComputeBounds(b)) {
        // The bounds hold the content where it is now, so the offset needs the step from there to
        // the wanted position.
        const Vec2 offset = CalculateOffset(b, position - content->anchoredPosition);
        if (movementType == MovementType::Clamped) {
            position += offset;
        } else if (movementType == MovementType::Elastic) {
            // Puts the content at the edge plus the damped pull. Pulled 100 past the left edge of
            // a 200 view, the offset is -100 and the content rests about 43 past the edge.
            for (int i = 0; i < 2; ++i)
                if (offset[i] != 0.f)
                    position[i] -= RubberDelta(offset[i], b.viewMax[i] - b.viewMin[i]) - offset[i];
        }
    }
    SetContentPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData& e) {
    if (routeToParent_) {
        routeToParent_ = false;
        if (ScrollRect* p = ParentScroll()) p->OnEndDrag(e);
        return;
    }
    dragging = false;
}

void ScrollRect::OnScroll(PointerEventData& e) {
    // One axis only and the wheel cannot move it: the view above may.
    const bool usable = vertical || (horizontal && e.scrollDelta.y != 0.f);
    if (!usable) {
        if (ScrollRect* p = ParentScroll()) p->OnScroll(e);
        return;
    }
    if (!content) return;
    Vec2 position = content->anchoredPosition;
    // A positive wheel step lowers the content and shows what is above. A view that scrolls only
    // sideways uses the same wheel axis for x.
    if (vertical)
        position.y -= e.scrollDelta.y * scrollSensitivity;
    else
        position.x += e.scrollDelta.y * scrollSensitivity;
    if (horizontal && vertical) position.x += e.scrollDelta.x * scrollSensitivity;
    Bounds b;
    // Elastic content may overshoot here; LateUpdate springs it back.
    if (movementType == MovementType::Clamped && ComputeBounds(b))
        position += CalculateOffset(b, position - content->anchoredPosition);
    SetContentPosition(position);
}

void ScrollRect::OnDisable() {
    // Execute skips disabled handlers, so OnEndDrag would not arrive to clear these flags.
    dragging = false;
    routeToParent_ = false;
    StopMovement();
}

void ScrollRect::LateUpdate() {
    if (!content) return;
    const float dt = Time::unscaledDeltaTime;
    // Also guards the division by dt below.
    if (dt <= 0.f) return;
    Bounds b;
    const bool laidOut = ComputeBounds(b);
    const Vec2 offset = laidOut ? CalculateOffset(b, Vec2{0.f}) : Vec2{0.f};
    if (!dragging && (offset != Vec2{0.f} || velocity != Vec2{0.f})) {
        Vec2 position = content->anchoredPosition;
        for (int i = 0; i < 2; ++i) {
            if (movementType == MovementType::Elastic && offset[i] != 0.f) {
                float speed = velocity[i];
                // The target is the edge itself. SmoothDamp updates speed, which carries over to
                // the next frame through velocity.
                position[i] =
                    math::SmoothDamp(position[i], position[i] + offset[i], speed, elasticity, 1e30f, dt);
                if (std::abs(speed) < 1.f) speed = 0.f;
                velocity[i] = speed;
            } else if (inertia) {
                // Raising the rate to dt makes the decay independent of frame rate: at 0.135, a
                // speed of 1000 falls to about 367 after half a second and 135 after one.
                velocity[i] *= std::pow(decelerationRate, dt);
                if (std::abs(velocity[i]) < 1.f) velocity[i] = 0.f;
                position[i] += velocity[i] * dt;
            } else {
                velocity[i] = 0.f;
            }
        }
        if (movementType == MovementType::Clamped && laidOut) {
            // The bounds predate this frame's glide, so the step is passed as delta.
            position += CalculateOffset(b, position - content->anchoredPosition);
        }
        SetContentPosition(position);
    }
    if (dragging && inertia && hasPrev_) {
        const Vec2 now = (content->anchoredPosition - prevPosition_) / dt;
        // Blends in the measured speed, with weight 0.2 at dt 0.02 and full weight from 0.1 up. A
        // finger held still therefore bleeds off speed before release.
        velocity = glm::mix(velocity, now, std::min(1.f, dt * 10.f));
    }
    if (!horizontal) velocity.x = 0.f;
    if (!vertical) velocity.y = 0.f;
    // Stored outside drags too, so the first sample of a new drag spans a single step.
    prevPosition_ = content->anchoredPosition;
    hasPrev_ = true;
}

Vec2 ScrollRect::normalizedPosition() const {
    Bounds b;
    Vec2 out{0.f};
    if (!ComputeBounds(b)) return out;
    for (int i = 0; i < 2; ++i) {
        // The distance the content can travel. Content of 500 in a view of 200 gives 300; with its
        // left edge 150 before the view's, the result is 0.5.
        const float range = (b.contentMax[i] - b.contentMin[i]) - (b.viewMax[i] - b.viewMin[i]);
        if (range <= 0.f) continue;
        out[i] = (b.viewMin[i] - b.contentMin[i]) / range;
    }
    return out;
}

void ScrollRect::SetNormalizedPosition(Vec2 p) {
    Bounds b;
    if (!content || !ComputeBounds(b)) return;
    Vec2 position = content->anchoredPosition;
    for (int i = 0; i < 2; ++i) {
        const float range = (b.contentMax[i] - b.contentMin[i]) - (b.viewMax[i] - b.viewMin[i]);
        if (range <= 0.f) continue;
        const float now = (b.viewMin[i] - b.contentMin[i]) / range;
        // A higher value moves the content left or down, hence the minus: going from 0.5 to 1 over
        // a range of 300 subtracts 150.
        position[i] -= (math::Clamp01(p[i]) - now) * range;
    }
    SetContentPosition(position);
}

// The names follow the enumerators' order; change both together.
LL_REGISTER_ENUM(ScrollMovementType, "Unrestricted", "Elastic", "Clamped");

LL_REGISTER_TYPE(ScrollRect, "ScrollRect") {
    t.Base<Component>();
    t.Field("content", &ScrollRect::content, "the element that scrolls (a child of the view)");
    t.Field("viewport", &ScrollRect::viewport, "the visible window; default: this element");
    t.Field("horizontal", &ScrollRect::horizontal, "scrolls along x");
    t.Field("vertical", &ScrollRect::vertical, "scrolls along y");
    t.Field("movementType", &ScrollRect::movementType, "Unrestricted, Elastic or Clamped at the edges");
    t.Field("elasticity", &ScrollRect::elasticity, "seconds of the spring back inside").Min(0);
    t.Field("inertia", &ScrollRect::inertia, "keeps gliding after release");
    t.Field("decelerationRate", &ScrollRect::decelerationRate, "velocity kept after one second").Min(0);
    t.Field("scrollSensitivity", &ScrollRect::scrollSensitivity, "canvas units per wheel notch");
    t.Field("onValueChanged", &ScrollRect::onValueChanged, "raised when the content moved");
    t.State("velocity", &ScrollRect::velocity);
    t.State("dragging", &ScrollRect::dragging);
}

}  // namespace engine
