#pragma once
// A strip drawn through a list of points: power cables (with a scrolling arrow texture),
// drawn strokes, guides. Width and colour run from start to end along the line.
#include <memory>
#include <vector>
#include "engine/render/BaseRenderer.h"
#include "engine/render/Ribbon.h"

namespace engine {

class Mesh;

class LineRenderer : public BaseRenderer {
public:
    std::vector<Vec3> positions;
    bool useWorldSpace = true;  // false: positions are in the object's local space
    bool loop = false;          // join the last point to the first
    float startWidth = 0.1f;    // world units
    float endWidth = 0.1f;
    Color startColor = Color::White();
    Color endColor = Color::White();
    LineAlignment alignment = LineAlignment::View;
    LineTextureMode textureMode = LineTextureMode::Stretch;

    int positionCount() const { return static_cast<int>(positions.size()); }
    // Grows with copies of the last point (or the origin), or cuts the list.
    void SetPositionCount(int count);
    void SetPosition(int index, const Vec3& p);
    Vec3 GetPosition(int index) const;
    void SetPositions(const std::vector<Vec3>& p) { positions = p; }
    void SetWidth(float w) { startWidth = endWidth = w; }
    void SetColor(const Color& c) { startColor = endColor = c; }

    void Collect(const CameraView& view, DrawList& out) override;
    // The material used when `materials` is empty (Line shader, white).
    static Material& DefaultMaterial();

private:
    std::shared_ptr<Mesh> mesh_;
    std::vector<Vec3> world_;
};

}  // namespace engine
