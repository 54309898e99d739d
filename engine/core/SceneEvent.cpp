/*
 * Turns authored JSON into lists of calls, binds each call to an operation found in the Registry,
 * and raises, writes and copies those lists. Reading takes in the text and arguments at once but
 * defers binding, because a target may name an object that is built later. Binding sets the object
 * and its operation together, or neither. Raising an event skips a call that lacks either one, so
 * a call that failed to read or bind stays in its list and does nothing.
 */
#include "engine/core/SceneEvent.h"

#include <fmt/format.h>
#include <limits>
#include "engine/core/FieldCodec.h"
#include "engine/core/JsonInput.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"

namespace engine {

// ---- Reading, writing and copying ----
namespace codec {

namespace {

// The optional fixed argument of a call: a bool, number, string or 2-4 numbers ("dynamic"
// passes the value the event is raised with).
void ReadCallArg(SceneEventCall& call, const json& a, LoadContext& ctx) {
    // The order of the tests matters. The word "dynamic" can't be passed as a fixed string, and
    // integers are tried before floats. An integer outside the int range falls through to float,
    // so 3000000000 is stored as 3e9f. The unsigned test is needed because 18446744073709551615
    // read as int64_t becomes -1, which would pass the range check.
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
        // A bad element leaves its slot at 0 and the vector is still stored, so [1, "x", 3]
        // reports an error and gives Vec3{1, 0, 3}.
        if (!ok) ctx.Error("a vector argument holds finite numbers only");
        if (a.size() == 2) call.arg = Vec2{v[0], v[1]};
        if (a.size() == 3) call.arg = Vec3{v[0], v[1], v[2]};
        if (a.size() == 4) call.arg = Vec4{v[0], v[1], v[2], v[3]};
    } else
        ctx.Error("unsupported argument " + ShortDump(a));
}

// The object a target names: "@Asset" or "@Asset:Type", "Path:Component", or "Path".
Object* ResolveTarget(const std::string& t, LoadContext& cx) {
    // The '@' test has to come before the colon test, since "@Asset:Type" holds a colon too and
    // would be taken for a component path.
    if (!t.empty() && t[0] == '@') {
        std::string name = t.substr(1);
        const auto colon = name.find(':');
        const TypeInfo* expected = nullptr;
        if (colon != std::string::npos) {
            expected = Registry::Get().Find(name.substr(colon + 1));
            if (!expected) {
                cx.Error("unknown asset type in target \"" + t + "\"");
                return nullptr;
            }
            name = name.substr(0, colon);
        }
        return cx.ResolveAsset(name, expected);
    }
    if (t.find(':') != std::string::npos) return cx.ResolveComponent(t, nullptr);
    return cx.ResolveObject(t);
}

// Binds a call to its target's operation, checking the fixed argument against it.
void BindCall(SceneEventCall& call, LoadContext& cx) {
    Object* target = ResolveTarget(call.target, cx);
    if (!target) return;  // the resolver reported it
    const TypeInfo* type = Registry::Get().Of(*target);
    const OpInfo* op = type ? type->FindOp(call.call) : nullptr;
    if (!op) {
        cx.Error("\"" + call.call + "\" is not an operation of " + (type ? type->name : "the target") +
                 " (target \"" + call.target + "\")");
        return;
    }
    if (!call.dynamicArg) {
        const ArgKind given = KindOf(call.arg);
        // A whole number such as 2 is read as Int, so it is accepted where a Float is expected;
        // 2.5 for an Int operation is refused. The value isn't converted here, so the operation
        // receives the Int.
        const bool numeric = (given == ArgKind::Int && op->arg == ArgKind::Float);
        if (given != op->arg && !numeric) {
            cx.Error(fmt::format("\"{}\" takes {} but the call gives {}", call.call, ArgKindName(op->arg),
                                 ArgKindName(given)));
            return;
        }
    }
    call.object = Ref<Object>(target);
    call.op = op;
}

// One authored call; false when it is too broken to keep reading.
bool ReadCall(SceneEventCall& call, const json& c, LoadContext& ctx) {
    if (!c.is_object() || !c.contains("target") || !c.contains("call") || !c["target"].is_string() ||
        !c["call"].is_string()) {
        ctx.Error("a call needs \"target\" and \"call\" strings");
        return false;
    }
    for (auto it = c.begin(); it != c.end(); ++it)
        if (it.key() != "target" && it.key() != "call" && it.key() != "arg")
            ctx.Error("unknown key \"" + it.key() + "\" in a call");
    call.target = c["target"].get<std::string>();
    call.call = c["call"].get<std::string>();
    if (c.contains("arg")) ReadCallArg(call, c["arg"], ctx);
    return true;
}

}  // namespace

void ReadSceneEvent(SceneEvent& out, const json& j, LoadContext& ctx) {
    out.calls.clear();
    if (j.is_null()) return;
    if (!j.is_array()) {
        ctx.Error("expected a list of calls, got " + JsonTypeName(j));
        return;
    }
    // The list gets its full size before the loop because the deferred steps keep pointers to its
    // elements. Resizing it, or destroying the event, before they have run would leave those
    // pointers dangling.
    out.calls.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
        LoadContext::FieldScope scope(ctx, "[" + std::to_string(i) + "]");
        SceneEventCall& call = out.calls[i];
        if (!ReadCall(call, j[i], ctx)) continue;
        // Targets resolve once the whole file is built.
        ctx.Defer([slot = &call, field = ctx.field, objectPath = ctx.objectPath](LoadContext& cx) {
            // By now the context has moved on to other fields, so the captured location is put
            // back for errors to name the right call.
            cx.field = field;
            cx.objectPath = objectPath;
            BindCall(*slot, cx);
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
    // The operation pointer and argument are copied unchanged; only the object is remapped, and an
    // unbound call stays null.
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

// A dynamic call raised without a value gets its stored argument, which reading leaves at the
// default.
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
    // A call added without an argument to an operation that takes one becomes dynamic. This tests
    // c.arg because arg has already been moved from.
    c.dynamicArg = std::holds_alternative<std::monostate>(c.arg) && c.op && c.op->arg != ArgKind::None;
    calls.push_back(std::move(c));
}

}  // namespace engine
