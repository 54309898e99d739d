/*
 * Supplies the behaviour of a context that can look nothing up: each resolve or define call
 * records an error and returns null, so a reader can carry on and gather further problems.
 */
#include "engine/core/LoadContext.h"

#include "engine/core/ContentError.h"

namespace engine {

// ---- LoadContext defaults (no resolution available) ----
void LoadContext::Error(const std::string& message) {
    // The position is read at this moment, so file, objectPath and field must already name the
    // place at fault.
    errors_.push_back(ContentErrorText(file, objectPath, field, message));
}
Object* LoadContext::ResolveAsset(const std::string& name, const TypeInfo*) {
    Error("cannot resolve asset \"" + name + "\" here");
    return nullptr;
}
Object* LoadContext::DefineAsset(const json&, const TypeInfo*) {
    Error("a data asset cannot be written in place here");
    return nullptr;
}
const GameObject* LoadContext::ResolveTemplate(const std::string& name) {
    Error("cannot resolve template \"" + name + "\" here");
    return nullptr;
}
void LoadContext::Defer(std::function<void(LoadContext&)> fixup) {
    // Runs at once, before Defer returns, instead of being queued.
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
