/*
 * Reports level starts and finishes to analytics and keeps the running count of finished levels in
 * the saved prefs, so the finish event carries the count that was just stored.
 */
#include "game/services/AnalyticsManager.h"

#include <climits>
#include "engine/core/Registry.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/Prefs.h"

namespace game {

void AnalyticsManager::Awake() {
    m_instance = engine::Ref<AnalyticsManager>(this);
}

void AnalyticsManager::EventStartLevel() {
    engine::Analytics::Event("level_start");
}

void AnalyticsManager::EventCompleteLevel(bool victory) {
    const int played = engine::Prefs::GetInt(kLevelsPlayedKey, 0);
    // At INT_MAX the count stays where it is, since adding one would overflow; a missing key reads
    // as 0, so the first finish stores 1.
    const int next = played < INT_MAX ? played + 1 : played;
    engine::Prefs::SetInt(kLevelsPlayedKey, next);
    engine::Analytics::Event("level_complete", {{"victory", victory}, {kLevelsPlayedKey, next}});
}

LL_REGISTER_TYPE(AnalyticsManager, "AnalyticsManager") {
    t.Base<engine::Component>();
    t.Op("EventStartLevel", &AnalyticsManager::EventStartLevel);
    t.Op("EventCompleteLevel", &AnalyticsManager::EventCompleteLevel);
}

}  // namespace game
