#pragma once
// Progression events for the publisher's analytics: appended as JSON lines to
// analytics.jsonl in the data directory and written to the debug log.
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
    static std::string FilePath();
    // Events sent during this run, oldest first (tests).
    static const std::vector<ProgressionEvent>& Sent();
    static void ClearSent();
    static const char* StatusName(ProgressionStatus s);
};

}  // namespace engine
