#ifdef __EMSCRIPTEN__
#include "app/WebRun.h"

#include <emscripten.h>
#include <emscripten/html5.h>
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
#endif
