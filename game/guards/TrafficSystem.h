#pragma once
// A road's traffic: a fixed pool of cars, made when the level is, launched one after another
// at random intervals along randomly chosen lanes.
#include <vector>
#include "engine/core/Component.h"
#include "engine/core/Template.h"

namespace game {

class Car;

// One lane: cars start at pointA and drive towards pointB (and beyond).
struct CarWay {
    engine::Ref<engine::GameObject> pointA;
    engine::Ref<engine::GameObject> pointB;
};

class TrafficSystem : public engine::Component {
public:
    // Authored.
    engine::TemplateRef carPrefab;          // the car to copy; holds a Car
    std::vector<CarWay> carWays;            // the lanes; at least one
    int poolCount = 10;                     // cars made at start
    engine::Vec2 carSpawnDelays{2.f, 5.f};  // least (x) and most (y) seconds between launches
    float carSpeed = 5.f;                   // launch speed, units per second

    // Run-time state.
    std::vector<engine::Ref<Car>> cars;  // the pool, in creation order
    int currentCarIndex = 0;             // the slot launched next
    float currentTime = 0.f;             // seconds since the last launch

    void Awake() override;
    void Update() override;

private:
    void Launch();
    bool reportedNoLane_ = false;
};

}  // namespace game
