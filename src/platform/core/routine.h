// Timed routines: C++20 coroutines that wait in scaled time, for a condition, or one frame.
//   Routine Blink() { while (true) { co_await wait_seconds(0.5f); toggle(); } }
//   startRoutine(Blink());
// A routine is owned by a component (see Component::startRoutine); the runtime resumes it in the
// frame's timed pass and destroys its frame when the owner goes.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

#include "platform/core/coroutine.h"

namespace engine {

using RoutineId = std::uint64_t;

// How a routine ended; Running while it is still waiting.
enum class RoutineState { Running, Done, Failed, Aborted };

// Time as the routines see it; owned by the runtime.
struct RoutineClock {
    double scaledTime = 0.0;
    double unscaledTime = 0.0;
    std::int64_t frame = 0;
};

enum class WaitKind { None, ScaledSeconds, UnscaledSeconds, Until, NextFrame };

class Routine {
  public:
    struct promise_type {
        const RoutineClock* clock = nullptr;
        WaitKind wait = WaitKind::None;
        double deadline = 0.0;
        std::int64_t suspendedFrame = 0;
        std::function<bool()> condition;
        std::exception_ptr error;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { reset(); }

    bool valid() const { return static_cast<bool>(handle_); }
    // Hands the coroutine frame over (to the runtime's list).
    Handle release() { return std::exchange(handle_, {}); }

  private:
    void reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

namespace detail {
inline void suspendOn(Routine::Handle h, WaitKind kind, double seconds) {
    auto& p = h.promise();
    p.wait = kind;
    p.suspendedFrame = p.clock ? p.clock->frame : 0;
    if (kind == WaitKind::ScaledSeconds)
        p.deadline = (p.clock ? p.clock->scaledTime : 0.0) + seconds;
    else if (kind == WaitKind::UnscaledSeconds)
        p.deadline = (p.clock ? p.clock->unscaledTime : 0.0) + seconds;
}
}  // namespace detail

// Waits a number of seconds of one clock (see the two names below).
template <WaitKind Clock>
struct timed_wait {
    explicit timed_wait(float s) : seconds(s) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::suspendOn(h, Clock, seconds); }
    void await_resume() const noexcept {}
};

// Waits this many seconds of scaled time (stands still while the time scale is 0). A wait of 0 or
// less lasts until the next frame.
using wait_seconds = timed_wait<WaitKind::ScaledSeconds>;
// Waits in real time, whatever the time scale.
using wait_seconds_unscaled = timed_wait<WaitKind::UnscaledSeconds>;

// Checks the condition once a frame from the next frame on (also while paused). A condition that
// captures more than pointers is best built as a named awaiter (`wait_until w(...); co_await w;`):
// GCC 12 may destroy the temporaries of a co_await expression twice.
struct wait_until {
    explicit wait_until(std::function<bool()> c) : condition(std::move(c)) {}
    std::function<bool()> condition;
    bool await_ready() const { return false; }
    void await_suspend(Routine::Handle h) {
        detail::suspendOn(h, WaitKind::Until, 0.0);
        h.promise().condition = std::move(condition);
    }
    void await_resume() const noexcept {}
};

// Resumes in the next frame's timed pass.
struct next_frame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::suspendOn(h, WaitKind::NextFrame, 0.0); }
    void await_resume() const noexcept {}
};

}  // namespace engine
