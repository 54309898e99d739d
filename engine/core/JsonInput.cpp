/*
 * Brings outside JSON in with each handled failure reported as a message. ReadTextFile delivers
 * bounded text, and ParseJson measures its nesting with JsonNestingDepth before the parser sees
 * it. When a number overflows, ParseJson has PathOfFailure parse the same text again to name the
 * field. ShortDump renders a value for messages, with DumpInto doing the recursive part under a
 * size and depth limit. The functions share no state; they work on their arguments alone.
 */
#include "engine/core/JsonInput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace engine {

std::optional<std::string> ReadTextFile(const std::string& path, std::string& error, size_t maxBytes) {
    // Non-blocking open: opening a FIFO with no writer would otherwise wait for ever.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = path + ": cannot open (" + std::strerror(errno) + ")";
        return std::nullopt;
    }
    struct stat st {};
    // The open descriptor is checked, not the path, so the answer holds for the very file that is
    // read below even if the path is replaced meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error = path + (S_ISDIR(st.st_mode) ? ": is a folder, not a file" : ": not a regular file");
        return std::nullopt;
    }
    // A file of exactly maxBytes is still accepted.
    if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
        ::close(fd);
        error = path + ": too large (" + std::to_string(st.st_size) + " bytes; at most " +
                std::to_string(maxBytes) + ")";
        return std::nullopt;
    }
    std::string text;
    text.reserve(static_cast<size_t>(st.st_size));
    char buf[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        // A signal can interrupt read before it delivers anything; that is no failure, so the read
        // is tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // The message is built before close, which may change errno.
            error = path + ": cannot read (" + std::strerror(errno) + ")";
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        // The file may grow while it is read.
        if (text.size() + static_cast<size_t>(n) > maxBytes) {
            ::close(fd);
            error = path + ": too large (more than " + std::to_string(maxBytes) + " bytes)";
            return std::nullopt;
        }
        text.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return text;
}

// Counts brackets in one pass without recursion, so hostile depth costs no stack. For [{"a":"]"}]
// the result is 2, as the bracket inside the string is skipped. Closers without an opener are
// ignored, which keeps depth from going negative; malformed text still gets a number and is left
// for the parser to reject.
int JsonNestingDepth(const std::string& text) {
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '[' || c == '{')
            deepest = std::max(deepest, ++depth);
        else if ((c == ']' || c == '}') && depth > 0)
            --depth;
    }
    return deepest;
}

namespace {

// Where the parser stopped, as a path of keys and indices ("children[0].components[1].count"):
// parsed again with a callback that follows the keys, only once the fast parse has failed.
std::string PathOfFailure(const std::string& text) {
    using json = nlohmann::json;
    // One open container. In an array, index counts the finished elements and so is the position
    // of the one being read; in an object, key is the last key met.
    struct Level {
        bool array;
        size_t index;
        std::string key;
    };
    std::vector<Level> stack;
    auto follow = [&](int, json::parse_event_t event, json& parsed) {
        switch (event) {
            case json::parse_event_t::object_start:
                stack.push_back({false, 0, ""});
                break;
            case json::parse_event_t::array_start:
                stack.push_back({true, 0, ""});
                break;
            case json::parse_event_t::key:
                stack.back().key = parsed.get<std::string>();
                break;
            case json::parse_event_t::object_end:
            case json::parse_event_t::array_end:
                stack.pop_back();
                // A container that closes is itself an element of its parent. In [[1],1e400] the
                // end of the inner array moves the outer index to 1, so the path is "[1]".
                if (!stack.empty() && stack.back().array) ++stack.back().index;
                break;
            case json::parse_event_t::value:
                if (!stack.empty() && stack.back().array) ++stack.back().index;
                break;
        }
        return true;
    };
    // This parse is expected to throw where the first one did, leaving stack as it stood at that
    // point.
    try {
        const json ignored = json::parse(text, follow);
    } catch (const json::exception&) {
    }
    std::string path;
    for (const Level& l : stack) {
        if (l.array)
            path += "[" + std::to_string(l.index) + "]";
        else if (!l.key.empty())
            path += (path.empty() ? "" : ".") + l.key;
    }
    return path;
}

// "[json.exception.out_of_range.406] number overflow parsing '1e400'" -> after the tag.
std::string WithoutTag(const char* what) {
    const std::string w = what;
    const auto close = w.find("] ");
    return close == std::string::npos ? w : w.substr(close + 2);
}

}  // namespace

// On failure out keeps its old value, since parse throws before the assignment. The out_of_range
// handler must come before the one for its base class, or overflow would be reported as bad
// syntax. For {"a":[1,1e400]} the message starts with "a[1]: number out of range".
bool ParseJson(const std::string& text, nlohmann::json& out, std::string& error, int maxDepth) {
    if (const int depth = JsonNestingDepth(text); depth > maxDepth) {
        error = "nested " + std::to_string(depth) + " levels deep (at most " + std::to_string(maxDepth) + ")";
        return false;
    }
    try {
        out = nlohmann::json::parse(text);
        return true;
    } catch (const nlohmann::json::out_of_range& e) {
        // A number such as 1e400: name the field it was given for.
        const std::string path = PathOfFailure(text);
        error = (path.empty() ? std::string() : path + ": ") + "number out of range (" +
                WithoutTag(e.what()) + ")";
        return false;
    } catch (const nlohmann::json::exception& e) {
        error = std::string("invalid JSON: ") + e.what();
        return false;
    }
}

namespace {
// Appends j to out and may overshoot limit a little; ShortDump makes the final cut. A non-empty
// container at depth 3 is shown as dots, so [[[[1]]]] becomes [[[[...]]]].
void DumpInto(const nlohmann::json& j, std::string& out, size_t limit, int depth) {
    if (out.size() > limit) return;
    if (j.is_array() || j.is_object()) {
        const bool array = j.is_array();
        out += array ? '[' : '{';
        if (depth >= 3 && !j.empty()) {
            out += "...";
        } else {
            bool first = true;
            // Stopping once the limit is passed keeps a huge flat array from being written out in
            // full.
            for (auto it = j.begin(); it != j.end() && out.size() <= limit; ++it) {
                if (!first) out += ", ";
                first = false;
                if (!array) out += nlohmann::json(it.key()).dump() + ": ";
                DumpInto(it.value(), out, limit, depth + 1);
            }
        }
        out += array ? ']' : '}';
        return;
    }
    // A long string is cut before it is dumped. The cut may fall inside a UTF-8 character, so the
    // replace handler is needed: the default one would throw.
    if (j.is_string() && j.get_ref<const std::string&>().size() > limit) {
        out += nlohmann::json(j.get_ref<const std::string&>().substr(0, limit))
                   .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        return;
    }
    out += j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}
}  // namespace

std::string ShortDump(const nlohmann::json& j, size_t maxChars) {
    std::string out;
    DumpInto(j, out, maxChars, 0);
    if (out.size() > maxChars) out = out.substr(0, maxChars) + "...";
    return out;
}

// NaN and infinities fail the first test. 1e39 fails the second, being above the float maximum of
// about 3.4e38; tiny values pass even if they round to zero as a float.
bool FitsFloat(double d) {
    return std::isfinite(d) && std::fabs(d) <= static_cast<double>(std::numeric_limits<float>::max());
}

}  // namespace engine
