#ifdef __EMSCRIPTEN__
#include "app/WebRun.h"

#include <emscripten.h>
#include <emscripten/html5.h>
#include <string>
#include "app/Solve.h"
#include "app/WindowRun.h"
#include "engine/platform/Storage.h"

namespace app {

namespace {

std::shared_ptr<WindowLoop> g_loop;
int g_frames = 0;

void Tick(void*) {
    if (!g_loop) return;
    const bool running = g_loop->Frame();
    if (++g_frames == 1)
        EM_ASM({
            if (Module.onFirstFrame) Module.onFirstFrame();
        });
    if (running) return;
    emscripten_cancel_main_loop();
    const int result = g_loop->Stop();
    engine::Storage::Sync();
    g_loop.reset();
    EM_ASM(
        {
            if (Module.onRunEnded) Module.onRunEnded($0);
        },
        result);
}

// Out of sight is the background: the animation frames stop, so pause and save now, not at
// the next frame.
EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    if (g_loop) g_loop->Background(e->hidden != 0);
    engine::Storage::Sync();
    return EM_FALSE;
}

}  // namespace

void WebRunEnded(int result) {
    engine::Storage::Sync();
    EM_ASM(
        {
            if (Module.onRunEnded) Module.onRunEnded($0);
        },
        result);
}

void WebMainLoop(std::shared_ptr<WindowLoop> loop) {
    g_loop = std::move(loop);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, OnVisibility);
    emscripten_set_main_loop_arg(Tick, nullptr, 0, 0);
}

}  // namespace app

// Read-only views of the running room for the browser test, which plays touches where the
// robbers are: JSON, screen pixels from the top left of the drawing buffer.
namespace {
std::string g_probe;

std::string Point(const std::optional<engine::Vec2>& p, app::SolveWorld& world) {
    if (!p) return "null";
    const engine::Vec2 size = world.ScreenSize();
    return "[" + std::to_string(p->x) + "," + std::to_string(size.y - p->y) + "]";
}
}  // namespace

// [[x, z, screenX, screenY, selected], ...] of every living robber.
extern "C" EMSCRIPTEN_KEEPALIVE const char* lootloop_probe_robbers() {
    const auto world = app::MakeSceneSolveWorld();
    g_probe = "[";
    for (const app::SolveRobber& r : world->LivingRobbers()) {
        if (g_probe.size() > 1) g_probe += ",";
        const std::string at = Point(world->ToScreen(r.refPoint), *world);
        g_probe += "[" + std::to_string(r.position.x) + "," + std::to_string(r.position.z) + "," +
                   (at == "null" ? std::string("null,null") : at.substr(1, at.size() - 2)) + "," +
                   (r.selected ? "true" : "false") + "]";
    }
    g_probe += "]";
    return g_probe.c_str();
}

// [screenX, screenY] of the floor at (x, z), or null.
extern "C" EMSCRIPTEN_KEEPALIVE const char* lootloop_probe_to_screen(float x, float z) {
    const auto world = app::MakeSceneSolveWorld();
    g_probe = Point(world->ToScreen(engine::Vec3{x, world->FloorHeight(x, z), z}), *world);
    return g_probe.c_str();
}
#endif
