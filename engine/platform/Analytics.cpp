#include "engine/platform/Analytics.h"
#include "engine/core/ProcessState.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Platform.h"

namespace engine {
namespace {
std::vector<ProgressionEvent>& SentList() {
    static std::vector<ProgressionEvent> v;
    return v;
}
}  // namespace

const char* Analytics::StatusName(ProgressionStatus s) {
    switch (s) {
        case ProgressionStatus::Start: return "Start";
        case ProgressionStatus::Complete: return "Complete";
        case ProgressionStatus::Fail: return "Fail";
    }
    return "?";
}

std::string Analytics::FilePath() { return Platform::DataDir() + "/analytics.jsonl"; }

void Analytics::Progression(ProgressionStatus status, const std::string& name, int score) {
    SentList().push_back({status, name, score});
    const nlohmann::json line = {
        {"event", "progression"}, {"status", StatusName(status)}, {"name", name}, {"score", score},
        {"frame", Time::frameCount}};
    const std::string text = line.dump();
    Log::Info("analytics: " + text);
    std::ofstream out(FilePath(), std::ios::app);
    if (!out) {
        Log::Warning("cannot append to " + FilePath());
        return;
    }
    out << text << "\n";
}

const std::vector<ProgressionEvent>& Analytics::Sent() { return SentList(); }
void Analytics::ClearSent() { SentList().clear(); }

LL_PROCESS_STORE(Analytics, [] { Analytics::ClearSent(); });
}  // namespace engine
