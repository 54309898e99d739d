/*
 * Holds the description of each registered type and answers lookups by name, by C++ type or by
 * live object. Types refer to their base by type index, and the field, operation and IsA queries
 * climb that chain through the registry. Descriptions live on the heap, so the reference handed
 * out at registration stays valid as more types arrive.
 */
#include "engine/core/Registry.h"

#include "engine/core/Log.h"

namespace engine {

// ---- TypeInfo ----
const TypeInfo* TypeInfo::baseInfo() const {
    // Resolved on each call, so a derived type may register before its base; until then the chain
    // ends here.
    return base ? Registry::Get().Find(*base) : nullptr;
}

std::vector<const FieldInfo*> TypeInfo::AllFields() const {
    std::vector<const FieldInfo*> out;
    if (const TypeInfo* b = baseInfo()) out = b->AllFields();
    for (auto& f : fields) out.push_back(&f);
    return out;
}

const FieldInfo* TypeInfo::FindField(std::string_view n) const {
    // Own fields are searched first, so one that repeats an inherited name hides the base's.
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
    // A different type registered under the same name takes over the name, while the first stays
    // owned by types_ and reachable by its type index.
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
std::string TypeInfoName(std::type_index t) {
    const TypeInfo* info = Registry::Get().Find(t);
    return info ? info->name : std::string();
}

}  // namespace engine
