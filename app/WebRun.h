#pragma once
// The browser's side of the windowed run: the page's animation frames drive the loop, the
// page going out of sight is the app going to the background.
#include <memory>

namespace app {

class WindowLoop;

// Runs `loop` from requestAnimationFrame until it ends, then stops it and tells the page
// (Module.onRunEnded(result)). The page hears of the first frame too (Module.onFirstFrame).
void WebMainLoop(std::shared_ptr<WindowLoop> loop);
// Tells the page that a run without a window ended (Module.onRunEnded(result)), its files saved.
void WebRunEnded(int result);

}  // namespace app
