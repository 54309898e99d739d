/*
 * Describes the advertising asset's fields to the type registry under their own names, with hints
 * for the editor; nothing here uses the values.
 */
#include "game/databank/AdsVariables.h"

#include "engine/core/Registry.h"

namespace game {

LL_REGISTER_TYPE(AdsVariables, "AdsVariables") {
    t.Field("description", &AdsVariables::description, "note for the editor");
    t.Field("sdkKey", &AdsVariables::sdkKey, "the ad network's SDK key");
    t.Field("interstitialAdUnitId", &AdsVariables::interstitialAdUnitId);
    t.Field("rewardedAdUnitId", &AdsVariables::rewardedAdUnitId);
    t.Field("bannerAdUnitId", &AdsVariables::bannerAdUnitId);
    // The delay is the one field registered with a lower bound, 0.
    t.Field("interstitialDelay", &AdsVariables::interstitialDelay, "seconds").Min(0);
    t.Field("levelMin", &AdsVariables::levelMin);
}

}  // namespace game
