/*
 * Gives a test its own data directory, points the platform layer at it and records the log, so
 * that tests can check files and messages without disturbing each other. Setup must finish before
 * the helpers are used, since they work on the directory it chose.
 */
#pragma once
// A private, empty data directory per test; the log is recorded.
#include <gtest/gtest.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "EngineTest.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"

namespace platformtest {

class DataDirTest : public EngineTest {
protected:
    void SetUp() override {
        dir = TempRoot() / ("lootloop-data-" + std::to_string(::getpid()) + "-" +
                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier run with the same process id and test name may have left.
        std::filesystem::remove_all(dir);
        ASSERT_TRUE(engine::Platform::SetDataDir(dir.string()));
        engine::Log::StartRecording();
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string Path(const std::string& name) const { return (dir / name).string(); }
    static std::string Read(const std::string& path) {
        // A file that can't be opened reads as an empty string, just like an empty one.
        std::ifstream in(path);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // Replaces existing content; the temporary stream closes, and so flushes, before the function
    // returns.
    static void Write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }
    // Files in the data directory whose name starts with `prefix`.
    std::vector<std::string> FilesStartingWith(const std::string& prefix) const {
        // Full paths, in no fixed order; subdirectories are not searched.
        std::vector<std::string> out;
        for (auto& e : std::filesystem::directory_iterator(dir))
            if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path().string());
        return out;
    }
    static int Logged(const std::string& level) {
        int n = 0;
        // Only a match at position 0 counts, so the level's name inside a message adds nothing.
        for (auto& l : engine::Log::Recorded()) n += l.rfind(level + ": ", 0) == 0;
        return n;
    }

    std::filesystem::path dir;
};

}  // namespace platformtest
