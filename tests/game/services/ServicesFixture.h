/*
 * Gives each test a private data directory, reset engine services and a new active scene, and
 * removes the directory afterwards. SetUp points the platform at the directory before loading the
 * store, so nothing from an earlier run is read. Tests then create components with Add or Make,
 * move time with Frame or Frames, and check the store, the log or the analytics file. Settings,
 * bank and levels belong to the fixture and are handed to components as plain pointers, so
 * TearDown destroys the scene first.
 */
#pragma once
// A headless scene with a fresh settings store, analytics, log record and a small catalogue
// (two chapters of three levels and a tutorial).
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/AppLifecycle.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Prefs.h"
#include "engine/render/GraphicsContext.h"
#include "game/databank/EventProvider.h"
#include "game/databank/GameSettingVariable.h"
#include "game/levels/LevelData.h"
#include "game/levels/LevelsBank.h"

class ServicesFixture : public ::testing::Test {
protected:
    static constexpr float kDt = 1.f / 64.f;  // exact in binary

    void SetUp() override {
        // mkdtemp replaces the six X characters in place, so this has to be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/lootloop-services-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dataDir = pattern;
        ASSERT_TRUE(engine::Platform::SetDataDir(dataDir));
        engine::Prefs::Load();
        engine::Platform::ResetRequests();
        engine::Platform::targetFrameRate = -1;
        engine::Analytics::ClearSent();
        // Lets tests look for messages in the log, which they do through Recorded or WasLogged.
        engine::Log::StartRecording();
        engine::Time::Reset();
        engine::Input::Reset();
        engine::AppLifecycle::Reset();
        game::EventProvider::ResetAll();
        engine::GraphicsContext::Set(false, false, 1080, 1920, 1.f);
        BuildCatalogue();
        scene = std::make_unique<engine::Scene>();
        scene->MakeActive();
    }
    void TearDown() override {
        // Components go while the services and the data they point to still exist.
        scene.reset();
        engine::AppLifecycle::Reset();
        engine::Input::Reset();
        engine::Platform::ResetRequests();
        engine::Platform::targetFrameRate = -1;
        game::EventProvider::ResetAll();
        std::error_code ec;
        // The overload with an error code does not throw, so a failed cleanup cannot turn into a
        // test failure.
        std::filesystem::remove_all(dataDir, ec);
    }

    // Level indices run through the chapters in order: chapter c, sub-level l is index 3c + l, so
    // 0 to 5 are valid and 4 is chapter 1, sub-level 1. The tutorial sits outside the chapters.
    void BuildCatalogue() {
        tuto.SetName("Tuto");
        tuto.tutorial = true;
        bank.SetName("Bank");
        bank.tutoLevel = &tuto;
        for (int c = 0; c < 2; ++c) {
            game::Chapter chapter;
            for (int l = 0; l < 3; ++l) {
                // Each level has its own allocation, so the raw pointers kept in the chapters stay
                // valid when the vector grows.
                auto& d = levels.emplace_back(std::make_unique<game::LevelData>());
                d->SetName("L" + std::to_string(c) + "_" + std::to_string(l));
                chapter.subLevels.push_back(d.get());
            }
            bank.chapters.push_back(chapter);
        }
    }

    template <class T>
    T* Add(const std::string& name = "Object") {
        return scene->CreateGameObject(name).AddComponent<T>();
    }
    // A component whose fields `setup` sets before its Awake runs.
    template <class T, class F>
    T* Make(F setup, const std::string& name = "Object") {
        // The object is inactive while the component is added and set up; activating it is what
        // lets Awake run with the fields filled in.
        engine::GameObject& go = scene->CreateGameObject(name);
        go.SetActive(false);
        T* c = go.AddComponent<T>();
        setup(*c);
        go.SetActive(true);
        return c;
    }
    void Frame(float dt = kDt) { scene->Step(dt); }
    void Frames(int n, float dt = kDt) {
        for (int i = 0; i < n; ++i) Frame(dt);
    }
    // The analytics lines written so far, parsed.
    std::vector<nlohmann::json> AnalyticsLines() const;

    std::string dataDir;
    std::unique_ptr<engine::Scene> scene;
    game::GameSettingVariable settings;
    game::LevelsBank bank;
    game::LevelData tuto;
    std::vector<std::unique_ptr<game::LevelData>> levels;
};

inline std::vector<nlohmann::json> ServicesFixture::AnalyticsLines() const {
    std::vector<nlohmann::json> out;
    // The file is read from the start on each call. If it does not exist yet, the stream fails to
    // open and the result is empty.
    std::ifstream in(engine::Analytics::FilePath());
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(nlohmann::json::parse(line));
    return out;
}
