#pragma once
// The JSON type of authored data, dumps and replays. Included only where JSON is read or
// written: the scene and the objects do not need it.
#include <nlohmann/json.hpp>

namespace engine {
using json = nlohmann::json;
}  // namespace engine
