#pragma once
// A JSON snapshot of a scene: every object's path, active flag and world position, and each
// component's registered fields and state. Tests, replays and reviewers read it.
#include <string>
#include "engine/core/Registry.h"

namespace engine {

class Scene;

json DumpScene(const Scene& scene);
// Writes the snapshot (pretty-printed); false when the file cannot be written.
bool WriteDump(const Scene& scene, const std::string& path, const json& extra = json::object());

}  // namespace engine
