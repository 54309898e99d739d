#pragma once
// The persistent settings store: integer values by key, kept as one JSON file in the data
// directory. Every write replaces the file atomically (temp file, fsync, rename), so a crash
// never leaves a half-written file to be read. A corrupt file is set aside and reported; the
// game then starts with defaults.
#include <map>
#include <string>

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

    // Reads the store from the data directory again (start of a run, tests).
    static void Load();
    static std::string FilePath();
    // Drops the values read or set, unsaved ones too (a new session; tests).
    static void Forget();

    // Test seam: the next save stops after the temp file is written, as if the process died.
    static void SimulateCrashOnNextSave() { crashNextSave_ = true; }

private:
    static std::map<std::string, int>& Values();
    static inline bool loaded_ = false;
    static inline bool crashNextSave_ = false;
};

}  // namespace engine
