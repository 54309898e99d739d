#pragma once
// A headless scene with a fresh settings store in its own data directory, a fresh data bank
// (provider and registries) and the money asset as the game ships it: kept under "Money".
#include <gtest/gtest.h>
#include "EngineTest.h"
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Prefs.h"
#include "engine/render/GraphicsContext.h"
#include "game/databank/EventProvider.h"
#include "game/databank/SimpleReferenceDataProvider.h"
#include "game/money/BankData.h"

namespace money_test {

inline constexpr float kDt = 1.f / 64.f;  // exact in binary

class MoneyTest : public EngineTest {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/lootloop-money-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dataDir = pattern;
        ASSERT_TRUE(engine::Platform::SetDataDir(dataDir));
        engine::Prefs::Load();
        engine::Log::SetQuiet(true);
        engine::Log::StartRecording();
        engine::Log::ClearRecorded();
        engine::GraphicsContext::Set(false, false, 540, 960, 1.f);
        engine::Assets::Get().SetRoot(dataDir + "/no-assets");
        scene = std::make_unique<engine::Scene>();
    }
    void TearDown() override {
        scene.reset();
        engine::GraphicsContext::Set(false, false, 1080, 1920, 1.f);
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }

    // The game's money asset, enabled as at start-up (a run starts with an empty bank store).
    game::BankData& Money(int editorValue = 0) {
        engine::Assets& assets = engine::Assets::Get();
        if (!assets.FindAsset("Provider"))
            assets.AddAssetJson({{"type", "SimpleReferenceDataProvider"}, {"name", "Provider"}});
        auto* bank =
            dynamic_cast<game::BankData*>(assets.AddAssetJson({{"type", "BankData"},
                                                               {"name", "Money"},
                                                               {"runtimeReferenceProvider", "@Provider"},
                                                               {"m_editorValue", editorValue},
                                                               {"prefsKey", "Money"}}));
        EXPECT_NE(bank, nullptr) << ::testing::PrintToString(assets.problems());
        return *bank;
    }
    // A new run on the same data directory: the settings read again, the bank store empty.
    game::BankData& Restart(int editorValue = 0) {
        scene.reset();
        engine::Assets::Get().Reset();
        game::EventProvider::ResetAll();
        engine::Prefs::Load();
        scene = std::make_unique<engine::Scene>();
        return Money(editorValue);
    }

    std::string SettingsPath() const { return dataDir + "/settings.json"; }
    std::string SettingsText() const {
        std::ifstream in(SettingsPath());
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void WriteSettings(const std::string& text) const { std::ofstream(SettingsPath()) << text; }
    bool Logged(const std::string& level, const std::string& part) const {
        for (const std::string& l : engine::Log::Recorded())
            if (l.rfind(level, 0) == 0 && l.find(part) != std::string::npos) return true;
        return false;
    }

    void Frame() { scene->Step(kDt); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }

    std::string dataDir;
    std::unique_ptr<engine::Scene> scene;
};

}  // namespace money_test
