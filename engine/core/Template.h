#pragma once
// A reference to an authored template (assets/templates, assets/levels), by file name.
#include <string>

namespace engine {

class GameObject;

struct TemplateRef {
    std::string name;                       // file name without .json
    const GameObject* prototype = nullptr;  // owned by the asset database; lives for the run
    explicit operator bool() const { return prototype != nullptr; }
};

}  // namespace engine
