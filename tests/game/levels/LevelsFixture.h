/*
 * Gives a test its own temporary data directory and deletes it afterwards. The directory is set
 * before the settings are loaded, so the load starts from an empty folder.
 */
#pragma once
// A fresh settings store, analytics record, log record and asset database per test.
#include <gtest/gtest.h>
#include <filesystem>
#include <string>
#include "EngineTest.h"
#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Prefs.h"
#include "game/databank/EventProvider.h"

class LevelsFixture : public EngineTest {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/lootloop-levels-XXXXXX";
        // mkdtemp replaces the X's inside the array, so pattern holds the real path afterwards.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dataDir = pattern;
        ASSERT_TRUE(engine::Platform::SetDataDir(dataDir));
        engine::Prefs::Load();
        engine::Log::StartRecording();
        engine::Assets::Get().SetRoot(dataDir + "/no-assets");
    }
    void TearDown() override {
        std::error_code ec;
        // With an error code, a failed removal does not throw.
        std::filesystem::remove_all(dataDir, ec);
    }

    std::string dataDir;
};
