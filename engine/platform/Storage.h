#pragma once
// The data directory reaching lasting storage. On the desktop a written file is there already.
// In the browser the data directory is a mirror of IndexedDB (Emscripten's IDBFS), which lasts
// only once pushed: every write of a setting or an analytics line asks for a push. Pushes never
// overlap; a request during one starts another when it ends, so the last write always lands.
namespace engine {

class Storage {
public:
    // Pushes the data directory to lasting storage (nothing to do on the desktop).
    static void Sync();
};

}  // namespace engine
