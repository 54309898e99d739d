/*
 * Joins the non-empty parts of a content problem with colons into one line, message last.
 */
#include "engine/core/ContentError.h"

namespace engine {

std::string ContentError::Text() const {
    std::string out;
    for (const std::string* part : {&file, &objectPath, &field})
        if (!part->empty()) out += (out.empty() ? "" : ": ") + *part;
    return out.empty() ? message : out + ": " + message;
}

}  // namespace engine
