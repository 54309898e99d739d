/*
 * Turns JSON text into registered data assets and object trees, going by the fields the type
 * registry describes. Parsed json goes either to CreateAsset and ReadAssetFields, which make and
 * fill one asset, or to ReadObject, which builds a tree by recursion. A FileLoadContext goes along
 * with each read: it keeps the object path and field for messages, looks up names and holds back
 * references by path until the tree stands. Templates are cached as prototypes and copied where
 * used, while a scene is built as a temporary tree and then instantiated. Template and LoadScene
 * load the data assets first, since objects may refer to them.
 */
#include "engine/assets/Assets.h"
#include "engine/core/ProcessState.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <sstream>
#include "engine/core/Component.h"
#include "engine/core/JsonInput.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace fs = std::filesystem;

namespace engine {

namespace {
// A function-local static is built on first call, so a validator can be added while other files'
// statics are still being initialised. Assets::Reset leaves this list alone.
std::vector<Assets::Validator>& Validators() {
    static std::vector<Assets::Validator> v;
    return v;
}
}  // namespace

// Callers test the result with is_null() and move on to the next file, so one unreadable file does
// not end a run. The message from ReadTextFile goes in as it comes, while a parse error gets the
// path put in front here.
json ReadJsonFile(const std::string& path, std::vector<std::string>& problems) {
    std::string error;
    const std::optional<std::string> text = ReadTextFile(path, error);
    if (!text) {
        problems.push_back(error);
        return nullptr;
    }
    json j;
    if (!ParseJson(*text, j, error)) {
        problems.push_back(path + ": " + error);
        return nullptr;
    }
    return j;
}

// Resolution while one file is read: assets by name, templates by file name, and objects by
// path from the file's root once the whole tree exists.
class FileLoadContext : public LoadContext {
public:
    FileLoadContext(Assets& assets, std::string f) : assets_(assets) { file = std::move(f); }

    // Looks only among assets created so far and loads nothing. That is enough during
    // LoadDataAssets, because its first pass creates the assets of all files before any of their
    // fields are read. A null `expected` accepts an asset of any type.
    Object* ResolveAsset(const std::string& name, const TypeInfo* expected) override {
        DataAsset* a = assets_.FindAsset(name);
        if (!a) {
            Error("no data asset named \"" + name + "\"");
            return nullptr;
        }
        if (expected) {
            const TypeInfo* t = Registry::Get().Of(*a);
            if (!t || !t->IsA(*expected)) {
                Error("asset \"" + name + "\" is a " + (t ? t->name : "?") + ", not a " + expected->name);
                return nullptr;
            }
        }
        return a;
    }

    // Creates an asset from an object written directly inside a field. It needs a "name" like one
    // from a file and joins the same table, so it can be found by name later and must not clash
    // with an existing one.
    Object* DefineAsset(const json& j, const TypeInfo* expected) override {
        if (!expected || expected->kind != TypeKind::Asset) {
            Error("a data asset cannot be written in place here");
            return nullptr;
        }
        // Worked on as a copy because "type" may be left out: the type the field expects is then
        // filled in before CreateAsset, which insists on it.
        json full = j;
        if (!full.contains("type")) full["type"] = expected->name;
        std::vector<std::string> problems;
        DataAsset* a = assets_.CreateAsset(full, file, problems);
        if (a && !Registry::Get().Of(*a)->IsA(*expected)) {
            Error("the asset written in place is a " + full["type"].dump() + ", not a " + expected->name);
            return nullptr;
        }
        if (a) assets_.ReadAssetFields(*a, full, file, problems);
        // These messages already start with the file name, so they are appended as they are
        // instead of going through Error.
        for (auto& p : problems) mutableErrors().push_back(p);
        if (!a) return nullptr;
        // Enabled here because the enabling loop in LoadDataAssets covers only the assets that are
        // files of their own.
        a->OnEnable();
        return a;
    }

    const GameObject* ResolveTemplate(const std::string& name) override {
        const GameObject* t = assets_.Template(name);
        // A template whose own file is broken has its problems listed already; a line at every
        // user would only point away from them.
        if (!t && !assets_.HasTemplateFile(name)) Error("no template named \"" + name + "\"");
        return t;
    }

    // Keeps work that needs the finished tree, such as a reference to a sibling that has not been
    // read yet. RunFixups calls it later with this same context.
    void Defer(std::function<void(LoadContext&)> fixup) override { fixups_.push_back(std::move(fixup)); }

    // Works only from within a fixup: root_ is null until RunFixups sets it, and with a null root
    // every path is reported as not found.
    GameObject* ResolveObject(const std::string& path) override {
        GameObject* g = root_ ? root_->Find(path) : nullptr;
        if (!g) Error("no object at path \"" + path + "\"");
        return g;
    }

    // Splits the path at its last colon: "Base/Turret:Gun" looks for a Gun on the object
    // "Base/Turret". Without a colon the whole text is the object path and the field's expected
    // type is searched for instead. Like ResolveObject, it needs the root set by RunFixups.
    Component* ResolveComponent(const std::string& path, const TypeInfo* expected) override {
        std::string objPath = path, typeName;
        const auto colon = path.rfind(':');
        if (colon != std::string::npos) {
            objPath = path.substr(0, colon);
            typeName = path.substr(colon + 1);
        }
        GameObject* g = root_ ? root_->Find(objPath) : nullptr;
        if (!g) {
            Error("no object at path \"" + objPath + "\"");
            return nullptr;
        }
        // A type named in the path comes before the field's own type, so a path can ask for a more
        // derived component. The field's type is still checked on the component found.
        const TypeInfo* want = typeName.empty() ? expected : Registry::Get().Find(typeName);
        if (!want) {
            Error(typeName.empty() ? "a component path needs \":Type\""
                                   : "unknown component type \"" + typeName + "\"");
            return nullptr;
        }
        // The first component that is a `want`, derived types included, decides the result, and
        // later ones are not looked at.
        for (auto& c : g->components()) {
            const TypeInfo* t = Registry::Get().Of(*c);
            if (t && t->IsA(*want)) {
                if (expected && !t->IsA(*expected)) {
                    Error("\"" + path + "\" is a " + t->name + ", not a " + expected->name);
                    return nullptr;
                }
                return c.get();
            }
        }
        Error("no " + want->name + " on \"" + objPath + "\"");
        return nullptr;
    }

    // Must run after the tree is complete and before the caller reads errors(), because fixups can
    // add errors too. An asset has no tree and passes null.
    void RunFixups(GameObject* root) {
        root_ = root;
        // Fixups may add fixups (none do today); run until empty.
        while (!fixups_.empty()) {
            // The list is moved out first, so a fixup that calls Defer adds to the emptied member
            // and not to the vector being looped over. The clear() puts the moved-from vector into
            // a known state.
            auto list = std::move(fixups_);
            fixups_.clear();
            for (auto& f : list) f(*this);
        }
        objectPath.clear();
        field.clear();
    }

private:
    Assets& assets_;
    GameObject* root_ = nullptr;
    std::vector<std::function<void(LoadContext&)>> fixups_;
};

namespace {

// The authored name, or the default one when it is missing or not a string (reported elsewhere).
std::string NameOf(const json& o) {
    auto it = o.find("name");
    return it != o.end() && it->is_string() ? it->get<std::string>() : std::string("GameObject");
}

// Reads the keys of `j` (except those in `skip`) into a registered object through its fields.
void ReadFields(const TypeInfo& info, Object& obj, const json& j, LoadContext& ctx,
                std::initializer_list<const char*> skip) {
    // One bad key is reported and the loop goes on, so a single run lists all the wrong fields of
    // an object. ctx.field is set before anything can fail, so that the message can name the key.
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        if (std::any_of(skip.begin(), skip.end(), [&](const char* s) { return key == s; })) continue;
        ctx.field = key;
        const FieldInfo* f = info.FindField(key);
        if (!f) {
            ctx.Error("unknown field of " + info.name);
            continue;
        }
        // State fields are registered too, and DumpScene writes them out, but a file may not set
        // them. Text copied from a dump therefore gets an error for each such field.
        if (f->state) {
            ctx.Error("run-time state of " + info.name + ", not an authored field");
            continue;
        }
        f->read(&obj, it.value(), ctx);
        // Checked after reading because the range test looks at the value now stored in the
        // object, not at the json.
        CheckFieldRange(*f, &obj, ctx);
    }
    ctx.field.clear();
}

// Adds one component to `go` and fills it. It returns null, with the problem reported, only when
// no component could be made; a bad field still leaves the component on the object.
Component* ReadComponent(GameObject& go, const json& c, LoadContext& ctx) {
    if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
        ctx.field = "components";
        ctx.Error("a component needs a \"type\" string");
        ctx.field.clear();
        return nullptr;
    }
    const std::string type = c["type"].get<std::string>();
    const TypeInfo* info = Registry::Get().Find(type);
    if (!info || info->kind != TypeKind::Component) {
        ctx.field = "components";
        ctx.Error("unknown component type \"" + type + "\"");
        ctx.field.clear();
        return nullptr;
    }
    // An abstract type is registered so that it can be searched for by IsA, but it has nothing to
    // create an instance with.
    if (info->abstract || !info->createObject) {
        ctx.field = "components";
        ctx.Error("component type \"" + type + "\" is abstract");
        ctx.field.clear();
        return nullptr;
    }
    // The cast relies on the kind check above. Ownership passes from the factory to the object
    // before any field is read, so the component already has its place when the fields are filled.
    auto* comp = static_cast<Component*>(info->createObject().release());
    go.AddComponentObject(std::unique_ptr<Component>(comp));
    // Messages about this component's fields carry its type, as in "Base/Turret:Gun". The plain
    // object path is put back afterwards for whatever is read next.
    const std::string savedPath = ctx.objectPath;
    ctx.objectPath = savedPath + ":" + type;
    if (c.contains("enabled")) {
        if (c["enabled"].is_boolean())
            comp->SetEnabledRaw(c["enabled"].get<bool>());
        else {
            ctx.field = "enabled";
            ctx.Error("expected a boolean");
        }
    }
    // "type" and "enabled" were dealt with above and would otherwise be looked up as fields.
    ReadFields(*info, *comp, c, ctx, {"type", "enabled"});
    ctx.objectPath = savedPath;
    return comp;
}

// Levels are tens of metres across; a position beyond this is a typo or damage, and would make
// the navigation mesh and the physics broad phase span it.
constexpr float kWorldExtent = 10000.f;

// The comparison is negated so that NaN is refused as well, since NaN <= 10000 is false. The limit
// itself passes: 10000 is accepted and 10001 is not. The first bad axis ends the check, so a
// position gives one message at most.
bool InsideWorld(const Vec3& p, LoadContext& ctx) {
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(p[i]) <= kWorldExtent)) {
            ctx.Error(fmt::format("{} is outside the world ({}..{})", p[i], -kWorldExtent, kWorldExtent));
            return false;
        }
    return true;
}

// Starts from the present local values and replaces only the keys that are given. A copied
// template thus keeps its own rotation and scale when the file gives just a position.
void ReadTransform(GameObject& go, const json& j, LoadContext& ctx) {
    Transform& t = go.transform();
    Vec3 p = t.localPosition(), s = t.localScale();
    Quat r = t.localRotation();
    if (j.contains("position")) {
        ctx.field = "position";
        // Read into a separate value so that a position outside the world leaves the old one in
        // place.
        Vec3 authored = p;
        FieldCodec<Vec3>::Read(authored, j["position"], ctx);
        if (InsideWorld(authored, ctx)) p = authored;
    }
    if (j.contains("rotation")) {
        ctx.field = "rotation";
        FieldCodec<Quat>::Read(r, j["rotation"], ctx);
    }
    if (j.contains("scale")) {
        ctx.field = "scale";
        if (j["scale"].is_number()) {
            // Checked as a double before narrowing, because converting a value outside float's
            // range is undefined behaviour.
            const double d = j["scale"].get<double>();
            if (FitsFloat(d))
                s = Vec3{static_cast<float>(d)};
            else
                ctx.Error(fmt::format("{} is beyond the range of a float", d));
        } else
            FieldCodec<Vec3>::Read(s, j["scale"], ctx);
    }
    ctx.field.clear();
    t.SetLocal(p, r, s);
}

// Sets only the keys that are present, so a template copy keeps its own name, tag, layer and
// active flag otherwise. A value of the wrong type is reported and the old one stays.
void ReadHeader(GameObject& go, const json& j, LoadContext& ctx) {
    if (j.contains("name")) {
        if (j["name"].is_string())
            go.SetName(j["name"].get<std::string>());
        else {
            ctx.field = "name";
            ctx.Error("expected a string");
        }
    }
    if (j.contains("active")) {
        ctx.field = "active";
        if (j["active"].is_boolean())
            go.SetActive(j["active"].get<bool>());
        else
            ctx.Error("expected a boolean");
    }
    if (j.contains("tag")) {
        ctx.field = "tag";
        if (j["tag"].is_string())
            go.SetTag(j["tag"].get<std::string>());
        else
            ctx.Error("expected a string");
    }
    if (j.contains("layer")) {
        ctx.field = "layer";
        // A layer is either a number from 0 to 31 or a known layer name. So 5 is taken, while 32
        // and -1 are reported.
        const json& l = j["layer"];
        if (l.is_number_integer() && l.get<int>() >= 0 && l.get<int>() < 32)
            go.SetLayer(l.get<int>());
        else if (l.is_string() && Layers::NameToLayer(l.get<std::string>()) >= 0)
            go.SetLayer(Layers::NameToLayer(l.get<std::string>()));
        else
            ctx.Error("unknown layer " + ShortDump(l));
    }
    ctx.field.clear();
}

// The object path shown in messages: "." for the file's root.
std::string Where(const std::string& path) {
    return path.empty() ? "." : path;
}

// Catches misspelt keys, which the readers would otherwise pass over in silence because each asks
// only for the keys it knows. "comment" is allowed and read by nobody. The object is still built
// after an error.
void CheckObjectKeys(const json& o, LoadContext& ctx) {
    static const char* known[] = {"name",  "active",     "tag",      "layer",    "position", "rotation",
                                  "scale", "components", "children", "template", "set",      "comment"};
    for (auto it = o.begin(); it != o.end(); ++it)
        if (std::none_of(std::begin(known), std::end(known), [&](const char* k) { return it.key() == k; })) {
            ctx.field = it.key();
            ctx.Error("unknown key of an object");
        }
    ctx.field.clear();
}

// A copy of the template the object names, or null (reported) when there is none.
std::unique_ptr<GameObject> CopyOfTemplate(const json& o, LoadContext& ctx) {
    // No "template" key is the normal case of a plain object and gives null without a message.
    if (!o.contains("template")) return nullptr;
    ctx.field = "template";
    const json& t = o["template"];
    const GameObject* proto = t.is_string() ? ctx.ResolveTemplate(t.get<std::string>()) : nullptr;
    if (!t.is_string()) ctx.Error("expected a template file name");
    ctx.field.clear();
    if (!proto) return nullptr;
    // The prototype stays untouched in the cache. The caller gets a tree of its own to rename,
    // move and override.
    CloneMap map;
    return CopyTree(*proto, map);
}

// Adds to whatever the object already has: on a template copy these are further components, not
// replacements. Changing one of the template's own is the job of "set".
void ReadComponents(GameObject& go, const json& o, const std::string& path, LoadContext& ctx) {
    if (!o.contains("components")) return;
    if (!o["components"].is_array()) {
        ctx.field = "components";
        ctx.Error("expected a list");
        return;
    }
    for (auto& c : o["components"]) {
        ctx.objectPath = Where(path);
        ReadComponent(go, c, ctx);
    }
}

// One override of "set": {"Child/Path:Type": {...}} or {"Type": {...}} on a copied template.
void ApplyOverride(GameObject& go, const std::string& key, const json& fields, const std::string& path,
                   LoadContext& ctx) {
    // The last colon splits the key: "Base/Turret:Gun" means the Gun on the child "Base/Turret",
    // and plain "Gun" means the one on this object, whose path is ".".
    std::string objPath = ".", typeName = key;
    const auto colon = key.rfind(':');
    if (colon != std::string::npos) {
        objPath = key.substr(0, colon);
        typeName = key.substr(colon + 1);
    }
    ctx.objectPath = Where(path);
    ctx.field = "set." + key;
    GameObject* target = go.Find(objPath);
    const TypeInfo* want = Registry::Get().Find(typeName);
    Component* comp = nullptr;
    if (target && want)
        for (auto& c : target->components())
            if (const TypeInfo* ti = Registry::Get().Of(*c); ti && ti->IsA(*want)) {
                comp = c.get();
                break;
            }
    // A missing object, an unknown type and an object without such a component all end here with
    // the same message.
    if (!comp) {
        ctx.Error("nothing to set: no " + typeName + " at \"" + objPath + "\"");
        return;
    }
    if (!fields.is_object()) {
        ctx.Error("expected an object of fields");
        return;
    }
    // Joins the two paths for messages. With path "Camp", "." gives "Camp" and "Base/Turret" gives
    // "Camp/Base/Turret"; at the root, where path is empty, it is just "Base/Turret".
    const std::string where = objPath == "." ? path : path.empty() ? objPath : path + "/" + objPath;
    ctx.objectPath = Where(where) + ":" + typeName;
    // Uses the component's actual type, not the one in the key, so an override that names a base
    // class can still set fields of the derived class. No key is skipped here, unlike in
    // ReadComponent.
    ReadFields(*Registry::Get().Of(*comp), *comp, fields, ctx, {});
}

// Runs after ReadComponents, so "set" can reach the components added in the file as well as those
// of the template. It runs before ReadChildren, so the children listed beside it are not there
// yet.
void ApplyOverrides(GameObject& go, const json& o, const std::string& path, LoadContext& ctx) {
    if (!o.contains("set")) return;
    const json& set = o["set"];
    if (!set.is_object()) {
        ctx.field = "set";
        ctx.Error("expected an object");
    } else {
        for (auto it = set.begin(); it != set.end(); ++it) ApplyOverride(go, it.key(), it.value(), path, ctx);
    }
    ctx.field.clear();
}

// Declared ahead because ReadChildren and ReadObject call each other.
std::unique_ptr<GameObject> ReadObject(const json& o, const std::string& path, LoadContext& ctx);

void ReadChildren(GameObject& go, const json& o, const std::string& path, LoadContext& ctx) {
    if (!o.contains("children")) return;
    if (!o["children"].is_array()) {
        ctx.objectPath = Where(path);
        ctx.field = "children";
        ctx.Error("expected a list");
        return;
    }
    for (auto& ch : o["children"]) {
        // Only for messages: an entry that is not an object shows up as "?". Under the root a
        // child's path is its bare name, and deeper down it is "Parent/Child".
        const std::string childName = ch.is_object() ? NameOf(ch) : "?";
        auto child = ReadObject(ch, path.empty() ? childName : path + "/" + childName, ctx);
        // An entry that gave no object has been reported already and is left out, while its
        // siblings are still read.
        if (child) go.AddChildForClone(std::move(child));
    }
}

// One authored object and everything below it; `path` runs from the file's root ("" for it).
std::unique_ptr<GameObject> ReadObject(const json& o, const std::string& path, LoadContext& ctx) {
    // Set first so that a message from any step below names this object. The recursion into
    // children overwrites it, which does no harm because the children come last.
    ctx.objectPath = Where(path);
    if (!o.is_object()) {
        ctx.Error("expected an object, got " + JsonTypeName(o));
        return nullptr;
    }
    CheckObjectKeys(o, ctx);
    // The object itself: a copy of its template, or a new one.
    std::unique_ptr<GameObject> go = CopyOfTemplate(o, ctx);
    // When the template cannot be resolved, a plain object takes its place so that the rest of the
    // entry is still checked.
    if (!go) go = std::make_unique<GameObject>(NameOf(o));
    // Its header and transform, its own components, overrides of the template's, its children.
    ReadHeader(*go, o, ctx);
    ReadTransform(*go, o, ctx);
    ReadComponents(*go, o, path, ctx);
    ApplyOverrides(*go, o, path, ctx);
    ReadChildren(*go, o, path, ctx);
    return go;
}

}  // namespace

std::unique_ptr<GameObject> Assets::BuildTree(const json& j, const std::string& file,
                                              std::vector<std::string>& problems) {
    // A new context for each build keeps nested loads apart: a template loaded in the middle of a
    // scene has its own errors, fixups and root.
    FileLoadContext ctx(*this, file);
    // The whole tree first, then the references by path inside it.
    auto root = ReadObject(j, "", ctx);
    ctx.RunFixups(root.get());
    // The tree is returned even when errors were found. The caller decides: AddTemplateJson marks
    // the entry as failed, LoadScene refuses to instantiate, and CheckAll drops the tree.
    for (auto& e : ctx.errors()) problems.push_back(e);
    return root;
}

Assets& Assets::Get() {
    static Assets a;
    return a;
}

// Clears the caches first, because what they hold was indexed and read under the old root.
void Assets::SetRoot(const std::string& root) {
    Reset();
    root_ = root;
}

// Prototypes go before the assets that their fields may point to. Pointers handed out earlier by
// Template or FindAsset dangle after this. The root folder is kept, and the cleared flags make the
// next use read the files again.
void Assets::Reset() {
    templates_.clear();
    assets_.clear();
    templateFiles_.clear();
    sceneFiles_.clear();
    problems_.clear();
    indexed_ = false;
    dataLoaded_ = false;
}

// Maps file names to paths once; files added later are not seen until Reset. Templates and levels
// share one map, so a level can be used wherever a template name is expected.
void Assets::IndexFiles() {
    if (indexed_) return;
    indexed_ = true;
    auto index = [&](const std::string& sub, std::map<std::string, std::string>& into) {
        const fs::path dir = fs::path(root_) / sub;
        std::error_code ec;
        // A missing folder just means no files of that sort and is not a problem.
        if (!fs::is_directory(dir, ec)) return;
        std::vector<fs::path> files;
        for (auto& e : fs::recursive_directory_iterator(dir, ec))
            if (e.is_regular_file() && e.path().extension() == ".json") files.push_back(e.path());
        // Directory iteration has no defined order. Sorting makes it repeatable which of two files
        // with the same name wins and in what order problems appear.
        std::sort(files.begin(), files.end());
        for (auto& p : files) {
            // The subfolder is not part of the name: templates/a/Crate.json and
            // templates/b/Crate.json clash, the first is kept and the second is reported.
            const std::string name = p.stem().string();
            if (into.count(name)) {
                problems_.push_back(p.string() + ": a file named \"" + name + "\" exists already (" +
                                    into[name] + ")");
                continue;
            }
            into[name] = p.string();
        }
    };
    index("templates", templateFiles_);
    index("levels", templateFiles_);
    index("scenes", sceneFiles_);
}

// Makes an empty, named asset and puts it into the table; its fields are left to ReadAssetFields.
// Keeping the two apart is what lets assets refer to each other, or to themselves, whatever the
// reading order.
DataAsset* Assets::CreateAsset(const json& j, const std::string& file, std::vector<std::string>& problems) {
    if (!j.is_object() || !j.contains("type") || !j["type"].is_string() || !j.contains("name") ||
        !j["name"].is_string()) {
        problems.push_back(file + ": a data asset needs \"type\" and \"name\" strings");
        return nullptr;
    }
    const std::string type = j["type"].get<std::string>(), name = j["name"].get<std::string>();
    const TypeInfo* info = Registry::Get().Find(type);
    if (!info || info->kind != TypeKind::Asset || !info->createObject) {
        problems.push_back(file + ": type: unknown data asset type \"" + type + "\"");
        return nullptr;
    }
    // The name must be free across all types, because assets share one table keyed by name alone.
    if (assets_.count(name)) {
        problems.push_back(file + ": name: a data asset named \"" + name + "\" exists already");
        return nullptr;
    }
    auto* a = dynamic_cast<DataAsset*>(info->createObject().release());
    if (!a) {
        problems.push_back(file + ": type: \"" + type + "\" is not a data asset");
        return nullptr;
    }
    a->SetName(name);
    assets_[name].reset(a);
    return a;
}

// The asset must already be in the table. In messages it appears as "@" and its name where an
// object path would otherwise be.
void Assets::ReadAssetFields(DataAsset& a, const json& j, const std::string& file,
                             std::vector<std::string>& problems) {
    FileLoadContext ctx(*this, file);
    ctx.objectPath = "@" + a.name();
    ReadFields(*Registry::Get().Of(a), a, j, ctx, {"type", "name", "comment"});
    // There is no object tree here, so a fixup that looks for an object path gets an error.
    ctx.RunFixups(nullptr);
    for (auto& e : ctx.errors()) problems.push_back(e);
}

bool Assets::LoadDataAssets() {
    if (dataLoaded_) return true;
    // Set before any loading: a field read below may ask for a template, and Template calls back
    // into this method, which must then return at once.
    dataLoaded_ = true;
    // problems_ may hold older entries, so success is judged by whether the list grew during this
    // call.
    const size_t before = problems_.size();
    const fs::path dir = fs::path(root_) / "data";
    std::vector<fs::path> files;
    std::error_code ec;
    if (fs::is_directory(dir, ec))
        for (auto& e : fs::recursive_directory_iterator(dir, ec))
            if (e.is_regular_file() && e.path().extension() == ".json") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    // Two passes, so assets may reference each other in any order.
    std::vector<std::pair<DataAsset*, json>> loaded;
    std::vector<std::string> fileOf;
    for (auto& p : files) {
        json j = ReadJsonFile(p.string(), problems_);
        if (j.is_null()) continue;
        if (DataAsset* a = CreateAsset(j, p.string(), problems_)) {
            loaded.emplace_back(a, std::move(j));
            fileOf.push_back(p.string());
        }
    }
    // By now the assets of all files exist, so a lookup by name succeeds whichever file came
    // first.
    for (size_t i = 0; i < loaded.size(); ++i)
        ReadAssetFields(*loaded[i].first, loaded[i].second, fileOf[i], problems_);
    // Enabling waits until all fields are filled, then goes in two rounds: assets with enablePass
    // 0 first, those with 1 or more second. A value of 3, for example, is cut to 1 and falls into
    // the second round.
    for (int pass = 0; pass <= 1; ++pass)
        for (auto& [a, j] : loaded)
            if (std::min(a->enablePass(), 1) == pass) a->OnEnable();
    return problems_.size() == before;
}

DataAsset* Assets::FindAsset(const std::string& name) const {
    auto it = assets_.find(name);
    return it == assets_.end() ? nullptr : it->second.get();
}

// Runs the same three steps as LoadDataAssets for a single asset. Assets it refers to by name must
// have been added before, as there is no separate creation pass here.
DataAsset* Assets::AddAssetJson(const json& j, const std::string& file) {
    DataAsset* a = CreateAsset(j, file, problems_);
    if (!a) return nullptr;
    ReadAssetFields(*a, j, file, problems_);
    a->OnEnable();
    return a;
}

const GameObject* Assets::AddTemplateJson(const std::string& name, const json& j, const std::string& file) {
    // BuildTree may load further templates and insert them into this map. The reference stays
    // valid because std::map does not move its entries.
    TemplateEntry& e = templates_[name];
    e.file = file;
    std::vector<std::string> problems;
    // Marks the entry while its tree is being built, so that a template which leads back to itself
    // is caught in Template instead of recursing forever.
    e.loading = true;
    e.prototype = BuildTree(j, file, problems);
    e.loading = false;
    e.failed = !problems.empty() || !e.prototype;
    for (auto& p : problems) problems_.push_back(p);
    return e.failed ? nullptr : e.prototype.get();
}

const GameObject* Assets::Template(const std::string& name) {
    // Comes first because the template's fields may name data assets.
    LoadDataAssets();
    IndexFiles();
    auto it = templates_.find(name);
    if (it != templates_.end()) {
        // With A using B and B using A, loading A asks for B, which asks for A again while it is
        // still marked as loading, and the chain ends here.
        if (it->second.loading) {
            problems_.push_back(it->second.file + ": the template uses itself (through \"" + name + "\")");
            return nullptr;
        }
        return it->second.failed ? nullptr : it->second.prototype.get();
    }
    auto f = templateFiles_.find(name);
    if (f == templateFiles_.end()) return nullptr;
    json j = ReadJsonFile(f->second, problems_);
    if (j.is_null()) {
        // Remembers the failure so that the next use does not read the file and report it again.
        templates_[name].failed = true;
        return nullptr;
    }
    return AddTemplateJson(name, j, f->second);
}

bool Assets::HasTemplateFile(const std::string& name) {
    IndexFiles();
    return templateFiles_.count(name) > 0 || templates_.count(name) > 0;
}

// The scene is changed only at the very end: any problem found while building returns false before
// InstantiateRoots is called.
bool Assets::LoadScene(Scene& scene, const std::string& name) {
    LoadDataAssets();
    IndexFiles();
    auto f = sceneFiles_.find(name);
    if (f == sceneFiles_.end()) {
        problems_.push_back(root_ + "/scenes/" + name + ".json: no such scene");
        return false;
    }
    json j = ReadJsonFile(f->second, problems_);
    if (j.is_null()) return false;
    if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array()) {
        problems_.push_back(f->second + ": a scene is {\"objects\": [...]}");
        return false;
    }
    // The roots are read as the children of one holder so paths run from the scene's top.
    json holder = {{"name", "__scene__"}, {"children", j["objects"]}};
    // A separate list, so that problems recorded earlier by other files do not make this scene
    // fail.
    std::vector<std::string> problems;
    std::unique_ptr<GameObject> proto = BuildTree(holder, f->second, problems);
    for (auto& p : problems) problems_.push_back(p);
    if (!problems.empty() || !proto) return false;
    scene.InstantiateRoots(*proto);
    return true;
}

void Assets::AddValidator(Validator v) {
    Validators().push_back(std::move(v));
}

// Calls Template on each indexed name and builds each scene without instantiating it, just to
// gather the messages. Validators run last, when the assets and templates they look at are loaded.
std::vector<std::string> Assets::CheckAll() {
    LoadDataAssets();
    IndexFiles();
    for (auto& [name, file] : templateFiles_) Template(name);
    for (auto& [name, file] : sceneFiles_) {
        json j = ReadJsonFile(file, problems_);
        if (j.is_null()) continue;
        if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array()) {
            problems_.push_back(file + ": a scene is {\"objects\": [...]}");
            continue;
        }
        json holder = {{"name", "__scene__"}, {"children", j["objects"]}};
        BuildTree(holder, file, problems_);
    }
    for (auto& v : Validators()) v(*this, problems_);
    // One line per problem, each once.
    std::vector<std::string> out;
    // Keeps the first appearance of each message and so the order in which they were found.
    for (auto& p : problems_)
        if (std::find(out.begin(), out.end(), p) == out.end()) out.push_back(p);
    return out;
}

LL_PROCESS_STORE(Assets, [] { Assets::Get().Reset(); });
}  // namespace engine
