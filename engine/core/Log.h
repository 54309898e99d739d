#pragma once
// The debug log (spdlog). Warnings and errors named by the game go through here; tests can
// read back what was logged.
#include <spdlog/spdlog.h>
#include <string>
#include <vector>

namespace engine::Log {

void Info(const std::string& message);
void Warning(const std::string& message);
void Error(const std::string& message);
void Debug(const std::string& message);

// Keeps every line logged from now on (for tests); Recorded() returns them as "level: text".
void StartRecording();
const std::vector<std::string>& Recorded();
bool WasLogged(const std::string& level, const std::string& text);
void ClearRecorded();
// Also write the log to a file (the data directory's log).
void AddFileSink(const std::string& path);
void SetQuiet(bool quiet);

// The last lines logged (at most kTailLines, oldest first, as "level: text"), kept always so the
// debug console can show them.
inline constexpr size_t kTailLines = 200;
std::vector<std::string> Tail();

}  // namespace engine::Log
