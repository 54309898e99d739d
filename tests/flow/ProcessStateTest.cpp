// The one owner of process-wide state: after ResetAll every store of the game is as it was
// when the process started, whatever a test or a session left in it; and the "GL context
// lost" path makes every GPU object stale so that it is made again where it is next used.
#include <gtest/gtest.h>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>
#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/Platform.h"
#include "engine/render/Gl.h"
#include "engine/render/ShaderGlobals.h"
#include "EngineTest.h"

namespace {

using engine::ProcessState;

struct Store {
    const char* name;
    std::function<void()> dirty;  // leaves something behind
    std::function<bool()> clean;  // true at the start of a process
};

// Analytics writes to the data directory: a fresh one, never the player's.
class ProcessStateTest : public EngineTest {
protected:
    void SetUp() override {
        std::filesystem::remove_all(dir_);
        ASSERT_TRUE(engine::Platform::SetDataDir(dir_.string()));
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

private:
    const std::filesystem::path dir_ = TempRoot() / "lootloop_process_state";
};

float FirstDraw() {
    engine::Random::InitState(12345u);
    return engine::Random::value();
}

TEST_F(ProcessStateTest, ResetAllReturnsEveryStoreToItsStart) {
    const float firstDraw = FirstDraw();
    const std::vector<Store> stores = {
        {"Time", [] { engine::Time::time = 12.f; }, [] { return engine::Time::time == 0.f; }},
        {"Random", [] { engine::Random::InitState(99); },
         [firstDraw] { return engine::Random::value() == firstDraw; }},
        {"Input",
         [] {
             engine::Input::PushPointer({10.f, 10.f}, true);
         },
         [] { return engine::Input::scriptedFramesQueued() == 0; }},
        {"Platform", [] { engine::Platform::Quit(); }, [] { return !engine::Platform::quitRequested(); }},
        {"Haptics", [] { engine::Haptics::Heavy(); }, [] { return engine::Haptics::Recorded().empty(); }},
        {"Analytics",
         [] { engine::Analytics::Progression(engine::ProgressionStatus::Start, "Level_Start_0"); },
         [] { return engine::Analytics::Sent().empty(); }},
        {"Log",
         [] {
             engine::Log::StartRecording();
             engine::Log::Info("left behind");
         },
         [] { return engine::Log::Recorded().empty(); }},
        {"Physics", [] { engine::Physics::queriesHitTriggers = false; },
         [] { return engine::Physics::queriesHitTriggers; }},
        {"ShaderGlobals", [] { engine::ShaderGlobals::SetFloat("_Left", 1.f); },
         [] { return engine::ShaderGlobals::floats().empty(); }},
    };
    engine::Log::SetQuiet(true);
    for (const Store& s : stores) {
        s.dirty();
        ProcessState::ResetAll();
        EXPECT_TRUE(s.clean()) << s.name << " is not back at its start after ResetAll";
    }
    const auto names = ProcessState::StoreNames();
    for (const Store& s : stores)
        EXPECT_NE(std::find(names.begin(), names.end(), s.name), names.end())
            << s.name << " is not registered";
}

TEST_F(ProcessStateTest, LosingTheGlContextMakesEveryGpuObjectStale) {
    const uint32_t before = engine::gl::ContextGeneration();
    ProcessState::GlContextLost();
    EXPECT_EQ(engine::gl::ContextGeneration(), before + 1);
    EXPECT_FALSE(engine::gl::Alive(before))
        << "objects of the lost context must be made again, never deleted";
}

}  // namespace
