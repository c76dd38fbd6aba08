#pragma once
// Timed routines as C++20 coroutines: `co_await eng::seconds(1.5)`, `co_await eng::nextFrame()`, ...
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace eng {

// What a suspended routine waits for. Durations become deadlines when the scheduler sees them.
struct RoutineWait {
    enum class Kind { None, Seconds, RealSeconds, Frame, Until, Routine };
    Kind kind = Kind::None;
    double duration = 0;
    std::function<bool()> condition;
    uint64_t other = 0;
};

class Routine {
public:
    struct promise_type {
        RoutineWait wait;
        std::exception_ptr exception;
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { exception = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            reset();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { reset(); }

    Handle handle() const { return h_; }
    explicit operator bool() const { return bool(h_); }
    void reset() {
        if (h_) h_.destroy();
        h_ = {};
    }

private:
    Handle h_;
};

// Identifies a started routine; 0 is "none".
struct RoutineId {
    uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
    bool operator==(const RoutineId&) const = default;
};

namespace detail {
struct WaitAwaiter {
    RoutineWait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept { h.promise().wait = std::move(wait); }
    void await_resume() const noexcept {}
};
}  // namespace detail

// Wait in scaled game time.
inline detail::WaitAwaiter seconds(double s) { return {{RoutineWait::Kind::Seconds, s, {}, 0}}; }
// Wait in unscaled time: goes on while the game is frozen with a time scale of 0.
inline detail::WaitAwaiter realSeconds(double s) { return {{RoutineWait::Kind::RealSeconds, s, {}, 0}}; }
inline detail::WaitAwaiter nextFrame() { return {{RoutineWait::Kind::Frame, 0, {}, 0}}; }
inline detail::WaitAwaiter until(std::function<bool()> c) { return {{RoutineWait::Kind::Until, 0, std::move(c), 0}}; }
inline detail::WaitAwaiter waitWhile(std::function<bool()> c) {
    return until([c = std::move(c)] { return !c(); });
}
// Wait until another routine has ended (or was stopped).
inline detail::WaitAwaiter finished(RoutineId id) { return {{RoutineWait::Kind::Routine, 0, {}, id.value}}; }

}  // namespace eng
