#pragma once
// Loads the current level of the catalogue into the scene: paints the scenery in the chapter's
// colours, removes the previous level, copies the level's template under this object and
// initialises it. When a level is won it reports the win and advances the saved index.
#include "engine/core/Component.h"
#include "engine/core/SceneEvent.h"

namespace engine {
class Material;
}

namespace game {

class LevelsBank;
class LevelData;
struct Chapter;

class LevelManager : public engine::Component {
public:
    LevelsBank* levelsBank = nullptr;                // the catalogue
    engine::Material* backgroundMaterial = nullptr;  // shared scenery materials
    engine::Material* groundMaterial = nullptr;
    engine::Material* wallMaterial = nullptr;
    engine::Material* wallTopMaterial = nullptr;
    engine::Material* fogMaterial = nullptr;  // its "_Tint" takes the fog colour
    engine::SceneEvent onLevelEnded;          // raised when a level is won
    LevelData* lastLevelData = nullptr;       // the level loaded now

    // Reads the saved index.
    void Awake() override;

    // Loads the current level (invoked by the scene).
    void LoadLevel();
    // Reports the win, raises onLevelEnded and advances the index (called by the end room).
    void LevelEnded();
    // Paints the background material alone.
    void SetBackgroundColor();

private:
    bool CheckBank(const char* operation) const;
    void Paint(engine::Material* material, const char* field, const char* property, const engine::Color& c);
    bool reportedMissingMaterial_ = false;
};

}  // namespace game
