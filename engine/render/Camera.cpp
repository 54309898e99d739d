/*
 * Works out matrices, point conversions and picking rays from the transform and lens fields on
 * each call, so a changed field shows in the next result. Screen conversions pass through viewport
 * fractions, and HalfSize feeds both world conversions, which keeps the two directions consistent.
 * While enabled, the camera is listed in its scene's Renderer, and that list is what main() and
 * allCameras() search.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/render/GraphicsContext.h"
#include "engine/render/Renderer.h"

namespace engine {

Camera* Camera::main() {
    Scene* s = Scene::Active();
    Renderer* r = s ? s->FindSystem<Renderer>() : nullptr;
    if (!r) return nullptr;
    Camera* first = nullptr;
    for (Camera* c : r->cameras()) {
        if (!c->isActiveAndEnabled()) continue;
        // A tagged camera wins wherever it stands in the list; the first active one is remembered
        // only as the fallback.
        if (c->gameObject().CompareTag("MainCamera")) return c;
        if (!first) first = c;
    }
    return first;
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> out;
    Scene* s = Scene::Active();
    if (Renderer* r = s ? s->FindSystem<Renderer>() : nullptr)
        for (Camera* c : r->cameras())
            if (c->isActiveAndEnabled()) out.push_back(c);
    return out;
}

Color Camera::clearColor() const {
    return backgroundMaterial ? backgroundMaterial->color : backgroundColor;
}

void Camera::OnEnable() {
    if (scene()) scene()->GetSystem<Renderer>().AddCamera(*this);
}
void Camera::OnDisable() {
    if (scene())
        if (Renderer* r = scene()->FindSystem<Renderer>()) r->RemoveCamera(*this);
}

float Camera::pixelWidth() const {
    // At least one pixel, because aspect() and ScreenToViewportPoint divide by these sizes and a
    // rect of zero size would break them. A rect width of 0.5 on a 1280 pixel screen gives 640.
    return std::max(1.f, rect.z * static_cast<float>(GraphicsContext::width()));
}
float Camera::pixelHeight() const {
    return std::max(1.f, rect.w * static_cast<float>(GraphicsContext::height()));
}
Vec4 Camera::pixelRect() const {
    return {rect.x * static_cast<float>(GraphicsContext::width()),
            rect.y * static_cast<float>(GraphicsContext::height()), pixelWidth(), pixelHeight()};
}
float Camera::aspect() const {
    return pixelWidth() / pixelHeight();
}

Mat4 Camera::worldToCameraMatrix() const {
    // The camera's pose without its scale: a scaled camera object sees the same world.
    const Mat4 pose =
        glm::translate(Mat4{1.f}, transform().position()) * glm::mat4_cast(transform().rotation());
    // With an unrotated camera at z = -10, the inverse shifts the world by +10, so the world
    // origin lies 10 units in front.
    return glm::inverse(pose);
}

Mat4 Camera::projectionMatrix() const {
    // Lifts near above zero and far beyond near, since the matrices divide by their difference.
    // Near 0 and far 0 become 0.0001 and 0.0011.
    const float n = std::max(nearClipPlane, 1e-4f), f = std::max(farClipPlane, n + 1e-3f);
    if (orthographic) {
        const float h = orthographicSize, w = h * aspect();
        // The NO variants map near to -1 and far to 1, the depth range that the near and far
        // planes in CameraView::ComputeFrustum assume.
        return glm::orthoLH_NO(-w, w, -h, h, n, f);
    }
    return glm::perspectiveLH_NO(glm::radians(std::clamp(fieldOfView, 0.01f, 179.f)), aspect(), n, f);
}

CameraView Camera::MakeView() const {
    CameraView v;
    v.camera = this;
    v.view = worldToCameraMatrix();
    v.projection = projectionMatrix();
    // The view matrix acts on a world point first, so it stands on the right. This must be set
    // before ComputeFrustum, which reads it.
    v.viewProjection = v.projection * v.view;
    v.position = transform().position();
    const Quat q = transform().rotation();
    v.forward = q * Vec3{0, 0, 1};
    v.up = q * Vec3{0, 1, 0};
    v.right = q * Vec3{1, 0, 0};
    v.orthographic = orthographic;
    v.cullingMask = cullingMask;
    v.pixelWidth = static_cast<int>(pixelWidth());
    v.pixelHeight = static_cast<int>(pixelHeight());
    v.ComputeFrustum();
    return v;
}

Vec2 Camera::HalfSize() const {
    if (orthographic) return {orthographicSize * aspect(), orthographicSize};
    // A 90 degree field of view gives tan(45) = 1: one unit up and down at distance 1, and z units
    // at distance z. The clamp repeats the one in projectionMatrix, so picked points agree with
    // the drawn picture.
    const float t = std::tan(glm::radians(std::clamp(fieldOfView, 0.01f, 179.f)) * 0.5f);
    return {t * aspect(), t};
}

Vec3 Camera::ScreenToViewportPoint(const Vec3& p) const {
    const Vec4 r = pixelRect();
    return {(p.x - r.x) / r.z, (p.y - r.y) / r.w, p.z};
}
Vec3 Camera::ViewportToScreenPoint(const Vec3& p) const {
    const Vec4 r = pixelRect();
    return {r.x + p.x * r.z, r.y + p.y * r.w, p.z};
}

Vec3 Camera::ViewportToWorldPoint(const Vec3& p) const {
    const Vec2 half = HalfSize();
    const float nx = p.x * 2.f - 1.f, ny = p.y * 2.f - 1.f;
    // A perspective view widens with distance, an orthographic one does not. With a 90 degree
    // field of view and aspect 2, the viewport point (1, 0.5, 10) has nx 1 and ny 0, giving local
    // (20, 0, 10).
    const float scale = orthographic ? 1.f : p.z;
    const Vec3 local{nx * half.x * scale, ny * half.y * scale, p.z};
    return transform().position() + transform().rotation() * local;
}

Vec3 Camera::WorldToViewportPoint(const Vec3& world) const {
    const Vec3 local = glm::inverse(transform().rotation()) * (world - transform().position());
    const Vec2 half = HalfSize();
    float sx = half.x, sy = half.y;
    if (!orthographic) {
        // Points at the camera's own depth have no projection; keep them finite.
        const float z = std::fabs(local.z) < 1e-6f ? (local.z < 0.f ? -1e-6f : 1e-6f) : local.z;
        sx *= z;
        sy *= z;
    }
    // Undoes ViewportToWorldPoint: local (20, 0, 10) with sx 20 and sy 10 gives back (1, 0.5, 10).
    // In perspective a point behind the camera has negative z, which mirrors x and y, so callers
    // need to check z before using the position.
    return {local.x / sx * 0.5f + 0.5f, local.y / sy * 0.5f + 0.5f, local.z};
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& p) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(p));
}
Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Ray Camera::ViewportPointToRay(const Vec3& p) const {
    const float n = std::max(nearClipPlane, 1e-4f);
    const Vec3 nearPoint = ViewportToWorldPoint({p.x, p.y, n});
    if (orthographic) return Ray(nearPoint, transform().rotation() * Vec3{0, 0, 1});
    // Perspective rays start on the near plane but fan out from the camera's position, so the
    // direction is the line between the two. Orthographic rays all run parallel to the camera's
    // forward axis.
    return Ray(nearPoint, nearPoint - transform().position());
}
Ray Camera::ScreenPointToRay(const Vec3& p) const {
    return ViewportPointToRay(ScreenToViewportPoint(p));
}

LL_REGISTER_ENUM(CameraClearFlags, "SolidColor", "Depth", "Nothing");

LL_REGISTER_TYPE(Camera, "Camera") {
    t.Base<Component>();
    t.Field("orthographic", &Camera::orthographic, "orthographic instead of perspective projection");
    // These limits repeat the clamp used in the projection code, which still matters because code
    // can write the public field directly.
    t.Field("fieldOfView", &Camera::fieldOfView, "vertical field of view, degrees").Range(0.01, 179);
    t.Field("orthographicSize", &Camera::orthographicSize, "half the view's height in world units")
        .Min(0.001);
    t.Field("nearClipPlane", &Camera::nearClipPlane, "nearest drawn distance, world units").Min(0.0001);
    t.Field("farClipPlane", &Camera::farClipPlane, "farthest drawn distance, world units").Min(0.001);
    t.Field("clearFlags", &Camera::clearFlags, "what is cleared before drawing: SolidColor, Depth, Nothing");
    t.Field("backgroundColor", &Camera::backgroundColor, "clear colour");
    t.Field("backgroundMaterial", &Camera::backgroundMaterial,
            "material whose colour is the clear colour (optional)");
    t.Field("depth", &Camera::depth, "cameras draw in ascending depth");
    t.Field("rect", &Camera::rect, "viewport: x, y, width, height as fractions of the screen");
    t.Field("cullingMask", &Camera::cullingMask, "layers this camera draws");
    t.Field("depthTexture", &Camera::depthTexture, "also keep the scene's depth for image effects");
}

}  // namespace engine
