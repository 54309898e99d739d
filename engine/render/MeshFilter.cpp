/*
 * Resolves a mesh name read from data to the shared primitive of that name, and lets game code put
 * another mesh or primitive in its place; a name that can't be resolved leaves the current mesh as
 * it was.
 */
#include "engine/render/MeshFilter.h"

#include "engine/core/Registry.h"

namespace engine {

void FieldCodec<MeshRef>::Read(MeshRef& out, const json& j, LoadContext& ctx) {
    if (j.is_null()) {
        out = MeshRef{};
        return;
    }
    if (!j.is_string()) {
        ctx.Error("expected a mesh name, got " + JsonTypeName(j));
        return;
    }
    const std::string name = j.get<std::string>();
    // "Cube" yields the mesh named "Box", but the name is stored as written, so Write gives back
    // "Cube".
    std::shared_ptr<Mesh> m = Mesh::Primitive(name);
    if (!m) {
        std::string all;
        for (auto& n : Mesh::PrimitiveNames()) all += (all.empty() ? "" : ", ") + n;
        ctx.Error("unknown mesh \"" + name + "\" (one of: " + all + ")");
        return;
    }
    out.name = name;
    out.mesh = std::move(m);
}

void MeshFilter::SetMesh(std::shared_ptr<Mesh> m) {
    // The name has to be read before the move on the next line, which leaves m null. A null mesh
    // stores an empty name, which Write turns into JSON null.
    meshRef.name = m ? m->name() : std::string();
    meshRef.mesh = std::move(m);
}

bool MeshFilter::SetPrimitive(const std::string& name) {
    std::shared_ptr<Mesh> m = Mesh::Primitive(name);
    if (!m) return false;
    meshRef.name = name;
    meshRef.mesh = std::move(m);
    return true;
}

LL_REGISTER_TYPE(MeshFilter, "MeshFilter") {
    t.Base<Component>();
    t.Field("mesh", &MeshFilter::meshRef,
            "procedural mesh: Box, Cube, Plane, Quad, FlatQuad, Cylinder, Disc, Capsule, Sphere, Cone, "
            "CapsuleLow, SphereLow");
    t.Field("lowDetailMesh", &MeshFilter::lowDetailRef,
            "the same shape with fewer triangles, drawn far away or when the renderer asks (optional)");
}

}  // namespace engine
