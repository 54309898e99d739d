#pragma once
// The base of every test fixture: each test starts and ends with every process-wide store of
// the binary (time, random streams, input, assets, recorded log lines, pulses and events,
// settings, data-bank registries, ...) back at its start-of-process state, through the one
// owner of that state. Fixtures set up what they need on top and reset nothing by hand.
//
// The reset runs in the constructor and the destructor, so a fixture's own SetUp and TearDown
// need not call up: the fixture's members (its scene) are gone before the final reset.
#include <gtest/gtest.h>
#include <unistd.h>
#include <filesystem>
#include <string>
#include "engine/core/ProcessState.h"

class EngineTest : public ::testing::Test {
protected:
    EngineTest() { engine::ProcessState::ResetAll(); }
    ~EngineTest() override {
        engine::ProcessState::ResetAll();
        std::error_code ec;
        std::filesystem::remove(
            std::filesystem::temp_directory_path() / ("lootloop-tests-" + std::to_string(::getpid())),
            ec);  // only once it is empty
    }
    // For a test that starts over inside its body (a table of cases on one fixture).
    static void StartOver() { engine::ProcessState::ResetAll(); }
    // The folder for a test's files: one per process, so that runs of the suites side by side
    // (ctest -j, several checkouts on one machine) never share or remove each other's files.
    static std::filesystem::path TempRoot() {
        const std::filesystem::path root =
            std::filesystem::temp_directory_path() / ("lootloop-tests-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root);
        return root;
    }
};

template <class Param>
class EngineTestWithParam : public EngineTest, public ::testing::WithParamInterface<Param> {};
