#pragma once
// The asset database over a private, initially empty folder, and a scene to build into.
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include "EngineTest.h"
#include "engine/assets/Assets.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace assettest {

class AssetsTest : public EngineTest {
protected:
    void SetUp() override {
        root = TempRoot() / ("lootloop-assets-" + std::to_string(::getpid()) + "-" +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        assets().SetRoot(root.string());
        scene = std::make_unique<engine::Scene>();
    }
    void TearDown() override {
        scene.reset();
        std::filesystem::remove_all(root);
    }
    static engine::Assets& assets() { return engine::Assets::Get(); }
    // Writes `text` to `relative` under the asset root.
    std::string Write(const std::string& relative, const std::string& text) {
        const auto p = root / relative;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p) << text;
        return p.string();
    }

    std::filesystem::path root;
    std::unique_ptr<engine::Scene> scene;
};

}  // namespace assettest
