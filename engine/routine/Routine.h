#pragma once
// Timed routines on C++20 coroutines. A routine is a member coroutine of a Component:
//
//   Routine Cop::PopOut() { co_await WaitSeconds{0.5f}; exclamation->SetActive(false); }
//   ... StartCoroutine(PopOut());
//
// It runs synchronously to its first wait; waits resume after every Update of the frame, in
// the order the routines were started. Routines stop when their object is deactivated or
// destroyed. `co_await OtherRoutine()` runs a nested routine to its end.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace engine {

struct RoutineWait {
    enum class Kind { None, NextFrame, Seconds, SecondsRealtime, Until } kind = Kind::None;
    int64_t startFrame = 0;  // the frame in which the wait began; never resumed in that frame
    float seconds = 0.f;
    float elapsed = 0.f;
    std::function<bool()> until;
};

class Routine {
public:
    struct promise_type {
        RoutineWait wait;
        std::coroutine_handle<promise_type> child;  // nested routine being awaited
        Routine get_return_object() {
            return Routine{std::coroutine_handle<promise_type>::from_promise(*this)};
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    ~Routine() {
        if (h_) h_.destroy();
    }
    Handle release() { return std::exchange(h_, {}); }
    bool valid() const { return static_cast<bool>(h_); }

    // Awaiting a routine runs it as a nested routine of the caller.
    struct Awaiter {
        Handle child;
        bool await_ready() const noexcept { return !child; }
        bool await_suspend(Handle parent);
        void await_resume() noexcept {}
    };
    Awaiter operator co_await() && { return Awaiter{release()}; }

private:
    Handle h_;
};

// Common bookkeeping for the waits below.
void BeginWait(Routine::promise_type& p, RoutineWait::Kind kind);

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) { BeginWait(h.promise(), RoutineWait::Kind::NextFrame); }
    void await_resume() noexcept {}
};

// Resumes on the first frame at which the scaled time since the wait began is at least `seconds`.
struct WaitSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) {
        BeginWait(h.promise(), RoutineWait::Kind::Seconds);
        h.promise().wait.seconds = seconds;
    }
    void await_resume() noexcept {}
};

struct WaitSecondsRealtime {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) {
        BeginWait(h.promise(), RoutineWait::Kind::SecondsRealtime);
        h.promise().wait.seconds = seconds;
    }
    void await_resume() noexcept {}
};

// Tests at once and, while false, once per frame.
struct WaitUntil {
    std::function<bool()> predicate;
    bool await_ready() const { return predicate(); }
    void await_suspend(Routine::Handle h) {
        BeginWait(h.promise(), RoutineWait::Kind::Until);
        h.promise().wait.until = predicate;
    }
    void await_resume() noexcept {}
};

struct RoutineHandle {
    uint64_t id = 0;
    bool valid() const { return id != 0; }
};

}  // namespace engine
