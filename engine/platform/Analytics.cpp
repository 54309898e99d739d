/*
 * Progression and Event each record what was sent in a process-wide list, then hand a JSON object
 * to Append, which stamps it, logs it and adds it to the file as one line. The lists are filled
 * before the file is touched, so they hold an event even when the file cannot be opened. The
 * session id lives apart from the lists and changes only through NewSession.
 */
#include "engine/platform/Analytics.h"
#include "engine/core/ProcessState.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <random>
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Storage.h"

namespace engine {
namespace {
// Built on the first call, so use from another file's static initialiser does not depend on
// construction order.
std::vector<ProgressionEvent>& SentList() {
    static std::vector<ProgressionEvent> v;
    return v;
}
std::vector<std::string>& SentEventList() {
    static std::vector<std::string> v;
    return v;
}

// One draw from the device fills the seed's high 32 bits and a second is mixed into the low ones.
// The buffer is 16 digits plus the terminator.
std::string DrawSessionId() {
    std::random_device device;
    std::mt19937_64 gen((static_cast<uint64_t>(device()) << 32) ^ device());
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(gen()));
    return text;
}

std::string& Session() {
    static std::string id = DrawSessionId();
    return id;
}
}  // namespace

const char* Analytics::StatusName(ProgressionStatus s) {
    switch (s) {
        case ProgressionStatus::Start:
            return "Start";
        case ProgressionStatus::Complete:
            return "Complete";
        case ProgressionStatus::Fail:
            return "Fail";
    }
    return "?";
}

std::string Analytics::FilePath() {
    return Platform::DataDir() + "/analytics.jsonl";
}

const std::string& Analytics::SessionId() {
    return Session();
}
void Analytics::NewSession() {
    Session() = DrawSessionId();
}

std::string Analytics::Timestamp() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t secs = std::chrono::system_clock::to_time_t(now);
    // Taken from the same clock reading as the seconds, so the two parts belong together: 1500 ms
    // since the epoch leaves 500.
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&secs, &utc);
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(ms));
    return text;
}

// Takes its own copy because it adds keys; a caller's "time", "session" or "frame" is replaced
// here.
void Analytics::Append(nlohmann::json line) {
    line["time"] = Timestamp();
    line["session"] = SessionId();
    line["frame"] = Time::frameCount;
    const std::string text = line.dump();
    Log::Info("analytics: " + text);
    std::ofstream out(FilePath(), std::ios::app);
    if (!out) {
        Log::Warning("cannot append to " + FilePath());
        return;
    }
    out << text << "\n";
    // Closing flushes the stream, so the line has left its buffer before the sync.
    out.close();
    Storage::Sync();
}

void Analytics::Progression(ProgressionStatus status, const std::string& name, int score) {
    SentList().push_back({status, name, score});
    Append({{"event", "progression"}, {"status", StatusName(status)}, {"name", name}, {"score", score}});
}

void Analytics::Event(const std::string& name, const nlohmann::json& fields) {
    if (!fields.is_object()) {
        Log::Warning("analytics event \"" + name + "\" dropped: its fields are not an object");
        return;
    }
    SentEventList().push_back(name);
    // The name is set after the copy, so a field called "event" loses to it.
    nlohmann::json line = fields;
    line["event"] = name;
    Append(std::move(line));
}

const std::vector<ProgressionEvent>& Analytics::Sent() {
    return SentList();
}
const std::vector<std::string>& Analytics::SentEvents() {
    return SentEventList();
}
void Analytics::ClearSent() {
    SentList().clear();
    SentEventList().clear();
}

// Clears both lists; the session id stays as it is.
LL_PROCESS_STORE(Analytics, [] { Analytics::ClearSent(); });
}  // namespace engine
