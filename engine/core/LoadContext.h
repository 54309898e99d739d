#pragma once
// What a field reader needs while authored data is read: where it is (file, object path,
// field) for error messages, and how to resolve references. engine/assets implements it.
#include <functional>
#include <string>
#include <vector>
#include "engine/core/Json.h"

namespace engine {

class Object;
class GameObject;
class Component;
struct TypeInfo;

class LoadContext {
public:
    virtual ~LoadContext() = default;

    std::string file;        // e.g. "assets/levels/level_01.json"
    std::string objectPath;  // e.g. "Doors/Door1" or "Doors/Door1:SlidingDoor"
    std::string field;       // e.g. "spawnPoints[1].point"

    // One problem: recorded as "file: objectPath: field: message".
    virtual void Error(const std::string& message);
    const std::vector<std::string>& errors() const { return errors_; }
    std::vector<std::string>& mutableErrors() { return errors_; }

    // A data asset by name, of the expected type (or derived); null (with an error) otherwise.
    virtual Object* ResolveAsset(const std::string& name, const TypeInfo* expected);
    // A data asset written in place of a reference ({"name": ..., fields}; its type is the
    // field's unless "type" says a derived one); null (with an error) when it cannot be made.
    virtual Object* DefineAsset(const json& j, const TypeInfo* expected);
    // A template prototype by file name (without .json).
    virtual const GameObject* ResolveTemplate(const std::string& name);
    // Runs `fixup` once the whole object tree of the file exists (references by path).
    virtual void Defer(std::function<void(LoadContext&)> fixup);
    // Object or component of the file being read, by path from the file's root.
    virtual GameObject* ResolveObject(const std::string& path);
    virtual Component* ResolveComponent(const std::string& path, const TypeInfo* expected);

    // Scoped change of the field name (for nested records and arrays).
    class FieldScope {
    public:
        FieldScope(LoadContext& ctx, const std::string& suffix) : ctx_(ctx), saved_(ctx.field) {
            ctx.field += suffix;
        }
        ~FieldScope() { ctx_.field = saved_; }

    private:
        LoadContext& ctx_;
        std::string saved_;
    };

protected:
    std::vector<std::string> errors_;
};

}  // namespace engine
