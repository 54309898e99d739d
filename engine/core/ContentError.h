#pragma once
// The one shape of a problem in authored content (assets, solution scripts, replays):
//   "file: object path: field: what was expected, got what"
// Empty parts are left out. Every content reader formats its messages through here, so a
// designer reads the same kind of line whichever file is wrong.
#include <string>

namespace engine {

struct ContentError {
    std::string file;        // e.g. "assets/levels/level_01.json"
    std::string objectPath;  // e.g. "Doors/Door1:SlidingDoor", or "steps[3]" in a script
    std::string field;       // e.g. "spawnPoints[1].point"
    std::string message;     // what was expected (and what was found)

    std::string Text() const;
};

inline std::string ContentErrorText(std::string file, std::string objectPath, std::string field,
                                    std::string message) {
    return ContentError{std::move(file), std::move(objectPath), std::move(field), std::move(message)}.Text();
}

}  // namespace engine
