#include "game/tutorial/LevelSystemTuto.h"

#include "engine/assets/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "game/levels/LevelData.h"

namespace game {

void LevelSystemTuto::Init(LevelManager& levelManager) {
    LevelSystem::Init(levelManager);
}

namespace {

// A level played as the tutorial needs the tutorial's root (the catalogue check reports a
// template with no level root at all).
void ValidateTutorialRoots(engine::Assets& assets, std::vector<std::string>& problems) {
    for (const LevelData* data : assets.All<LevelData>()) {
        const engine::TemplateRef& t = data->SelectedTemplate();
        if (!data->tutorial || !t.prototype || !t.prototype->GetComponent<LevelRoot>()) continue;
        if (!t.prototype->GetComponent<LevelSystemTuto>())
            problems.push_back("@" + data->name() + ": " + data->SelectedTemplateField() +
                               ": the root of template \"" + t.name + "\" is not a LevelSystemTuto");
    }
}

[[maybe_unused]] const bool kValidatorAdded = [] {
    engine::Assets::AddValidator(&ValidateTutorialRoots);
    return true;
}();

}  // namespace

LL_REGISTER_TYPE(LevelSystemTuto, "LevelSystemTuto") {
    t.Base<LevelSystem>();
}

}  // namespace game
