#pragma once
// Timed routines as C++20 coroutines: `co_await eng::seconds(1.5)`, `co_await eng::nextFrame()`, ...
//
// g++ 12 miscompiles some temporaries inside a co_await: one made by braces (an aggregate, and so
// every lambda's closure) or by a conditional (`ui ? ui->clip : nullptr`), when its type has a
// destructor, is copied bit for bit within the routine's frame and both copies are destroyed when
// the routine goes on: a shared_ptr, Ref or string in it is released twice. Results of calls and
// constructor calls are fine (`co_await seconds(play(voiceClip()))`). So, in routines: no lambda
// that captures by copy, no braces and no ?: inside `co_await ...`; make such a value a local first.
// tests/engine/core/co_await_rule_test.cpp holds src/ to it.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <type_traits>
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

namespace detail {
// A predicate until() and waitWhile() take: any named one, or a temporary whose destruction frees
// nothing (`[&]`, `[this]`). A lambda that captures a Ref or a shared_ptr by copy, written inside
// `co_await until(...)`, would be released twice (see above): name it first.
template <class F>
concept WaitPredicate = std::is_invocable_r_v<bool, std::decay_t<F>&> &&
                        (std::is_lvalue_reference_v<F> || std::is_trivially_destructible_v<std::remove_cvref_t<F>>);
}  // namespace detail

// Wait until the predicate holds (asked once a frame, kept by the routine until then).
template <class F>
    requires detail::WaitPredicate<F>
detail::WaitAwaiter until(F&& c) {
    return {{RoutineWait::Kind::Until, 0, std::function<bool()>(std::forward<F>(c)), 0}};
}
template <class F>
    requires detail::WaitPredicate<F>
detail::WaitAwaiter waitWhile(F&& c) {
    return {{RoutineWait::Kind::Until, 0, [c = std::decay_t<F>(std::forward<F>(c))]() mutable { return !c(); }, 0}};
}
// Wait until another routine has ended (or was stopped).
inline detail::WaitAwaiter finished(RoutineId id) { return {{RoutineWait::Kind::Routine, 0, {}, id.value}}; }

}  // namespace eng
