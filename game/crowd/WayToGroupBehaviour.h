#pragma once
// The crowd's groups and their steering. Every robber with a group heads for it: along the
// group's waypoints while far, straight to the centre in a band just outside the disc, and
// not at all inside it. A member found outside after being counted inside grows the disc by
// 0.1, so a group ends up about as large as its members need.
#include <vector>
#include "game/crowd/CrowdGroup.h"
#include "game/crowd/FlockBehaviour.h"

namespace game {

class WayToGroupBehaviour : public FlockBehaviour {
public:
    // Every group made since the last Init; a group's index here is what robbers store in
    // groupIndex.
    std::vector<CrowdGroup> crowdGroups;

    // Removes every group.
    void Init() override;
    engine::Vec3 CalculateMove(FlockAgent& agent, const FlockContext& context, FlockCore& flockCore) override;

    // Makes a group and assigns the robbers to it, one every hundredth of a second (the first
    // on a later frame). The lists are copied; an empty waypoint list becomes [center].
    // Returns the new group's index.
    int CreateNewGroup(const engine::Vec3& center, float radius,
                       const std::vector<engine::Ref<FlockAgent>>& agentsInside,
                       const std::vector<engine::Vec3>& waypoints);
    int CreateNewGroup(const CrowdGroup& crowdGroup);

    // Disc growth each time a member counted inside is found outside.
    static constexpr float kRadiusGrowth = 0.1f;
    // Relative distance up to which a robber outside the disc is pulled straight to the centre.
    static constexpr float kPullBand = 1.1f;
    // Delay between two members joining a new group, seconds.
    static constexpr float kJoinInterval = 0.01f;
};

}  // namespace game
