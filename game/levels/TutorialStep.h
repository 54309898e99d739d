#pragma once
// What a level teaches; the tutorial's manager runs the matching sequence.

namespace game {

enum class TutorialStep { None = 0, ControlsAndKey = 1 };

}  // namespace game
