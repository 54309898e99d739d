#pragma once
// How a robber was lost, so that a failed level can say what happened.
namespace game {

enum class LossCause {
    None,    // nobody lost yet
    Killed,  // a death with no named cause (scene wiring calling Death)
    Laser,
    Car,
    Caught,  // by a guard
};

}  // namespace game
