/*
 * Sends each message two ways: Record keeps it in memory, then spdlog writes it to the sinks. The
 * spdlog level filters only the second way, so debug lines and lines silenced by SetQuiet still
 * reach Tail and, while recording is on, Recorded.
 */
#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <algorithm>
#include <deque>

namespace engine::Log {
namespace {
std::vector<std::string> g_recorded;
bool g_recording = false;
std::deque<std::string> g_tail;

spdlog::logger& Logger() {
    static std::shared_ptr<spdlog::logger> logger = [] {
        auto sink = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
        auto l = std::make_shared<spdlog::logger>("lootloop", sink);
        l->set_pattern("[%l] %v");
        l->set_level(spdlog::level::info);
        return l;
    }();
    return *logger;
}

void Record(const char* level, const std::string& message) {
    std::string line = std::string(level) + ": " + message;
    if (g_recording) g_recorded.push_back(line);
    // The line is moved only after the recording has taken its copy.
    g_tail.push_back(std::move(line));
    // Each call adds one line, so dropping one is enough to hold the limit.
    if (g_tail.size() > kTailLines) g_tail.pop_front();
}
}  // namespace

void Info(const std::string& m) {
    Record("info", m);
    Logger().info(m);
}
void Warning(const std::string& m) {
    Record("warning", m);
    Logger().warn(m);
}
void Error(const std::string& m) {
    Record("error", m);
    Logger().error(m);
}
void Debug(const std::string& m) {
    Record("debug", m);
    Logger().debug(m);
}

void StartRecording() {
    g_recording = true;
    g_recorded.clear();
}
const std::vector<std::string>& Recorded() {
    return g_recorded;
}
bool WasLogged(const std::string& level, const std::string& text) {
    // The whole line must match, with the level spelled as Record gets it: "warning", not "warn".
    const std::string line = level + ": " + text;
    return std::find(g_recorded.begin(), g_recorded.end(), line) != g_recorded.end();
}
void ClearRecorded() {
    g_recorded.clear();
}

void AddFileSink(const std::string& path) {
    try {
        // The true argument empties an existing file.
        auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(path, true);
        // The logger's own pattern was applied only to the sinks it had then, so this one needs
        // its own.
        sink->set_pattern("[%H:%M:%S.%e] [%l] %v");
        Logger().sinks().push_back(sink);
        // Flushing from info upwards puts each such line in the file at once, so it survives a
        // crash.
        Logger().flush_on(spdlog::level::info);
    } catch (const spdlog::spdlog_ex& e) {
        Logger().warn("cannot open log file {}: {}", path, e.what());
    }
}

std::vector<std::string> Tail() {
    // Returns a copy, which later logging does not change.
    return {g_tail.begin(), g_tail.end()};
}

void SetQuiet(bool quiet) {
    Logger().set_level(quiet ? spdlog::level::warn : spdlog::level::info);
}

// Recorded lines (tests) go; the sinks and the quiet flag are the session's choice.
LL_PROCESS_STORE(Log, [] {
    g_recorded.clear();
    g_recording = false;
});
}  // namespace engine::Log
