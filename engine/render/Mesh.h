#pragma once
// Triangle meshes: vertices with normals, uvs and colours, one index list per sub-mesh (one
// material each). The procedural primitives are shared by name ("Capsule", "Box" ...);
// dynamic meshes (the vision cone's fan, strokes, lines) are rewritten every frame and
// uploaded again only when they changed.
//
// Front faces wind clockwise seen from outside (left-handed, like the rest of the engine).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>
#include "engine/core/Math.h"

namespace engine {

struct Bounds {
    Vec3 center{0.f};
    Vec3 extents{0.f};  // half the size on each axis
    Vec3 min() const { return center - extents; }
    Vec3 max() const { return center + extents; }
};

class Mesh {
public:
    explicit Mesh(std::string name = "Mesh");
    ~Mesh();
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }

    // Removes every vertex and index (keeps the GL buffers for reuse).
    void Clear();
    // Also recomputes the bounds. Missing normals read (0, 1, 0), uvs 0, colours white.
    void SetVertices(const std::vector<Vec3>& v);
    void SetNormals(const std::vector<Vec3>& n);
    void SetUVs(const std::vector<Vec2>& uv);
    void SetColors(const std::vector<Color>& c);
    // Indices into the vertex list, three per triangle.
    void SetTriangles(const std::vector<uint32_t>& indices, int subMesh = 0);
    void SetSubMeshCount(int count);

    const std::vector<Vec3>& vertices() const { return positions_; }
    const std::vector<Vec3>& normals() const { return normals_; }
    const std::vector<Vec2>& uvs() const { return uvs_; }
    const std::vector<Color>& colors() const { return colors_; }
    const std::vector<uint32_t>& triangles(int subMesh = 0) const;
    int subMeshCount() const { return static_cast<int>(subMeshes_.size()); }
    int vertexCount() const { return static_cast<int>(positions_.size()); }

    // Smooth normals from the triangles (shared vertices average their faces).
    void RecalculateNormals();
    void RecalculateBounds();
    const Bounds& bounds() const { return bounds_; }

    // Rewritten often: the GL buffers are made for streaming.
    void MarkDynamic() { dynamic_ = true; }
    bool dynamic() const { return dynamic_; }
    // Changes with every edit.
    uint64_t version() const { return version_; }

    // The shared procedural mesh of that name (Box or Cube, Plane, Quad, FlatQuad, Cylinder, Capsule,
    // Sphere, Cone, Disc); null for an unknown name.
    static std::shared_ptr<Mesh> Primitive(std::string_view name);
    static const std::vector<std::string>& PrimitiveNames();

    // ---- GL side (the renderer) ----
    // Uploads what changed and binds the vertex array; false when there is nothing to draw.
    bool Bind();
    // Offset (in indices) and count of a sub-mesh in the uploaded index buffer (after Bind).
    uint32_t indexOffset(int subMesh) const;
    uint32_t indexCount(int subMesh) const;

private:
    void Touch() { ++version_; }

    std::string name_;
    std::vector<Vec3> positions_, normals_;
    std::vector<Vec2> uvs_;
    std::vector<Color> colors_;
    std::vector<std::vector<uint32_t>> subMeshes_{1};
    Bounds bounds_;
    bool dynamic_ = false;
    uint64_t version_ = 1;

    // GL objects and what they hold.
    unsigned vao_ = 0, vbo_ = 0, ibo_ = 0;
    uint32_t generation_ = 0;
    uint64_t uploadedVersion_ = 0;
    size_t vboCapacity_ = 0, iboCapacity_ = 0;
    std::vector<uint32_t> offsets_, counts_;
};

}  // namespace engine
