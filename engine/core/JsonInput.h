#pragma once
// Reading outside JSON safely: files of a bounded size that are regular files (a FIFO or a
// device never blocks or floods the reader), text whose nesting is bounded before the parser
// and our recursive readers see it, every parser failure (syntax and number overflow alike)
// as one message, and values quoted in messages cut short.
#include <cstddef>
#include <optional>
#include <string>
#include <nlohmann/json.hpp>

namespace engine {

namespace json_limits {
// Deeper than any authored file (templates nest about ten objects, twenty JSON levels); far
// below what the recursive readers and nlohmann's recursive copy and dump can take.
inline constexpr int kMaxDepth = 128;
// Assets, scripts and settings are kilobytes; replays of a long session a few megabytes.
inline constexpr size_t kMaxFileBytes = 64u << 20;
}  // namespace json_limits

// The whole file as text; nullopt with `error` ("PATH: why") when it is missing, is not a
// regular file, or is larger than `maxBytes`.
std::optional<std::string> ReadTextFile(const std::string& path, std::string& error,
                                        size_t maxBytes = json_limits::kMaxFileBytes);

// Deepest nesting of arrays and objects in `text` (strings skipped; no parsing).
int JsonNestingDepth(const std::string& text);

// Parses `text`; false with `error` (no file name) on bad syntax, a number out of range or
// nesting deeper than `maxDepth`.
bool ParseJson(const std::string& text, nlohmann::json& out, std::string& error,
               int maxDepth = json_limits::kMaxDepth);

// A value for an error message: at most `maxChars` characters, nested values shown to a few
// levels ("[[[...]]]"), never a recursion as deep as the value.
std::string ShortDump(const nlohmann::json& j, size_t maxChars = 60);

// True when `d` fits a float as a finite value.
bool FitsFloat(double d);

}  // namespace engine
