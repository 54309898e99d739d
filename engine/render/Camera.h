#pragma once
// A camera: perspective or orthographic, with its clear colour, depth order, viewport and
// culling mask. Its point conversions work without a window (input scripts use them): the
// screen is GraphicsContext's size, in pixels with the origin at the bottom left.
//
// View and projection are left-handed, like the world: the camera looks along its +z, with
// +x to the right of the screen and +y up. A camera looking straight down (rotation x 90°)
// shows +x to the right and +z towards the top of the screen.
#include <vector>
#include "engine/core/Component.h"
#include "engine/core/Layers.h"
#include "engine/core/Ray.h"
#include "engine/render/DrawList.h"
#include "engine/render/Material.h"

namespace engine {

class RenderTexture;

enum class CameraClearFlags { SolidColor, Depth, Nothing };

class Camera : public Component {
public:
    bool orthographic = false;
    float fieldOfView = 60.f;      // vertical, degrees (perspective)
    float orthographicSize = 5.f;  // half the view's height, world units (orthographic)
    float nearClipPlane = 0.3f;    // world units
    float farClipPlane = 1000.f;
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
    Color backgroundColor{0.53f, 0.74f, 0.86f, 1.f};
    // When set, its main colour is the clear colour, so repainting the material for a chapter
    // repaints the background too.
    Material* backgroundMaterial = nullptr;
    float depth = 0.f;              // cameras draw in ascending depth
    Vec4 rect{0.f, 0.f, 1.f, 1.f};  // viewport: x, y, width, height as fractions of the screen
    LayerMask cullingMask = LayerMask::Everything();
    bool depthTexture = false;  // also keep the scene's depth for effects that read it
    // While the camera's image effects run: the target holding its depth texture (shaders read
    // it as "_CameraDepthTexture"); null otherwise, and always null when depthTexture is off.
    RenderTexture* activeDepthTexture = nullptr;

    // The first active camera tagged "MainCamera", else the first active camera (in creation
    // order), of the active scene; null when there is none.
    static Camera* main();
    // Active cameras of the active scene in creation order.
    static std::vector<Camera*> allCameras();
    // The colour the camera clears to: backgroundMaterial's when set.
    Color clearColor() const;

    // The camera's part of the screen, in pixels.
    float pixelWidth() const;
    float pixelHeight() const;
    Vec4 pixelRect() const;  // x, y, width, height
    float aspect() const;

    Mat4 worldToCameraMatrix() const;
    Mat4 projectionMatrix() const;
    CameraView MakeView() const;

    // Screen points are pixels (origin bottom left) with z the distance in front of the camera
    // in world units; viewport points are fractions of the camera's rect with the same z.
    Ray ScreenPointToRay(const Vec3& screenPoint) const;
    Ray ViewportPointToRay(const Vec3& viewportPoint) const;
    Vec3 WorldToScreenPoint(const Vec3& world) const;
    Vec3 WorldToViewportPoint(const Vec3& world) const;
    Vec3 ScreenToWorldPoint(const Vec3& screenPoint) const;
    Vec3 ViewportToWorldPoint(const Vec3& viewportPoint) const;
    Vec3 ScreenToViewportPoint(const Vec3& screenPoint) const;
    Vec3 ViewportToScreenPoint(const Vec3& viewportPoint) const;

    void OnEnable() override;
    void OnDisable() override;

private:
    // Half-extents of the view at distance 1 (perspective) or of the view (orthographic).
    Vec2 HalfSize() const;
};

}  // namespace engine
