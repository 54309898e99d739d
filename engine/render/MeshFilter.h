#pragma once
// The mesh an object draws: a shared procedural primitive named in the template
// ("mesh": "Capsule"), or a mesh the game builds and rewrites itself (SetMesh).
#include <memory>
#include <string>
#include "engine/core/Component.h"
#include "engine/core/Registry.h"
#include "engine/render/Mesh.h"

namespace engine {

// An authored mesh field: a primitive by name, checked when the file is read.
struct MeshRef {
    std::string name;
    std::shared_ptr<Mesh> mesh;
};

template <>
struct FieldCodec<MeshRef> {
    static const char* TypeName() { return "mesh"; }
    static void Read(MeshRef& out, const json& j, LoadContext& ctx);
    static json Write(const MeshRef& m) { return m.name.empty() ? json(nullptr) : json(m.name); }
    static void Copy(MeshRef& d, const MeshRef& s, const CloneMap&) { d = s; }
};

class MeshFilter : public Component {
public:
    MeshRef meshRef;
    MeshRef lowDetailRef;  // optional: drawn instead when the renderer asks for low detail

    Mesh* mesh() const { return meshRef.mesh.get(); }
    Mesh* lowDetailMesh() const { return lowDetailRef.mesh.get(); }
    const std::shared_ptr<Mesh>& sharedMesh() const { return meshRef.mesh; }
    // A mesh of the game's own (marked dynamic when it will be rewritten every frame).
    void SetMesh(std::shared_ptr<Mesh> m);
    // A primitive by name; false (mesh unchanged) for an unknown name.
    bool SetPrimitive(const std::string& name);
};

}  // namespace engine
