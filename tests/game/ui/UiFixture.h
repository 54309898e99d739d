#pragma once
// A headless scene on a portrait screen, with a fresh settings store and log record.
#include <gtest/gtest.h>
#include <filesystem>
#include "EngineTest.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Prefs.h"
#include "engine/render/GraphicsContext.h"

class UiFixture : public EngineTest {
protected:
    static constexpr float kDt = 1.f / 64.f;  // exact in binary
    static constexpr int kWidth = 540, kHeight = 960;

    void SetUp() override {
        char pattern[] = "/tmp/lootloop-ui-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dataDir = pattern;
        ASSERT_TRUE(engine::Platform::SetDataDir(dataDir));
        engine::Prefs::Load();
        engine::Log::StartRecording();
        engine::GraphicsContext::Set(false, false, kWidth, kHeight, 1.f);
        engine::Input::SetScreenSize(kWidth, kHeight);
        scene = std::make_unique<engine::Scene>();
    }
    void TearDown() override {
        scene.reset();
        engine::GraphicsContext::Set(false, false, 1080, 1920, 1.f);
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }
    void Frame() { scene->Step(kDt); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    // Runs frames until `done` holds (at most `limit`); the number of frames run.
    template <class F>
    int FramesUntil(F done, int limit = 1000) {
        int n = 0;
        while (!done() && n < limit) {
            Frame();
            ++n;
        }
        return n;
    }

    std::string dataDir;
    std::unique_ptr<engine::Scene> scene;
};
