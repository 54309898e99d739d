/*
 * Flattens a scene into one JSON list of objects, each carrying its path, world transform and
 * components. DumpScene starts at each root and DumpObject walks down from there, adding to the
 * same list; WriteDump adds the caller's extra keys and writes the result to a file.
 */
#include "engine/assets/SceneDump.h"

#include <fstream>
#include "engine/core/Component.h"
#include "engine/core/Scene.h"

namespace engine {
namespace {
void DumpObject(const GameObject& g, json& out) {
    json o;
    o["path"] = g.path();
    // "active" takes the parents into account. An object switched off only by a parent has
    // "active" false and no "activeSelf" key.
    o["active"] = g.activeInHierarchy();
    if (!g.activeSelf()) o["activeSelf"] = false;
    const Vec3 p = g.transform().position();
    o["position"] = {p.x, p.y, p.z};
    const Vec3 r = g.transform().eulerAngles();
    o["rotation"] = {r.x, r.y, r.z};  // world Euler angles, degrees
    if (g.tag() != "Untagged") o["tag"] = g.tag();
    json comps = json::array();
    for (auto& c : g.components()) {
        json cj;
        const TypeInfo* info = Registry::Get().Of(*c);
        // An unregistered component is listed as "?" without fields, so that its presence still
        // shows.
        cj["type"] = info ? info->name : "?";
        if (!c->enabled()) cj["enabled"] = false;
        if (info)
            for (const FieldInfo* f : info->AllFields())
                cj[f->name] = f->write(static_cast<const Object*>(c.get()));
        comps.push_back(std::move(cj));
    }
    if (!comps.empty()) o["components"] = std::move(comps);
    out.push_back(std::move(o));
    // Children follow their parent in the flat list; only "path" tells the nesting.
    for (int i = 0; i < g.childCount(); ++i) DumpObject(*g.child(i), out);
}
}  // namespace

json DumpScene(const Scene& scene) {
    json objects = json::array();
    for (auto& r : scene.roots()) DumpObject(*r, objects);
    return json{{"objects", std::move(objects)}};
}

bool WriteDump(const Scene& scene, const std::string& path, const json& extra) {
    json d = DumpScene(scene);
    // An extra key named "objects" would replace the snapshot.
    for (auto it = extra.begin(); it != extra.end(); ++it) d[it.key()] = it.value();
    std::ofstream out(path);
    if (!out) return false;
    out << d.dump(1) << "\n";
    return static_cast<bool>(out);
}

}  // namespace engine
