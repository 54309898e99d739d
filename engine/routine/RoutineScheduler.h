#pragma once
// Owns the running routines of a scene and resumes them once per frame, after Update.
#include <unordered_map>
#include <vector>
#include "engine/core/Object.h"
#include "engine/routine/Routine.h"

namespace engine {

class Component;

class RoutineScheduler {
public:
    ~RoutineScheduler();
    RoutineHandle Start(Component& owner, Routine routine);
    void Stop(const RoutineHandle& handle);
    void StopAll(const Component& owner);
    bool IsRunning(const RoutineHandle& handle) const;
    // Resumes every routine whose wait is over, in start order.
    void Tick();
    void Clear();
    size_t count() const;

private:
    struct Entry {
        uint64_t id;
        const Component* owner;
        std::shared_ptr<detail::Life> ownerLife;
        Routine::Handle handle;
        bool stopped = false;
        bool running = false;
    };
    // Runs the innermost routine of entries_[i] until something waits; returns true when finished.
    bool Advance(size_t i);
    void Destroy(Entry& e);
    void MarkStopped(Entry& e);
    void Compact();

    std::vector<Entry> entries_;
    // Entries running the synchronous part of Start, not yet in entries_ (innermost last).
    std::vector<Entry*> starting_;
    // Listed entries not yet stopped, per owner (StopAll skips owners without any).
    std::unordered_map<const Component*, size_t> live_;
    uint64_t nextId_ = 1;
    int depth_ = 0;
};

}  // namespace engine
