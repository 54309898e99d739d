#pragma once
// The one owner of process-wide state. Every store that lives for the whole process (time,
// random streams, input, the asset database, recorded log lines and pulses, data-bank
// registries, GL-side caches, ...) registers, once and in its own .cpp file, how it returns to
// its start-of-process state, and, when it holds GL objects, how it rebuilds them after the
// context was lost (the phone and browser ports lose it on backgrounding).
//
//   LL_PROCESS_STORE(Time, [] { engine::Time::Reset(); });
//   LL_GL_RESOURCE(Textures, [] { engine::Textures::RebuildAll(); });
//
// ResetAll runs every reset (a new session, every test's start and end); GlContextLost runs
// every rebuild once a new context exists.
#include <functional>
#include <string>
#include <vector>

namespace engine {

class ProcessState {
public:
    static void AddStore(std::string name, std::function<void()> reset);
    static void AddGlResource(std::string name, std::function<void()> rebuild);

    // Every store back to its start-of-process state, in registration order.
    static void ResetAll();
    // The GL context was lost and a new one exists: every GL-side resource is rebuilt.
    static void GlContextLost();

    // Names of the registered stores and GL resources (for tests and the debug console).
    static std::vector<std::string> StoreNames();
    static std::vector<std::string> GlResourceNames();
};

namespace detail {
struct ProcessStateRegistrar {
    ProcessStateRegistrar(const char* name, std::function<void()> fn, bool gl) {
        if (gl)
            ProcessState::AddGlResource(name, std::move(fn));
        else
            ProcessState::AddStore(name, std::move(fn));
    }
};
}  // namespace detail

}  // namespace engine

#define LL_PROCESS_STORE(NAME, FN)                                                          \
    [[maybe_unused]] static const ::engine::detail::ProcessStateRegistrar ll_store_##NAME { \
#NAME, FN, false                                                                    \
    }
#define LL_GL_RESOURCE(NAME, FN)                                                         \
    [[maybe_unused]] static const ::engine::detail::ProcessStateRegistrar ll_gl_##NAME { \
#NAME, FN, true                                                                  \
    }
