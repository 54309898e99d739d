#pragma once
// Analytics for the publisher: progression events and named app events (counters, ads),
// appended as JSON lines to analytics.jsonl in the data directory and written to the debug log.
// Every line carries the wall-clock time and the id of this run's session, so that a log
// shipper can carry the file as it is.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace engine {

enum class ProgressionStatus { Start, Complete, Fail };

struct ProgressionEvent {
    ProgressionStatus status;
    std::string name;
    int score = 0;
};

class Analytics {
public:
    static void Progression(ProgressionStatus status, const std::string& name, int score = 0);
    // An app event ("levelsplayed", "ad_shown", ...) with its own fields; `fields` must be an
    // object (anything else is logged and dropped). Reserved keys are overwritten.
    static void Event(const std::string& name, const nlohmann::json& fields = nlohmann::json::object());
    static std::string FilePath();
    // Events sent during this run, oldest first (tests).
    static const std::vector<ProgressionEvent>& Sent();
    static const std::vector<std::string>& SentEvents();
    static void ClearSent();
    static const char* StatusName(ProgressionStatus s);

    // 16 lower-case hex digits, drawn once per process from the system's random device (never
    // from the gameplay generator, so replays stay the same).
    static const std::string& SessionId();
    // Draws a new session id (a new app start, tests).
    static void NewSession();
    // "2026-12-24T11:27:39.123Z"
    static std::string Timestamp();

private:
    static void Append(nlohmann::json line);
};

}  // namespace engine
