/*
 * Holds the process-wide time values that game code reads, restores their starting values, and
 * reads the calling thread's processor clock.
 */
#include "engine/core/Time.h"
#include "engine/core/ProcessState.h"

#include <ctime>

namespace engine {
float Time::deltaTime = 0.f;
float Time::unscaledDeltaTime = 0.f;
float Time::timeScale = 1.f;
float Time::fixedDeltaTime = 0.02f;
float Time::time = 0.f;
float Time::unscaledTime = 0.f;
int64_t Time::frameCount = 0;
bool Time::inFixedStep = false;

// Repeats the initial values above, so a changed default has to be changed in both places.
void Time::Reset() {
    deltaTime = unscaledDeltaTime = 0.f;
    timeScale = 1.f;
    fixedDeltaTime = 0.02f;
    time = unscaledTime = 0.f;
    frameCount = 0;
    inFixedStep = false;
}
double Time::ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

LL_PROCESS_STORE(Time, [] { Time::Reset(); });
}  // namespace engine
