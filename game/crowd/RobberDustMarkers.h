#pragma once
// Where robbers walk, the floor's dust parts: markers of this component's own are dropped
// where a living robber has walked clear of the markers already down, handed to the floor's
// displacement publisher, and shrink away over `lifetime` seconds, so the floor settles again
// where the crowd stands still. The publisher scales the markers it is given, which is why
// they are objects of their own and never the robbers.
#include <vector>
#include "engine/core/Component.h"

namespace game {

class CrowdRuntimeReference;
class SendDatas_MultiDisplacementShader;

class RobberDustMarkers : public engine::Component {
public:
    CrowdRuntimeReference* crowdRuntimeReference = nullptr;  // the living robbers
    engine::Ref<SendDatas_MultiDisplacementShader> displacement;
    float interval = 0.08f;   // seconds between two drops
    float markerSize = 1.6f;  // scale given to a fresh marker (its radius is half of it)
    float minSpacing = 0.9f;  // a drop keeps this far from every live marker, metres
    float lifetime = 1.5f;    // seconds a marker takes to shrink away

    // Run time.
    float sinceDrop = 0.f;
    int cursor = 0;  // next robber looked at

    // Drops at most one marker near the robbers; returns whether it did.
    bool Drop();
    // Shrinks the markers by `deltaTime` seconds of their life.
    void Age(float deltaTime);
    int liveMarkers() const;

    void Awake() override;
    void Update() override;

private:
    struct Marker {
        engine::Ref<engine::GameObject> object;
        float age = 0.f;
        bool live = false;
    };
    std::vector<Marker> markers_;
    size_t next_ = 0;
};

}  // namespace game
