#include "game/guards/TrafficSystem.h"

#include <algorithm>
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "game/guards/Car.h"

namespace game {

void TrafficSystem::Awake() {
    const std::string where = gameObject().path() + ": TrafficSystem: ";
    if (carSpawnDelays.x > carSpawnDelays.y) {
        engine::Log::Error(where +
                           "carSpawnDelays has its least delay (x) above its most (y); using them swapped");
        std::swap(carSpawnDelays.x, carSpawnDelays.y);
    }
    if (carWays.empty()) engine::Log::Error(where + "carWays is empty; no car will drive");
    if (!carPrefab) {
        engine::Log::Error(where + "carPrefab is missing; no car will drive");
        return;
    }
    // The cars live under the level, so that they go with it when the next level is loaded.
    const engine::Transform& proto = carPrefab.prototype->transform();
    cars.reserve(static_cast<size_t>(std::max(poolCount, 0)));
    for (int i = 0; i < poolCount; ++i) {
        engine::GameObject* copy = scene()->Instantiate(*carPrefab.prototype, proto.localPosition(),
                                                        proto.localRotation(), &gameObject());
        Car* car = copy->GetComponent<Car>();
        if (!car) {
            engine::Log::Error(where + "carPrefab \"" + carPrefab.name +
                               "\" has no Car on its root; no car will drive");
            engine::Destroy(copy);
            cars.clear();
            return;
        }
        copy->SetActive(false);
        cars.emplace_back(car);
    }
}

void TrafficSystem::Update() {
    currentTime += engine::Time::deltaTime;
    // A new threshold every frame: launches come sooner after the least delay than a single
    // draw per interval would make them.
    const float threshold = engine::Random::Range(carSpawnDelays.x, carSpawnDelays.y);
    if (currentTime > threshold) {
        currentTime = 0.f;
        Launch();
    }
}

void TrafficSystem::Launch() {
    if (carWays.empty() || cars.empty()) return;
    const CarWay& way =
        carWays[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(carWays.size())))];
    Car* car = cars[static_cast<size_t>(currentCarIndex)].get();
    currentCarIndex = (currentCarIndex + 1) % static_cast<int>(cars.size());
    if (!way.pointA || !way.pointB) {
        if (!reportedNoLane_)
            engine::Log::Error(gameObject().path() +
                               ": TrafficSystem: a lane of carWays lacks pointA or pointB");
        reportedNoLane_ = true;
        return;
    }
    if (!car) return;
    // The lane start is taken before the launch, so a wreck whose turn comes round is carried
    // off the road to its lane's start (out of view), where it stays: crashed cars never drive.
    const engine::Vec3 start = way.pointA->transform().position();
    car->transform().SetPosition(start);
    car->Spawn(start, way.pointB->transform().position(), carSpeed);
}

LL_REGISTER_TYPE(CarWay, "CarWay") {
    t.Field("pointA", &CarWay::pointA, "where the lane starts");
    t.Field("pointB", &CarWay::pointB, "where the lane leads");
}

LL_REGISTER_TYPE(TrafficSystem, "TrafficSystem") {
    t.Base<engine::Component>();
    t.Field("carPrefab", &TrafficSystem::carPrefab, "the car template (a Car on its root)");
    t.Field("carWays", &TrafficSystem::carWays, "the lanes; at least one");
    t.Field("poolCount", &TrafficSystem::poolCount, "cars made at start, launched in turn").Min(0);
    t.Field("carSpawnDelays", &TrafficSystem::carSpawnDelays,
            "least (x) and most (y) seconds between launches");
    t.Field("carSpeed", &TrafficSystem::carSpeed, "launch speed, units per second").Min(0);
    t.State("cars", &TrafficSystem::cars);
    t.State("currentCarIndex", &TrafficSystem::currentCarIndex);
    t.State("currentTime", &TrafficSystem::currentTime);
}

}  // namespace game
