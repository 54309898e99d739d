#pragma once
// A chapter of the catalogue: its levels in play order and the colours of its scenery.
#include <string>
#include <vector>
#include "engine/core/Math.h"

namespace game {

class LevelData;

struct Chapter {
    std::vector<LevelData*> subLevels;  // at least one
    engine::Color backgroundColor;
    engine::Color groundColor;
    engine::Color wallColor;
    engine::Color wallTopColor;
    engine::Color fogColor;         // the fog material's "_Tint"
    std::string environmentSprite;  // picture shown by the progression displays
};

}  // namespace game
