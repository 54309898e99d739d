/*
 * Keeps integer settings in a map that mirrors one JSON file. Every access goes through Values(),
 * which loads the file on first use, and each change rewrites the whole file through Save. Load
 * sorts out damage: an unusable file is moved aside and the map stays empty, while a file with
 * some bad entries keeps its good ones and is written back. Forget drops the map, so the next
 * access reads again.
 */
#include "engine/platform/Prefs.h"
#include "engine/core/ProcessState.h"

#include <fcntl.h>
#include <unistd.h>
#include <chrono>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include "engine/core/JsonInput.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Storage.h"

namespace engine {

std::map<std::string, int>& Prefs::Values() {
    static std::map<std::string, int> v;
    // The flag is set before Load because Load itself calls Values(); the other order would
    // recurse without end.
    if (!loaded_) {
        loaded_ = true;
        Load();
    }
    return v;
}

std::string Prefs::FilePath() {
    return Platform::DataDir() + "/settings.json";
}

// Drops the settings in memory and leaves the file alone. With loaded_ false again, the next
// access reads from whatever data directory is then set.
void Prefs::Forget() {
    loaded_ = true;  // so that Values() does not read the file first
    Values().clear();
    loaded_ = false;
    crashNextSave_ = false;
    setAside_.clear();
}

namespace {

// A path beside `path` that no earlier file uses: each set-aside file is kept for inspection.
std::string AsidePath(const std::string& path) {
    const auto stamp =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    std::string aside = path + ".corrupt-" + std::to_string(stamp);
    std::error_code ec;
    // Files set aside within the same second get "-1", "-2" and so on. The error_code form returns
    // false on failure, which ends the loop.
    for (int n = 1; std::filesystem::exists(aside, ec); ++n)
        aside = path + ".corrupt-" + std::to_string(stamp) + "-" + std::to_string(n);
    return aside;
}

}  // namespace

// Touches neither the map nor the disk. Text that is not a JSON object makes the whole result
// unusable; a bad value only puts its own key in rejected.
Prefs::Parsed Prefs::Parse(const std::string& text) {
    Parsed p;
    nlohmann::json j;
    std::string error;
    if (!ParseJson(text, j, error)) {
        p.unusable = true;
        p.why = error;
        return p;
    }
    if (!j.is_object()) {
        p.unusable = true;
        p.why = "expected an object of integer settings";
        return p;
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
        // A value that does not fit an int is damage, not a setting to wrap around.
        const auto& val = it.value();
        // Unsigned values are compared as unsigned, since a huge one read as int64_t could turn
        // negative and pass. 3000000000 is over INT_MAX and is rejected, -5 takes the signed
        // branch, and 2.0 fails because it is a float.
        const bool fits =
            val.is_number_integer() &&
            (val.is_number_unsigned() ? val.get<uint64_t>() <= static_cast<uint64_t>(INT_MAX)
                                      : val.get<int64_t>() >= INT_MIN && val.get<int64_t>() <= INT_MAX);
        // The rejected key is dumped with replacement characters, as a plain dump throws on
        // invalid UTF-8.
        if (fits)
            p.values[it.key()] = static_cast<int>(val.get<int64_t>());
        else
            p.rejected.push_back(
                nlohmann::json(it.key()).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) +
                ": expected an integer, got " + ShortDump(val));
    }
    return p;
}

// False means the file was there but could not be read; it is then left in place. A missing or
// corrupt file still returns true, with no settings.
bool Prefs::Load(std::string* error) {
    loaded_ = true;
    auto& v = Values();
    v.clear();
    setAside_.clear();
    const std::string path = FilePath();
    std::error_code ec;
    // Looks at a link itself, so a dangling one is reported below as not a regular file and does
    // not pass for a first run.
    const auto status = std::filesystem::symlink_status(path, ec);
    if (ec || status.type() == std::filesystem::file_type::not_found) return true;  // first run
    std::string readError;
    std::optional<std::string> text;
    if (std::filesystem::is_regular_file(path, ec)) text = ReadTextFile(path, readError, kMaxFileBytes);
    // The wording of the read error decides: one containing "too large" goes on to be set aside as
    // corrupt, any other failure stops here.
    if (!text && readError.find("too large") == std::string::npos) {
        if (readError.empty()) readError = path + ": not a regular file";
        Log::Error("settings: " + readError);
        if (error) *error = "settings file " + readError;
        return false;
    }
    const Parsed parsed = text ? Parse(*text) : Parsed{{}, {}, true, readError};
    if (parsed.unusable) {
        const std::string aside = AsidePath(path);
        std::filesystem::rename(path, aside, ec);
        if (ec)
            Log::Warning("settings file " + path + " is corrupt (" + parsed.why +
                         ") and cannot be moved aside (" + ec.message() + "); starting with defaults");
        else {
            setAside_ = aside;
            Log::Warning("settings file " + path + " is corrupt (" + parsed.why + "); moved to " + aside +
                         " and starting with defaults");
        }
        return true;
    }
    // Must come before the Save below, which writes out this same map.
    v = parsed.values;
    if (!parsed.rejected.empty()) {
        // Keep the original for inspection, then write back what is valid.
        const std::string aside = AsidePath(path);
        // Copied, not moved, and before Save replaces the file at this path.
        std::filesystem::copy_file(path, aside, ec);
        for (const auto& r : parsed.rejected)
            Log::Warning("settings file " + path + ": " + r + "; that setting is reset" +
                         (ec ? std::string() : ", the original file is kept as " + aside));
        Save();
    }
    return true;
}

// Writes a complete temporary file, flushes it and renames it over the real one. A failure before
// the rename leaves the previous settings file untouched.
bool Prefs::Save() {
    const std::string path = FilePath();
    // Same directory as the target, because rename cannot cross file systems.
    const std::string tmp = path + ".tmp";
    nlohmann::json j = nlohmann::json::object();
    for (auto& [k, val] : Values()) j[k] = val;
    const std::string text = j.dump(1) + "\n";
    std::error_code ec;
    std::filesystem::create_directories(Platform::DataDir(), ec);
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) {
        Log::Error("cannot write settings file " + tmp);
        return false;
    }
    size_t done = 0;
    // write may accept only part of the data, so each round continues from what is done.
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) {
            ::close(fd);
            Log::Error("cannot write settings file " + tmp);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    ::fsync(fd);
    ::close(fd);
    if (crashNextSave_) {
        crashNextSave_ = false;
        return false;  // the process "died" before the rename
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        Log::Error("cannot replace settings file " + path);
        return false;
    }
    // Make the rename itself durable.
    if (const int dfd = ::open(Platform::DataDir().c_str(), O_RDONLY | O_DIRECTORY); dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    Storage::Sync();
    return true;
}

// The default is returned but not stored, so HasKey stays false.
int Prefs::GetInt(const std::string& key, int defaultValue) {
    auto& v = Values();
    auto it = v.find(key);
    return it == v.end() ? defaultValue : it->second;
}

void Prefs::SetInt(const std::string& key, int value) {
    auto& v = Values();
    auto it = v.find(key);
    // An unchanged value costs no disk write. A new key is stored even when its value equals the
    // caller's default.
    if (it != v.end() && it->second == value) return;
    v[key] = value;
    Save();
}

bool Prefs::HasKey(const std::string& key) {
    return Values().count(key) > 0;
}

void Prefs::DeleteKey(const std::string& key) {
    // erase returns 0 for an absent key, and then nothing is written.
    if (Values().erase(key)) Save();
}

// The file stays and holds an empty object.
void Prefs::DeleteAll() {
    Values().clear();
    Save();
}

// Forgets what was read; the file in the data directory is read again on the next Load.
LL_PROCESS_STORE(Prefs, [] { Prefs::Forget(); });
}  // namespace engine
