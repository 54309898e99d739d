#pragma once
// Base of data assets: authored objects shared by reference, kept outside the scene and
// alive for the whole run ({"type": "LevelsBank", "name": "Levels", ...}).
#include <string>
#include "engine/core/Object.h"

namespace engine {

class DataAsset : public Object {
public:
    const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }
    // Runs once the asset and every asset it references are loaded.
    virtual void OnEnable() {}
    // Assets of a lower pass are enabled first (shaders before the materials that name them).
    virtual int enablePass() const { return 1; }

private:
    std::string name_;
};

}  // namespace engine
