// The text of a solution script through the script reader, and what it accepts through the
// gesture planner against a stand-in world (a straight top-down view, robbers spread around),
// for a bounded number of frames: a script that passes the reader must plan in bounded memory.
#include <map>
#include "FuzzSupport.h"
#include "app/Solve.h"

namespace {

class FakeWorld : public app::SolveWorld {
public:
    std::optional<engine::Vec2> ToScreen(const engine::Vec3& w) override {
        return engine::Vec2{540.f + 10.f * w.x, 960.f + 10.f * w.z};
    }
    engine::Vec2 ScreenSize() override { return {1080.f, 1920.f}; }
    float FloorHeight(float, float) override { return 0.f; }
    std::vector<app::SolveRobber> LivingRobbers() override {
        return {{{-3.f, 0.f, 2.f}, {-3.f, 0.f, 2.f}, true},
                {{4.f, 0.f, -1.f}, {4.f, 0.f, -1.f}, false},
                {{0.f, 0.f, 30.f}, {0.f, 0.f, 30.f}, false}};
    }
    float GameTime() override { return time; }
    int EventCount(const std::string& prefix) override { return prefix == "Level_Start_" ? 1 : 0; }
    float time = 0.f;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::SetQuiet(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto script = app::SolveScript::ParseText(fuzz::Text(data, size), "fuzz.json", error);
    if (!script) return 0;
    FakeWorld world;
    app::SolveRunner runner(std::move(*script), world);
    for (int i = 0; i < 20000 && !runner.done() && !runner.failed(); ++i) {
        runner.NextFrame();
        world.time += 1.f / 60.f;
    }
    return 0;
}
