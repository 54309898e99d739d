#include "engine/platform/Storage.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace engine {

void Storage::Sync() {
#ifdef __EMSCRIPTEN__
    // Module.lootloopStorage.synced counts finished pushes (the page and its test watch it).
    // clang-format off
    EM_ASM({
        const s = Module.lootloopStorage || (Module.lootloopStorage = {busy: false, again: false, synced: 0});
        const push = () => {
            s.busy = true;
            FS.syncfs(false, (err) => {
                s.busy = false;
                if (err) console.error('lootloop: saving to the browser failed: ' + err);
                else s.synced++;
                if (s.again) {
                    s.again = false;
                    push();
                }
            });
        };
        if (s.busy) s.again = true;
        else push();
    });
    // clang-format on
#endif
}

}  // namespace engine
