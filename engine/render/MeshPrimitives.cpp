// The procedural meshes designers name in templates ("mesh": "Capsule"). Sizes follow the
// common engine convention: Box 1 unit, Sphere 1 across, Capsule and Cylinder 2 tall and 1
// across, Plane 10 x 10 units facing +y, Quad 1 x 1 facing -z, FlatQuad 1 x 1 facing +y,
// Disc 1 across and 0.1 thick (coins), Cone 1 tall. CapsuleLow and SphereLow are the same
// shapes with far fewer triangles (crowds seen from afar).
#include <map>
#include "engine/render/Mesh.h"

namespace engine {
namespace {

constexpr int kSegments = 24;

struct Builder {
    int segments = kSegments;  // around the axis, for surfaces of revolution and caps
    std::vector<Vec3> p, n;
    std::vector<Vec2> uv;
    std::vector<uint32_t> idx;

    uint32_t Add(const Vec3& pos, const Vec3& normal, const Vec2& t) {
        p.push_back(pos);
        n.push_back(normal);
        uv.push_back(t);
        return static_cast<uint32_t>(p.size() - 1);
    }
    // Winds the triangle clockwise seen from the side its normals face; drops slivers.
    void Tri(uint32_t a, uint32_t b, uint32_t c) {
        const Vec3 face = glm::cross(p[b] - p[a], p[c] - p[a]);
        if (glm::dot(face, face) < 1e-14f) return;
        if (glm::dot(face, n[a] + n[b] + n[c]) < 0.f) std::swap(b, c);
        idx.insert(idx.end(), {a, b, c});
    }
    void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        Tri(a, b, c);
        Tri(a, c, d);
    }
    std::shared_ptr<Mesh> Finish(const std::string& name) {
        auto m = std::make_shared<Mesh>(name);
        m->SetVertices(p);
        m->SetNormals(n);
        m->SetUVs(uv);
        m->SetTriangles(idx);
        return m;
    }

    // A flat rectangle centred at c with half-axes u and v, facing `normal`.
    void Face(const Vec3& c, const Vec3& u, const Vec3& v, const Vec3& normal) {
        const uint32_t a = Add(c - u - v, normal, {0, 0});
        const uint32_t b = Add(c + u - v, normal, {1, 0});
        const uint32_t d = Add(c + u + v, normal, {1, 1});
        const uint32_t e = Add(c - u + v, normal, {0, 1});
        Quad(a, b, d, e);
    }

    // A surface of revolution about y through profile points (radius, y) with normals (nr, ny).
    struct Ring {
        float r, y, nr, ny;
    };
    void Revolve(const std::vector<Ring>& rings) {
        const uint32_t first = static_cast<uint32_t>(p.size());
        for (size_t i = 0; i < rings.size(); ++i) {
            const Ring& q = rings[i];
            for (int j = 0; j <= segments; ++j) {
                const float a = 2.f * math::kPi * static_cast<float>(j) / static_cast<float>(segments);
                const float s = std::sin(a), c = std::cos(a);
                Add({q.r * s, q.y, q.r * c}, math::Normalized(Vec3{q.nr * s, q.ny, q.nr * c}),
                    {static_cast<float>(j) / static_cast<float>(segments),
                     static_cast<float>(i) / static_cast<float>(rings.size() - 1)});
            }
        }
        const uint32_t row = static_cast<uint32_t>(segments) + 1;
        for (uint32_t i = 0; i + 1 < rings.size(); ++i)
            for (uint32_t j = 0; j < static_cast<uint32_t>(segments); ++j) {
                const uint32_t a = first + i * row + j;
                Quad(a, a + 1, a + row + 1, a + row);
            }
    }
    void Cap(float y, float r, float ny) {
        const uint32_t centre = Add({0, y, 0}, {0, ny, 0}, {0.5f, 0.5f});
        const uint32_t first = static_cast<uint32_t>(p.size());
        for (int j = 0; j <= segments; ++j) {
            const float a = 2.f * math::kPi * static_cast<float>(j) / static_cast<float>(segments);
            Add({r * std::sin(a), y, r * std::cos(a)}, {0, ny, 0},
                {0.5f + 0.5f * std::sin(a), 0.5f + 0.5f * std::cos(a)});
        }
        for (uint32_t j = 0; j < static_cast<uint32_t>(segments); ++j) Tri(centre, first + j, first + j + 1);
    }
};

// Rings of a sphere of radius r centred at y0, from latitude lat0 to lat1 (degrees).
void Hemisphere(std::vector<Builder::Ring>& out, float r, float y0, float lat0, float lat1, int steps) {
    for (int k = 0; k <= steps; ++k) {
        const float lat =
            (lat0 + (lat1 - lat0) * static_cast<float>(k) / static_cast<float>(steps)) * math::kDeg2Rad;
        out.push_back({r * std::cos(lat), y0 + r * std::sin(lat), std::cos(lat), std::sin(lat)});
    }
}

std::shared_ptr<Mesh> Build(std::string_view name) {
    Builder b;
    const std::string n(name);
    if (name == "Box") {
        const Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        for (int i = 0; i < 3; ++i)
            for (float sgn : {1.f, -1.f}) {
                const Vec3 normal = axes[i] * sgn;
                b.Face(normal * 0.5f, axes[(i + 1) % 3] * 0.5f, axes[(i + 2) % 3] * 0.5f, normal);
            }
    } else if (name == "Plane") {
        b.Face({0, 0, 0}, {5, 0, 0}, {0, 0, 5}, {0, 1, 0});
    } else if (name == "FlatQuad") {
        b.Face({0, 0, 0}, {0.5f, 0, 0}, {0, 0, 0.5f}, {0, 1, 0});
    } else if (name == "Quad") {
        b.Face({0, 0, 0}, {0.5f, 0, 0}, {0, 0.5f, 0}, {0, 0, -1});
    } else if (name == "Cylinder") {
        b.Revolve({{0.5f, -1.f, 1.f, 0.f}, {0.5f, 1.f, 1.f, 0.f}});
        b.Cap(1.f, 0.5f, 1.f);
        b.Cap(-1.f, 0.5f, -1.f);
    } else if (name == "Disc") {
        b.Revolve({{0.5f, -0.05f, 1.f, 0.f}, {0.5f, 0.05f, 1.f, 0.f}});
        b.Cap(0.05f, 0.5f, 1.f);
        b.Cap(-0.05f, 0.5f, -1.f);
    } else if (name == "Capsule") {
        std::vector<Builder::Ring> rings;
        Hemisphere(rings, 0.5f, -0.5f, -90.f, 0.f, 8);
        Hemisphere(rings, 0.5f, 0.5f, 0.f, 90.f, 8);
        b.Revolve(rings);
    } else if (name == "Sphere") {
        std::vector<Builder::Ring> rings;
        Hemisphere(rings, 0.5f, 0.f, -90.f, 90.f, 16);
        b.Revolve(rings);
    } else if (name == "CapsuleLow") {
        // The capsule for crowds seen small: about a seventh of the triangles.
        b.segments = 10;
        std::vector<Builder::Ring> rings;
        Hemisphere(rings, 0.5f, -0.5f, -90.f, 0.f, 3);
        Hemisphere(rings, 0.5f, 0.5f, 0.f, 90.f, 3);
        b.Revolve(rings);
    } else if (name == "SphereLow") {
        b.segments = 10;
        std::vector<Builder::Ring> rings;
        Hemisphere(rings, 0.5f, 0.f, -90.f, 90.f, 6);
        b.Revolve(rings);
    } else if (name == "Cone") {
        // Base radius 0.5 at y = -0.5, apex at y = 0.5.
        const Vec2 slope = math::Normalized(Vec2{1.f, 0.5f});
        b.Revolve({{0.5f, -0.5f, slope.x, slope.y}, {0.f, 0.5f, slope.x, slope.y}});
        b.Cap(-0.5f, 0.5f, -1.f);
    } else {
        return nullptr;
    }
    return b.Finish(n);
}

}  // namespace

const std::vector<std::string>& Mesh::PrimitiveNames() {
    static const std::vector<std::string> names{"Box",      "Cube",     "Plane",      "Quad",
                                                "FlatQuad", "Cylinder", "Disc",       "Capsule",
                                                "Sphere",   "Cone",     "CapsuleLow", "SphereLow"};
    return names;
}

std::shared_ptr<Mesh> Mesh::Primitive(std::string_view name) {
    static std::map<std::string, std::shared_ptr<Mesh>, std::less<>> cache;
    if (name == "Cube") name = "Box";  // one mesh, so both names draw in the same batches
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    std::shared_ptr<Mesh> m = Build(name);
    if (!m) return nullptr;
    cache.emplace(std::string(name), m);
    return m;
}

}  // namespace engine
