#pragma once
// The persistent settings store: integer values by key, kept as one JSON file in the data
// directory. Every write replaces the file atomically (temp file, fsync, rename), so a crash
// never leaves a half-written file to be read. A file that cannot be read as settings at all is
// set aside and reported, and the game starts with defaults; a file with some bad values keeps
// every valid key, reports each bad one by name and keeps a copy of the original aside.
#include <map>
#include <string>
#include <vector>

namespace engine {

class Prefs {
public:
    static int GetInt(const std::string& key, int defaultValue = 0);
    static void SetInt(const std::string& key, int value);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    // Writes the store now (SetInt already does); false when the file cannot be written.
    static bool Save();

    // Reads the store from the data directory again (start of a run, tests). False (with
    // `error`, the store empty) when the path is not a regular file (a FIFO, a folder): that
    // is a broken data directory the player must hear about, not settings to set aside.
    static bool Load(std::string* error = nullptr);

    // What a settings file's text holds: every valid key, one message per key not kept, and
    // whether the text as a whole is unusable (not a JSON object).
    struct Parsed {
        std::map<std::string, int> values;
        std::vector<std::string> rejected;  // "\"key\": why"
        bool unusable = false;
        std::string why;  // when unusable
    };
    static Parsed Parse(const std::string& text);
    // Settings are a few dozen keys; anything much larger is damage.
    static constexpr size_t kMaxFileBytes = 1u << 20;
    static std::string FilePath();
    // Drops the values read or set, unsaved ones too (a new session; tests).
    static void Forget();
    // Where the last Load moved a corrupt file aside; empty when it read cleanly (or found no
    // file). Lets a caller that must not lose its value try to recover it from there.
    static const std::string& SetAsidePath() { return setAside_; }

    // Test seam: the next save stops after the temp file is written, as if the process died.
    static void SimulateCrashOnNextSave() { crashNextSave_ = true; }

private:
    static std::map<std::string, int>& Values();
    static inline bool loaded_ = false;
    static inline bool crashNextSave_ = false;
    static inline std::string setAside_;
};

}  // namespace engine
