/*
 * Holds a mesh's vertices and triangles on the CPU and copies them to GL buffers when they are
 * next needed. The setters change plain arrays and call Touch, and need no context; Bind compares
 * versions, makes the GL objects if the context has none for this mesh, and uploads what changed.
 * Vertices go in before triangles, since SetTriangles checks indices against the present vertex
 * count. Index offsets and counts describe the last upload, so they are read after Bind.
 */
#include "engine/render/Mesh.h"

#include <algorithm>
#include "engine/render/Gl.h"
#include "engine/render/Shader.h"

namespace engine {

Mesh::Mesh(std::string name) : name_(std::move(name)) {}

Mesh::~Mesh() {
    // Objects of a lost context went with it, and their numbers may since belong to other objects
    // in the new one, so only live ones are deleted.
    if (gl::Alive(generation_)) {
        glDeleteVertexArrays(1, &vao_);
        glDeleteBuffers(1, &vbo_);
        glDeleteBuffers(1, &ibo_);
    }
}

void Mesh::Clear() {
    positions_.clear();
    normals_.clear();
    uvs_.clear();
    colors_.clear();
    // Empties each sub-mesh but keeps their number.
    for (auto& s : subMeshes_) s.clear();
    bounds_ = Bounds{};
    Touch();
}

void Mesh::SetVertices(const std::vector<Vec3>& v) {
    positions_ = v;
    // The bounds follow from the positions alone, so this is the one setter that refreshes them.
    RecalculateBounds();
    Touch();
}
void Mesh::SetNormals(const std::vector<Vec3>& n) {
    normals_ = n;
    Touch();
}
void Mesh::SetUVs(const std::vector<Vec2>& uv) {
    uvs_ = uv;
    Touch();
}
void Mesh::SetColors(const std::vector<Color>& c) {
    colors_ = c;
    Touch();
}
void Mesh::SetSubMeshCount(int count) {
    // At least one sub-mesh remains, whatever the count. Shrinking drops the triangles of the
    // sub-meshes cut off.
    subMeshes_.resize(static_cast<size_t>(std::max(1, count)));
    Touch();
}
// Replaces the sub-mesh's triangles, adding empty sub-meshes up to that index if needed; a
// negative one is ignored. With no vertices set yet, every triangle is dropped.
void Mesh::SetTriangles(const std::vector<uint32_t>& indices, int subMesh) {
    if (subMesh < 0) return;
    if (static_cast<size_t>(subMesh) >= subMeshes_.size())
        subMeshes_.resize(static_cast<size_t>(subMesh) + 1);
    // Indices past the vertex list would read outside the GL buffers: drop whole triangles.
    auto& dst = subMeshes_[static_cast<size_t>(subMesh)];
    dst.clear();
    const uint32_t n = static_cast<uint32_t>(positions_.size());
    // Steps over whole triangles, so a leftover of one or two indices is ignored: 7 indices give
    // at most 2 triangles.
    for (size_t i = 0; i + 2 < indices.size(); i += 3)
        if (indices[i] < n && indices[i + 1] < n && indices[i + 2] < n)
            dst.insert(dst.end(), indices.begin() + static_cast<long>(i),
                       indices.begin() + static_cast<long>(i) + 3);
    Touch();
}

const std::vector<uint32_t>& Mesh::triangles(int subMesh) const {
    // One lasting empty list, so that a reference can be returned for an index out of range.
    static const std::vector<uint32_t> none;
    return subMesh >= 0 && static_cast<size_t>(subMesh) < subMeshes_.size()
               ? subMeshes_[static_cast<size_t>(subMesh)]
               : none;
}

void Mesh::RecalculateBounds() {
    if (positions_.empty()) {
        bounds_ = Bounds{};
        return;
    }
    Vec3 lo = positions_[0], hi = positions_[0];
    for (const Vec3& p : positions_) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    // Extents are half the size: x from -1 to 3 gives centre 1 and extent 2.
    bounds_.center = (lo + hi) * 0.5f;
    bounds_.extents = (hi - lo) * 0.5f;
}

// Gives each vertex the average direction of the triangles that use it. Faces sharing an index are
// smoothed together; a hard edge needs separate vertices at the same place.
void Mesh::RecalculateNormals() {
    std::vector<Vec3> n(positions_.size(), Vec3{0.f});
    for (auto& sub : subMeshes_)
        for (size_t i = 0; i + 2 < sub.size(); i += 3) {
            const Vec3& a = positions_[sub[i]];
            // Left unnormalised on purpose: the cross product is twice the triangle's area long,
            // so large faces weigh more. The corners (0,0,0), (0,0,1), (1,0,0) give (0, 1, 0),
            // facing up.
            const Vec3 face = glm::cross(positions_[sub[i + 1]] - a, positions_[sub[i + 2]] - a);
            for (int k = 0; k < 3; ++k) n[sub[i + static_cast<size_t>(k)]] += face;
        }
    for (Vec3& v : n) {
        v = math::Normalized(v);
        // Vertices that no triangle uses, or whose faces cancel out, have no direction and point
        // up instead.
        if (v == Vec3{0.f}) v = Vec3{0, 1, 0};
    }
    normals_ = std::move(n);
    Touch();
}

// Counted in indices, not bytes: sub-meshes of 6 and 3 uploaded indices start at 0 and 6. Reads 0
// before the first upload and for an unknown sub-mesh.
uint32_t Mesh::indexOffset(int subMesh) const {
    return subMesh >= 0 && static_cast<size_t>(subMesh) < offsets_.size()
               ? offsets_[static_cast<size_t>(subMesh)]
               : 0;
}
uint32_t Mesh::indexCount(int subMesh) const {
    return subMesh >= 0 && static_cast<size_t>(subMesh) < counts_.size()
               ? counts_[static_cast<size_t>(subMesh)]
               : 0;
}

namespace {
constexpr int kFloatsPerVertex = 12;  // position 3, normal 3, uv 2, colour 4
}

// Leaves the mesh's vertex array bound with its data up to date. False means there are no vertices
// and nothing was bound, so the caller has to skip the draw.
bool Mesh::Bind() {
    if (positions_.empty()) return false;
    // True on first use and again after the context was replaced; both need new GL objects.
    const bool fresh = !gl::Alive(generation_);
    if (fresh) {
        generation_ = gl::ContextGeneration();
        glGenVertexArrays(1, &vao_);
        glGenBuffers(1, &vbo_);
        glGenBuffers(1, &ibo_);
        // The new buffers are empty whatever the old ones held, so the recorded sizes and version
        // are forgotten.
        vboCapacity_ = iboCapacity_ = 0;
        uploadedVersion_ = 0;
        glBindVertexArray(vao_);
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
        // A vertex takes 48 bytes, with position at 0, normal at 12, uv at 24 and colour at 32.
        // These offsets have to match the packing order in the upload below.
        const GLsizei stride = kFloatsPerVertex * sizeof(float);
        glEnableVertexAttribArray(kAttribPosition);
        glVertexAttribPointer(kAttribPosition, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
        glEnableVertexAttribArray(kAttribNormal);
        glVertexAttribPointer(kAttribNormal, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(3 * sizeof(float)));
        glEnableVertexAttribArray(kAttribUV);
        glVertexAttribPointer(kAttribUV, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(6 * sizeof(float)));
        glEnableVertexAttribArray(kAttribColor);
        glVertexAttribPointer(kAttribColor, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(8 * sizeof(float)));
        // Per-instance data: the renderer points these at its instance buffer for each draw.
        for (int i = kAttribInstanceModel; i <= kAttribInstanceParams; ++i) {
            glEnableVertexAttribArray(static_cast<GLuint>(i));
            // Advances once per instance, so all vertices of one copy read the same values.
            glVertexAttribDivisor(static_cast<GLuint>(i), 1);
        }
    } else {
        glBindVertexArray(vao_);
    }
    if (uploadedVersion_ != version_) {
        std::vector<float> data(positions_.size() * kFloatsPerVertex);
        for (size_t i = 0; i < positions_.size(); ++i) {
            float* d = &data[i * kFloatsPerVertex];
            const Vec3& p = positions_[i];
            // Shorter or missing attribute lists are filled up with an upward normal, a zero uv
            // and white.
            const Vec3 n = i < normals_.size() ? normals_[i] : Vec3{0, 1, 0};
            const Vec2 uv = i < uvs_.size() ? uvs_[i] : Vec2{0.f};
            const Color c = i < colors_.size() ? colors_[i] : Color::White();
            d[0] = p.x, d[1] = p.y, d[2] = p.z, d[3] = n.x, d[4] = n.y, d[5] = n.z;
            d[6] = uv.x, d[7] = uv.y, d[8] = c.r, d[9] = c.g, d[10] = c.b, d[11] = c.a;
        }
        // Triangles left pointing past a shortened vertex list are not uploaded.
        std::vector<uint32_t> indices;
        offsets_.clear();
        counts_.clear();
        const uint32_t n = static_cast<uint32_t>(positions_.size());
        for (auto& s : subMeshes_) {
            // All sub-meshes share one index buffer, one after the other. Offsets and counts are
            // taken from what is kept, so dropped triangles don't shift the ranges.
            offsets_.push_back(static_cast<uint32_t>(indices.size()));
            for (size_t i = 0; i + 2 < s.size(); i += 3)
                if (s[i] < n && s[i + 1] < n && s[i + 2] < n)
                    indices.insert(indices.end(), {s[i], s[i + 1], s[i + 2]});
            counts_.push_back(static_cast<uint32_t>(indices.size()) - offsets_.back());
        }
        const GLenum usage = dynamic_ ? GL_STREAM_DRAW : GL_STATIC_DRAW;
        const size_t vbytes = data.size() * sizeof(float), ibytes = indices.size() * sizeof(uint32_t);
        // The vertex array remembers its index buffer but not the GL_ARRAY_BUFFER binding, so this
        // one has to be bound again before writing.
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        // A dynamic mesh keeps its storage while the data fits: after 100 vertices (4800 bytes),
        // 80 vertices (3840 bytes) overwrite the front and the capacity stays at 4800. Static
        // meshes get storage of the exact size on each upload.
        if (vbytes > vboCapacity_ || !dynamic_) {
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vbytes), data.data(), usage);
            vboCapacity_ = vbytes;
        } else {
            glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vbytes), data.data());
        }
        if (ibytes > iboCapacity_ || !dynamic_) {
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(ibytes), indices.data(), usage);
            iboCapacity_ = ibytes;
        } else if (ibytes > 0) {
            glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(ibytes), indices.data());
        }
        uploadedVersion_ = version_;
    }
    return true;
}

}  // namespace engine
