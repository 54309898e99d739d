#pragma once
// The levels-played counter: every finished level, won or lost, adds one to "levelsplayed".
#include "game/databank/Singleton.h"

namespace game {

class AnalyticsManager : public Singleton<AnalyticsManager> {
public:
    static constexpr const char* kLevelsPlayedKey = "levelsplayed";

    void Awake() override;
    // A level started: sent to analytics, nothing counted.
    void EventStartLevel();
    // A level finished (won or lost): "levelsplayed" + 1, sent to analytics.
    void EventCompleteLevel(bool victory);
};

}  // namespace game
