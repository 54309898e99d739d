#include "engine/routine/Routine.h"

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/routine/RoutineScheduler.h"

namespace engine {

void BeginWait(Routine::promise_type& p, RoutineWait::Kind kind) {
    p.wait = RoutineWait{};
    p.wait.kind = kind;
    p.wait.startFrame = Time::frameCount;
}

namespace {
Routine::Handle Innermost(Routine::Handle h) {
    while (h.promise().child) h = h.promise().child;
    return h;
}

// Runs h to its next wait; finished nested routines hand control back to their parent at once.
void RunFrom(Routine::Handle root, Routine::Handle h) {
    for (;;) {
        h.resume();
        if (!h.done()) return;
        if (h == root) return;
        // Find the parent awaiting h.
        Routine::Handle p = root;
        while (p.promise().child != h) p = p.promise().child;
        p.promise().child = {};
        h.destroy();
        h = p;
    }
}
}  // namespace

bool Routine::Awaiter::await_suspend(Handle parent) {
    child.resume();
    if (child.done()) {
        child.destroy();
        return false;  // continue the parent without waiting
    }
    parent.promise().child = child;
    parent.promise().wait = RoutineWait{};
    return true;
}

RoutineScheduler::~RoutineScheduler() {
    Clear();
}

RoutineHandle RoutineScheduler::Start(Component& owner, Routine routine) {
    if (!routine.valid()) return {};
    Entry e{nextId_++, &owner, owner.life(), routine.release()};
    e.running = true;
    // While it runs to its first wait the entry is not yet listed; StopAll must still reach it
    // (the routine may deactivate its own object).
    starting_.push_back(&e);
    ++depth_;
    e.handle.resume();  // synchronously to the first wait
    --depth_;
    starting_.pop_back();
    e.running = false;
    if (e.handle.done() || e.stopped) {
        e.handle.destroy();
        return {};
    }
    const RoutineHandle h{e.id};
    ++live_[e.owner];
    entries_.push_back(std::move(e));
    return h;
}

void RoutineScheduler::Destroy(Entry& e) {
    if (!e.handle) return;
    // Destroy nested children first.
    Routine::Handle h = e.handle;
    std::vector<Routine::Handle> chain;
    while (h) {
        chain.push_back(h);
        h = h.promise().child;
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) it->destroy();
    e.handle = {};
}

void RoutineScheduler::MarkStopped(Entry& e) {
    if (e.stopped) return;
    e.stopped = true;
    auto it = live_.find(e.owner);
    if (it != live_.end() && --it->second == 0) live_.erase(it);
}

void RoutineScheduler::Stop(const RoutineHandle& handle) {
    for (auto& e : entries_)
        if (e.id == handle.id && !e.stopped) {
            MarkStopped(e);
            if (!e.running) Destroy(e);
        }
}

void RoutineScheduler::StopAll(const Component& owner) {
    for (Entry* e : starting_)
        if (e->owner == &owner) e->stopped = true;
    // Most components own no routine: destroying a scene stays linear in its components.
    auto it = live_.find(&owner);
    if (it == live_.end()) return;
    size_t left = it->second;
    for (auto& e : entries_) {
        if (left == 0) break;
        if (e.owner == &owner && !e.stopped) {
            MarkStopped(e);
            --left;
            if (!e.running) Destroy(e);
        }
    }
}

bool RoutineScheduler::IsRunning(const RoutineHandle& handle) const {
    for (auto& e : entries_)
        if (e.id == handle.id) return !e.stopped;
    return false;
}

size_t RoutineScheduler::count() const {
    size_t n = 0;
    for (auto& e : entries_) n += e.stopped ? 0 : 1;
    return n;
}

bool RoutineScheduler::Advance(size_t i) {
    Routine::Handle inner = Innermost(entries_[i].handle);
    RoutineWait& w = inner.promise().wait;
    if (w.startFrame == Time::frameCount && w.kind != RoutineWait::Kind::None) return false;
    bool ready = true;
    switch (w.kind) {
        case RoutineWait::Kind::None:
        case RoutineWait::Kind::NextFrame:
            break;
        case RoutineWait::Kind::Seconds:
            w.elapsed += Time::deltaTime;
            ready = w.elapsed >= w.seconds;
            break;
        case RoutineWait::Kind::SecondsRealtime:
            w.elapsed += Time::unscaledDeltaTime;
            ready = w.elapsed >= w.seconds;
            break;
        case RoutineWait::Kind::Until:
            ready = w.until && w.until();
            break;
    }
    if (!ready) return false;
    entries_[i].running = true;
    RunFrom(entries_[i].handle, inner);
    // The routine may have started others: entries_ may have moved.
    Entry& e = entries_[i];
    e.running = false;
    return e.handle.done();
}

void RoutineScheduler::Tick() {
    ++depth_;
    // Routines started during this pass are appended and visited too; their waits began this
    // frame, so they do not resume until the next.
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].stopped) continue;
        if (!entries_[i].ownerLife->object) {
            MarkStopped(entries_[i]);
            Destroy(entries_[i]);
            continue;
        }
        const bool finished = Advance(i);
        Entry& e = entries_[i];  // the vector may have grown
        if (finished || e.stopped) {
            MarkStopped(e);
            Destroy(e);
        }
    }
    --depth_;
    Compact();
}

void RoutineScheduler::Compact() {
    if (depth_ > 0) return;
    std::erase_if(entries_, [](const Entry& e) { return e.stopped && !e.handle; });
}

void RoutineScheduler::Clear() {
    for (Entry* e : starting_) e->stopped = true;
    for (auto& e : entries_) {
        e.stopped = true;
        if (!e.running) Destroy(e);
    }
    live_.clear();
    Compact();
}

}  // namespace engine
