#pragma once
// A fading strip left behind a moving object. Points are recorded in LateUpdate (headless
// too, so trails are part of the deterministic state) and dropped `time` seconds later.
#include <memory>
#include <vector>
#include "engine/render/BaseRenderer.h"
#include "engine/render/Ribbon.h"

namespace engine {

class Mesh;

class TrailRenderer : public BaseRenderer {
public:
    float time = 1.f;                // seconds a point stays
    float minVertexDistance = 0.1f;  // world units between recorded points
    float startWidth = 0.2f;         // at the object (newest end)
    float endWidth = 0.f;            // at the oldest end
    Color startColor = Color::White();
    Color endColor{1, 1, 1, 0};
    bool emitting = true;  // records new points while true
    LineAlignment alignment = LineAlignment::View;
    LineTextureMode textureMode = LineTextureMode::Stretch;

    struct Point {
        Vec3 position;
        float birth;  // Time::time when recorded
    };
    const std::vector<Point>& points() const { return points_; }
    int positionCount() const { return static_cast<int>(points_.size()); }
    // Forgets every recorded point (after a teleport, so no streak crosses the level).
    void Clear() { points_.clear(); }

    void LateUpdate() override;
    void Collect(const CameraView& view, DrawList& out) override;
    static Material& DefaultMaterial();

private:
    std::vector<Point> points_;  // oldest first
    std::shared_ptr<Mesh> mesh_;
    std::vector<Vec3> scratch_;
};

}  // namespace engine
