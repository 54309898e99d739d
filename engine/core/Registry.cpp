#include "engine/core/Registry.h"

#include <fmt/format.h>
#include <cmath>
#include <limits>
#include "engine/core/DataAsset.h"
#include "engine/core/GameObject.h"
#include "engine/core/JsonInput.h"
#include "engine/core/Log.h"

namespace engine {

// ---- TypeInfo ----
const TypeInfo* TypeInfo::baseInfo() const {
    return base ? Registry::Get().Find(*base) : nullptr;
}

std::vector<const FieldInfo*> TypeInfo::AllFields() const {
    std::vector<const FieldInfo*> out;
    if (const TypeInfo* b = baseInfo()) out = b->AllFields();
    for (auto& f : fields) out.push_back(&f);
    return out;
}

const FieldInfo* TypeInfo::FindField(std::string_view n) const {
    for (auto& f : fields)
        if (f.name == n) return &f;
    const TypeInfo* b = baseInfo();
    return b ? b->FindField(n) : nullptr;
}

const OpInfo* TypeInfo::FindOp(std::string_view n) const {
    for (auto& o : ops)
        if (o.name == n) return &o;
    const TypeInfo* b = baseInfo();
    return b ? b->FindOp(n) : nullptr;
}

bool TypeInfo::IsA(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t; t = t->baseInfo())
        if (t == &other) return true;
    return false;
}

// ---- Registry ----
Registry& Registry::Get() {
    static Registry r;
    return r;
}

TypeInfo& Registry::Add(TypeInfo info) {
    auto p = std::make_unique<TypeInfo>(std::move(info));
    TypeInfo* raw = p.get();
    if (byName_.count(raw->name)) {
        Log::Error("type registered twice: " + raw->name);
    }
    byName_[raw->name] = raw;
    byType_[raw->type] = raw;
    types_.push_back(std::move(p));
    return *raw;
}

const TypeInfo* Registry::Find(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

const TypeInfo* Registry::Find(std::type_index t) const {
    auto it = byType_.find(t);
    return it == byType_.end() ? nullptr : it->second;
}

const TypeInfo* Registry::Of(const Object& o) const {
    return Find(std::type_index(typeid(o)));
}

void Registry::AddEnum(std::type_index t, std::vector<std::string> names) {
    enums_[t] = std::move(names);
}
const std::vector<std::string>* Registry::EnumNames(std::type_index t) const {
    auto it = enums_.find(t);
    return it == enums_.end() ? nullptr : &it->second;
}

const TypeInfo* FindTypeInfo(std::type_index t) {
    return Registry::Get().Find(t);
}
const std::vector<std::string>* FindEnumNames(std::type_index t) {
    return Registry::Get().EnumNames(t);
}

// ---- Records ----
void ReadRecord(const TypeInfo& info, void* record, const json& j, LoadContext& ctx) {
    if (!j.is_object()) {
        ctx.Error("expected an object (" + info.name + "), got " + JsonTypeName(j));
        return;
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
        const FieldInfo* f = info.FindField(it.key());
        LoadContext::FieldScope scope(ctx, "." + it.key());
        if (!f) {
            ctx.Error("unknown field of " + info.name);
            continue;
        }
        if (f->state) {
            ctx.Error("run-time state of " + info.name + " cannot be authored");
            continue;
        }
        f->read(record, it.value(), ctx);
        CheckFieldRange(*f, record, ctx);
    }
}

void CheckFieldRange(const FieldInfo& f, const void* obj, LoadContext& ctx) {
    if (!f.min && !f.max) return;
    const json v = f.write(obj);
    if (!v.is_number()) return;
    const double d = v.get<double>();
    if ((f.min && d < *f.min) || (f.max && d > *f.max)) {
        ctx.Error(fmt::format("{} is outside {}..{}", d, f.min ? fmt::format("{}", *f.min) : "",
                              f.max ? fmt::format("{}", *f.max) : ""));
    }
}

json WriteRecord(const TypeInfo& info, const void* record) {
    json o = json::object();
    for (const FieldInfo* f : info.AllFields()) o[f->name] = f->write(record);
    return o;
}

void CopyRecord(const TypeInfo& info, void* dst, const void* src, const CloneMap& map) {
    for (const FieldInfo* f : info.AllFields()) f->copy(dst, src, map);
}

std::string JsonTypeName(const json& j) {
    switch (j.type()) {
        case json::value_t::null:
            return "null";
        case json::value_t::object:
            return "an object";
        case json::value_t::array:
            return "a list";
        case json::value_t::string:
            return "a string";
        case json::value_t::boolean:
            return "a boolean";
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
            return "an integer";
        case json::value_t::number_float:
            return "a number";
        default:
            return "a value";
    }
}

// ---- Value ----
const char* ArgKindName(ArgKind k) {
    switch (k) {
        case ArgKind::None:
            return "none";
        case ArgKind::Bool:
            return "bool";
        case ArgKind::Int:
            return "int";
        case ArgKind::Float:
            return "float";
        case ArgKind::String:
            return "string";
        case ArgKind::Vec2:
            return "vec2";
        case ArgKind::Vec3:
            return "vec3";
        case ArgKind::Vec4:
            return "vec4";
        case ArgKind::Quat:
            return "rotation";
    }
    return "?";
}

ArgKind KindOf(const Value& v) {
    return static_cast<ArgKind>(v.index());  // same order as the variant
}

// ---- Codecs ----
namespace codec {

bool ReadFloat(float& out, const json& j, LoadContext& ctx) {
    if (!j.is_number()) {
        ctx.Error("expected a number, got " + JsonTypeName(j));
        return false;
    }
    const double d = j.get<double>();
    if (!FitsFloat(d)) {
        ctx.Error(fmt::format("{} is beyond the range of a float", d));
        return false;
    }
    out = static_cast<float>(d);
    return true;
}

bool ReadInt(int& out, const json& j, LoadContext& ctx) {
    if (j.is_number_unsigned() &&
        j.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int>::max())) {
        ctx.Error(fmt::format("{} does not fit an integer", j.get<uint64_t>()));
        return false;
    }
    if (j.is_number_integer()) {
        const int64_t v = j.get<int64_t>();
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
            ctx.Error(fmt::format("{} does not fit an integer", v));
            return false;
        }
        out = static_cast<int>(v);
        return true;
    }
    if (j.is_number_float()) {
        // The range first: casting a float beyond int to int is undefined.
        const double d = j.get<double>();
        if (std::isfinite(d) && d == std::trunc(d)) {
            if (d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max()) {
                ctx.Error(fmt::format("{} does not fit an integer", d));
                return false;
            }
            out = static_cast<int>(d);
            return true;
        }
    }
    ctx.Error("expected an integer, got " + JsonTypeName(j));
    return false;
}

bool ReadVec(float* out, int n, const json& j, LoadContext& ctx) {
    if (!j.is_array() || static_cast<int>(j.size()) != n) {
        ctx.Error(fmt::format("expected a list of {} numbers, got {}", n, JsonTypeName(j)));
        return false;
    }
    for (int i = 0; i < n; ++i) {
        if (!j[static_cast<size_t>(i)].is_number()) {
            ctx.Error(fmt::format("expected a list of {} numbers", n));
            return false;
        }
        const double d = j[static_cast<size_t>(i)].get<double>();
        if (!FitsFloat(d)) {
            ctx.Error(fmt::format("{} is beyond the range of a float", d));
            return false;
        }
        out[i] = static_cast<float>(d);
    }
    return true;
}

bool ReadColor(Color& out, const json& j, LoadContext& ctx) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        if (!s.empty() && s[0] == '#') s = s.substr(1);
        if (s.size() == 6 || s.size() == 8) {
            unsigned v[4] = {0, 0, 0, 255};
            bool ok = true;
            for (size_t i = 0; i < s.size() / 2; ++i) {
                try {
                    v[i] = static_cast<unsigned>(std::stoul(s.substr(i * 2, 2), nullptr, 16));
                } catch (...) {
                    ok = false;
                }
            }
            if (ok) {
                out = Color{v[0] / 255.f, v[1] / 255.f, v[2] / 255.f, v[3] / 255.f};
                return true;
            }
        }
        ctx.Error("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got \"" + j.get<std::string>() + "\"");
        return false;
    }
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        float c[4] = {1, 1, 1, 1};
        for (size_t i = 0; i < j.size(); ++i) {
            if (!j[i].is_number() || !FitsFloat(j[i].get<double>())) {
                ctx.Error("expected a colour [r, g, b(, a)] of finite numbers");
                return false;
            }
            c[i] = static_cast<float>(j[i].get<double>());
        }
        out = Color{c[0], c[1], c[2], c[3]};
        return true;
    }
    ctx.Error("expected a colour [r, g, b(, a)] or \"#RRGGBB\", got " + JsonTypeName(j));
    return false;
}

bool ReadQuat(Quat& out, const json& j, LoadContext& ctx) {
    if (j.is_array() && j.size() == 3) {
        float e[3];
        if (!ReadVec(e, 3, j, ctx)) return false;
        out = math::Euler(Vec3{e[0], e[1], e[2]});
        return true;
    }
    if (j.is_array() && j.size() == 4) {
        float q[4];
        if (!ReadVec(q, 4, j, ctx)) return false;
        out = glm::normalize(Quat{q[3], q[0], q[1], q[2]});
        return true;
    }
    ctx.Error("expected Euler angles [x, y, z] in degrees or a quaternion [x, y, z, w], got " +
              JsonTypeName(j));
    return false;
}

Object* ReadAssetRef(const json& j, LoadContext& ctx, std::type_index t) {
    if (j.is_null()) return nullptr;
    if (!j.is_string()) {
        ctx.Error("expected an asset name \"@Name\", got " + JsonTypeName(j));
        return nullptr;
    }
    std::string name = j.get<std::string>();
    if (!name.empty() && name[0] == '@') name = name.substr(1);
    return ctx.ResolveAsset(name, FindTypeInfo(t));
}

void ReadTemplate(TemplateRef& out, const json& j, LoadContext& ctx) {
    out = TemplateRef{};
    if (j.is_null()) return;
    if (!j.is_string()) {
        ctx.Error("expected a template file name, got " + JsonTypeName(j));
        return;
    }
    out.name = j.get<std::string>();
    out.prototype = ctx.ResolveTemplate(out.name);
}

void ReadLayerMask(LayerMask& out, const json& j, LoadContext& ctx) {
    if (j.is_number_integer()) {
        if (j.is_number_unsigned() && j.get<uint64_t>() <= std::numeric_limits<uint32_t>::max()) {
            out.bits = static_cast<uint32_t>(j.get<uint64_t>());
            return;
        }
        ctx.Error("a layer mask number holds 32 bits, got " + ShortDump(j));
        return;
    }
    if (j.is_string() && j.get<std::string>() == "Everything") {
        out = LayerMask::Everything();
        return;
    }
    if (!j.is_array()) {
        ctx.Error("expected a list of layer names, got " + JsonTypeName(j));
        return;
    }
    out.bits = 0;
    for (auto& e : j) {
        const int l = e.is_string() ? Layers::NameToLayer(e.get<std::string>()) : -1;
        if (l < 0)
            ctx.Error("unknown layer " + ShortDump(e));
        else
            out.bits |= 1u << l;
    }
}

std::string AssetName(const Object* asset) {
    auto* a = dynamic_cast<const DataAsset*>(asset);
    return a ? a->name() : "";
}

json WriteObjectRef(const Object* o) {
    if (!o) return nullptr;
    if (auto* g = dynamic_cast<const GameObject*>(o)) return g->path();
    if (auto* c = dynamic_cast<const Component*>(o)) return c->gameObject().path() + ":" + c->typeName();
    if (auto* a = dynamic_cast<const DataAsset*>(o)) return "@" + a->name();
    return nullptr;
}

void ReadSceneEvent(SceneEvent& out, const json& j, LoadContext& ctx) {
    out.calls.clear();
    if (j.is_null()) return;
    if (!j.is_array()) {
        ctx.Error("expected a list of calls, got " + JsonTypeName(j));
        return;
    }
    out.calls.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
        LoadContext::FieldScope scope(ctx, "[" + std::to_string(i) + "]");
        const json& c = j[i];
        if (!c.is_object() || !c.contains("target") || !c.contains("call") || !c["target"].is_string() ||
            !c["call"].is_string()) {
            ctx.Error("a call needs \"target\" and \"call\" strings");
            continue;
        }
        for (auto it = c.begin(); it != c.end(); ++it)
            if (it.key() != "target" && it.key() != "call" && it.key() != "arg")
                ctx.Error("unknown key \"" + it.key() + "\" in a call");
        SceneEventCall& call = out.calls[i];
        call.target = c["target"].get<std::string>();
        call.call = c["call"].get<std::string>();
        if (c.contains("arg")) {
            const json& a = c["arg"];
            if (a.is_string() && a.get<std::string>() == "dynamic")
                call.dynamicArg = true;
            else if (a.is_boolean())
                call.arg = a.get<bool>();
            else if (a.is_number_integer() && a.get<int64_t>() >= std::numeric_limits<int>::min() &&
                     a.get<int64_t>() <= std::numeric_limits<int>::max() &&
                     !(a.is_number_unsigned() && a.get<uint64_t>() > std::numeric_limits<int>::max()))
                call.arg = static_cast<int>(a.get<int64_t>());
            else if (a.is_number() && FitsFloat(a.get<double>()))
                call.arg = static_cast<float>(a.get<double>());
            else if (a.is_string())
                call.arg = a.get<std::string>();
            else if (a.is_array() && a.size() >= 2 && a.size() <= 4) {
                float v[4] = {0, 0, 0, 0};
                bool ok = true;
                for (size_t k = 0; k < a.size(); ++k) {
                    if (!a[k].is_number() || !FitsFloat(a[k].get<double>()))
                        ok = false;
                    else
                        v[k] = static_cast<float>(a[k].get<double>());
                }
                if (!ok) ctx.Error("a vector argument holds finite numbers only");
                if (a.size() == 2) call.arg = Vec2{v[0], v[1]};
                if (a.size() == 3) call.arg = Vec3{v[0], v[1], v[2]};
                if (a.size() == 4) call.arg = Vec4{v[0], v[1], v[2], v[3]};
            } else
                ctx.Error("unsupported argument " + ShortDump(a));
        }
        // Targets resolve once the whole file is built.
        SceneEventCall* slot = &call;
        ctx.Defer([slot, field = ctx.field, objectPath = ctx.objectPath](LoadContext& cx) {
            cx.field = field;
            cx.objectPath = objectPath;
            Object* target = nullptr;
            const TypeInfo* type = nullptr;
            const std::string& t = slot->target;
            if (!t.empty() && t[0] == '@') {
                std::string name = t.substr(1);
                const auto colon = name.find(':');
                const TypeInfo* expected = nullptr;
                if (colon != std::string::npos) {
                    expected = Registry::Get().Find(name.substr(colon + 1));
                    if (!expected) {
                        cx.Error("unknown asset type in target \"" + t + "\"");
                        return;
                    }
                    name = name.substr(0, colon);
                }
                target = cx.ResolveAsset(name, expected);
            } else if (t.find(':') != std::string::npos) {
                target = cx.ResolveComponent(t, nullptr);
            } else {
                target = cx.ResolveObject(t);
            }
            if (!target) return;  // the resolver reported it
            type = Registry::Get().Of(*target);
            const OpInfo* op = type ? type->FindOp(slot->call) : nullptr;
            if (!op) {
                cx.Error("\"" + slot->call + "\" is not an operation of " +
                         (type ? type->name : "the target") + " (target \"" + t + "\")");
                return;
            }
            if (!slot->dynamicArg) {
                const ArgKind given = KindOf(slot->arg);
                const bool numeric = (given == ArgKind::Int && op->arg == ArgKind::Float);
                if (given != op->arg && !numeric) {
                    cx.Error(fmt::format("\"{}\" takes {} but the call gives {}", slot->call,
                                         ArgKindName(op->arg), ArgKindName(given)));
                    return;
                }
            }
            slot->object = Ref<Object>(target);
            slot->op = op;
        });
    }
}

json WriteSceneEvent(const SceneEvent& e) {
    json a = json::array();
    // The live target's scene path where there is one; the authored text otherwise.
    for (auto& c : e.calls) {
        const json live = c.object ? WriteObjectRef(c.object.get()) : json(nullptr);
        a.push_back(json{{"target", live.is_string() ? live : json(c.target)}, {"call", c.call}});
    }
    return a;
}

void CopySceneEvent(SceneEvent& dst, const SceneEvent& src, const CloneMap& map) {
    dst.calls = src.calls;
    for (auto& c : dst.calls) c.object = Ref<Object>(c.object ? map.Map(c.object.get()) : nullptr);
}

}  // namespace codec

// ---- SceneEvent ----
namespace {
void Call(const SceneEventCall& c, const Value& arg) {
    Object* o = c.object.get();
    if (!o || !c.op) return;
    // A destroyed-but-not-yet-freed object still receives calls, as in the engine it mimics.
    c.op->call(o, arg);
}
}  // namespace

void SceneEvent::Invoke() const {
    // Copy: a call may change this event's list.
    const auto snapshot = calls;
    for (auto& c : snapshot) Call(c, c.arg);
}

void SceneEvent::Invoke(const Value& dynamicArg) const {
    const auto snapshot = calls;
    for (auto& c : snapshot) Call(c, c.dynamicArg ? dynamicArg : c.arg);
}

void SceneEvent::AddCall(Object& target, const std::string& op, Value arg) {
    SceneEventCall c;
    c.object = Ref<Object>(&target);
    c.call = op;
    const TypeInfo* type = Registry::Get().Of(target);
    c.op = type ? type->FindOp(op) : nullptr;
    if (!c.op) Log::Error("SceneEvent::AddCall: no operation " + op);
    c.arg = std::move(arg);
    c.dynamicArg = std::holds_alternative<std::monostate>(c.arg) && c.op && c.op->arg != ArgKind::None;
    calls.push_back(std::move(c));
}

// ---- LoadContext defaults (no resolution available) ----
void LoadContext::Error(const std::string& message) {
    std::string where = file;
    if (!objectPath.empty()) where += ": " + objectPath;
    if (!field.empty()) where += ": " + field;
    errors_.push_back(where + ": " + message);
}
Object* LoadContext::ResolveAsset(const std::string& name, const TypeInfo*) {
    Error("cannot resolve asset \"" + name + "\" here");
    return nullptr;
}
const GameObject* LoadContext::ResolveTemplate(const std::string& name) {
    Error("cannot resolve template \"" + name + "\" here");
    return nullptr;
}
void LoadContext::Defer(std::function<void(LoadContext&)> fixup) {
    fixup(*this);
}
GameObject* LoadContext::ResolveObject(const std::string& path) {
    Error("cannot resolve \"" + path + "\" here");
    return nullptr;
}
Component* LoadContext::ResolveComponent(const std::string& path, const TypeInfo*) {
    Error("cannot resolve \"" + path + "\" here");
    return nullptr;
}

}  // namespace engine
