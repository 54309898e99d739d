#pragma once
// The advertising configuration for the editor (SDK key, unit ids, delay, minimum level); no
// code reads it. Real keys and ids are configuration, filled per build, never built in.
#include <string>
#include "engine/core/DataAsset.h"

namespace game {

class AdsVariables : public engine::DataAsset {
public:
    std::string description;
    std::string sdkKey;
    std::string interstitialAdUnitId, rewardedAdUnitId, bannerAdUnitId;
    float interstitialDelay = 0.f;  // seconds
    int levelMin = 0;
};

}  // namespace game
