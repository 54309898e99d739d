/*
 * Turns the canvas hierarchy into screen frames by composing 2D affine maps from a root canvas
 * down to its descendants. The root frame comes from the screen size and scale factor or, for a
 * world canvas, from the main camera's projection; ChildFrame then derives a child's frame from
 * its parent's. ComputeFrame follows one parent chain this way, while Collect walks whole trees
 * and carries the canvas group state along.
 */
#include "engine/ui/UiLayout.h"

#include <cmath>
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/GraphicsContext.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine {

Vec2 UiFrame::Corner(int i) const {
    const Vec2 local = rectMin + rectSize * Vec2{i == 1 || i == 2 ? 1.f : 0.f, i >= 2 ? 1.f : 0.f};
    return ToScreen(local);
}

// Solves p = c0 + u*e + v*f by Cramer's rule, so it also holds for rotated or mirrored elements;
// edges count as inside. With e = (100, 0), f = (0, 50) and d = (25, 25), det is 5000, u 0.25 and
// v 0.5.
bool UiFrame::Contains(Vec2 p) const {
    const Vec2 c0 = ToScreen(rectMin);
    const Vec2 e = ax * rectSize.x, f = ay * rectSize.y;
    const float det = e.x * f.y - e.y * f.x;
    // A rectangle of no area has no inverse map and contains nothing.
    if (std::fabs(det) < 1e-9f) return false;
    const Vec2 d = p - c0;
    const float u = (d.x * f.y - d.y * f.x) / det;
    const float v = (e.x * d.y - e.y * d.x) / det;
    return u >= 0.f && u <= 1.f && v >= 0.f && v <= 1.f;
}

// The root of the area one unit square covers, so unequal axes give their geometric mean: ax = (2,
// 0) and ay = (0, 8) give 4.
float UiFrame::PixelsPerUnit() const {
    return std::sqrt(std::fabs(ax.x * ay.y - ax.y * ay.x));
}

Vec2 UiLayout::ScreenSize() {
    return {static_cast<float>(std::max(GraphicsContext::width(), 1)),
            static_cast<float>(std::max(GraphicsContext::height(), 1))};
}

UiFrame UiLayout::CanvasFrame(const Canvas& canvas, Vec2 screen) {
    if (canvas.renderMode == Canvas::RenderMode::WorldSpace) {
        UiFrame f;
        WorldCanvasFrame(canvas, f);
        return f;
    }
    const float s = canvas.ScaleFactor(screen);
    UiFrame f;
    f.ax = {s, 0.f};
    f.ay = {0.f, s};
    f.rectSize = screen / s;
    return f;
}

bool UiLayout::WorldCanvasFrame(const Canvas& canvas, UiFrame& out) {
    const Camera* cam = Camera::main();
    if (!cam) return false;
    const Transform& t = canvas.transform();
    const Vec3 p = t.position();
    const Vec3 s = cam->WorldToScreenPoint(p);
    if (s.z <= cam->nearClipPlane) return false;  // behind the camera: nothing to show
    // The projection is not affine; it is linearised at the pivot, which is exact enough for
    // the small labels (money popups) world canvases hold. Steps of a tenth of a world unit
    // keep the linearisation local whatever the canvas's scale.
    auto axis = [&](const Vec3& local) {
        const Vec3 world = t.TransformVector(local);
        const float len = glm::length(world);
        if (len < 1e-9f) return Vec2{0.f};
        // k makes the step 0.1 world units long and the division undoes it: at canvas scale 0.01,
        // k is 10, and a shift of 5 pixels gives 0.5 pixels per unit.
        const float k = 0.1f / len;
        const Vec3 q = cam->WorldToScreenPoint(p + world * k);
        return Vec2{q.x - s.x, q.y - s.y} / k;
    };
    UiFrame f;
    f.origin = {s.x, s.y};
    f.ax = axis({1.f, 0.f, 0.f});
    f.ay = axis({0.f, 1.f, 0.f});
    if (const RectTransform* rt = canvas.gameObject().GetComponent<RectTransform>()) {
        f.rectSize = rt->sizeDelta;
        f.rectMin = -rt->pivot * rt->sizeDelta;
    }
    out = f;
    return true;
}

UiFrame UiLayout::ChildFrame(const UiFrame& p, const GameObject& child) {
    const RectTransform* rt = child.GetComponent<RectTransform>();
    if (!rt) return p;
    const Vec2 aMin = p.rectMin + rt->anchorMin * p.rectSize;
    const Vec2 aMax = p.rectMin + rt->anchorMax * p.rectSize;
    // sizeDelta adds to the anchor span: in a parent 400 wide, anchors 0.25 and 0.75 with
    // sizeDelta -20 give 200 - 20 = 180. With equal anchors sizeDelta is the size.
    const Vec2 size = (aMax - aMin) + rt->sizeDelta;
    const Vec2 pivotPos = aMin + (aMax - aMin) * rt->pivot + rt->anchoredPosition;
    // The element's own scale and rotation, seen on the screen plane.
    const Transform& t = child.transform();
    const glm::mat3 rs = glm::mat3_cast(t.localRotation()) * glm::mat3(glm::scale(Mat4{1.f}, t.localScale()));
    UiFrame f;
    f.origin = p.ToScreen(pivotPos);
    // The columns of rs are the child's axes in parent units. Their z is dropped, so a turn of 60
    // degrees about y halves the width on screen.
    f.ax = p.ax * rs[0].x + p.ay * rs[0].y;
    f.ay = p.ax * rs[1].x + p.ay * rs[1].y;
    f.rectMin = -rt->pivot * size;
    f.rectSize = size;
    return f;
}

bool UiLayout::ComputeFrame(const GameObject& go, UiFrame& out) {
    std::vector<const GameObject*> chain;
    for (const GameObject* g = &go; g; g = g->parent()) chain.push_back(g);
    // The topmost canvas is the root.
    size_t root = chain.size();
    for (size_t i = 0; i < chain.size(); ++i)
        if (chain[i]->GetComponent<Canvas>()) root = i;
    if (root == chain.size()) return false;
    const Canvas* canvas = chain[root]->GetComponent<Canvas>();
    UiFrame f;
    if (canvas->renderMode == Canvas::RenderMode::WorldSpace) {
        if (!WorldCanvasFrame(*canvas, f)) return false;
    } else {
        f = CanvasFrame(*canvas, ScreenSize());
    }
    // Runs from just below the root down to go; when go is itself the root canvas, the loop does
    // nothing.
    for (size_t i = root; i-- > 0;) f = ChildFrame(f, *chain[i]);
    out = f;
    return true;
}

namespace {
// Passed by value down the tree, so a group affects its own object and descendants but not
// siblings.
struct GroupState {
    float alpha = 1.f;
    bool blocks = true;
    bool interactable = true;
};

void Visit(GameObject& go, const UiFrame& parentFrame, GroupState st, bool isRoot, Canvas* canvas,
           std::vector<UiNode>& out) {
    if (!go.activeSelf()) return;
    if (!isRoot)
        if (const Canvas* nested = go.GetComponent<Canvas>(); nested && !nested->enabled()) return;
    const UiFrame frame = isRoot ? parentFrame : UiLayout::ChildFrame(parentFrame, go);
    // Groups are folded in before graphics are pushed, so they act on graphics of the same object
    // too. Nested alphas of 0.5 and 0.5 give 0.25.
    for (const auto& c : go.components()) {
        const auto* g = dynamic_cast<const CanvasGroup*>(c.get());
        if (!g || !g->enabled()) continue;
        if (g->ignoreParentGroups) st = GroupState{};
        st.alpha *= math::Clamp01(g->alpha);
        st.blocks = st.blocks && g->blocksRaycasts;
        st.interactable = st.interactable && g->interactable;
    }
    for (const auto& c : go.components())
        if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->enabled())
            out.push_back(UiNode{g, canvas, frame, st.alpha, st.blocks, st.interactable});
    // Children follow their parent's graphics, in index order, so later nodes cover earlier ones.
    for (int i = 0; i < go.childCount(); ++i) Visit(*go.child(i), frame, st, false, canvas, out);
}
}  // namespace

void UiLayout::Collect(Scene& scene, std::vector<UiNode>& out) {
    out.clear();
    EventSystem* es = scene.FindSystem<EventSystem>();
    if (!es) return;
    const Vec2 screen = ScreenSize();
    for (Canvas* canvas : es->RootCanvases()) {
        UiFrame frame;
        if (canvas->renderMode == Canvas::RenderMode::WorldSpace) {
            if (!WorldCanvasFrame(*canvas, frame)) continue;
        } else {
            frame = CanvasFrame(*canvas, screen);
        }
        Visit(canvas->gameObject(), frame, GroupState{}, true, canvas, out);
    }
}

}  // namespace engine
