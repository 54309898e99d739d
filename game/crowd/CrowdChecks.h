#pragma once
// Checks of the crowd's authored data that span assets: each level's robbers against the size
// of the robber pool. `lootloop --check` runs them (through engine::Assets validators); the
// crowd manager logs the same message when a level asks for more robbers than it holds.
#include <string>

namespace game {

// "level @Level_03 needs 9 robbers (robbersCount 10 over 3 spawn points) but the pool holds 5"
std::string PoolTooSmallMessage(const std::string& level, int robbersCount, int spawnPoints, int pool);

}  // namespace game
