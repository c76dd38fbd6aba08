#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "support/headless.h"

using namespace eng;

namespace {

class Host : public Component {
public:
    std::vector<std::pair<std::string, int64_t>> marks;
    void mark(const std::string& s) { marks.emplace_back(s, engine().time().frameCount); }
    Routine waitThenMark(double s, std::string what) {
        co_await seconds(s);
        mark(what);
    }
    Routine forever(std::string what) {
        while (true) {
            mark(what);
            co_await nextFrame();
        }
    }
};

template <class F>
constexpr bool untilTakes = requires(F&& f) { until(std::forward<F>(f)); };
template <class F>
constexpr bool waitWhileTakes = requires(F&& f) { waitWhile(std::forward<F>(f)); };

}  // namespace

TEST(Routines, WaitEndsOnTheRightFrame) {
    testkit::Headless h;  // 60 fps
    auto* host = h.engine().create("h")->add<Host>();
    h.frames(1);  // frame 1
    host->startRoutine(host->waitThenMark(1.5, "done"));
    h.frames(95);
    ASSERT_EQ(host->marks.size(), 1u);
    EXPECT_EQ(host->marks[0].second, 1 + 90);
}

TEST(Routines, RealSecondsGoOnWhileTimeIsFrozen) {
    testkit::Headless h;
    auto* host = h.engine().create("h")->add<Host>();
    struct Real : Component {};
    h.engine().time().timeScale = 0;
    bool real = false, scaled = false;
    auto r = [&]() -> Routine {
        co_await realSeconds(0.5);
        real = true;
    };
    auto s = [&]() -> Routine {
        co_await seconds(0.5);
        scaled = true;
    };
    host->startRoutine(r());
    host->startRoutine(s());
    h.seconds(1);
    EXPECT_TRUE(real);
    EXPECT_FALSE(scaled);
}

TEST(Routines, StopByNameStopsEveryRoutineOfThatName) {
    testkit::Headless h;
    auto* host = h.engine().create("h")->add<Host>();
    host->startRoutine(host->forever("a"), "loop");
    host->startRoutine(host->forever("b"), "loop");
    host->startRoutine(host->forever("c"), "other");
    h.frames(2);
    host->stopRoutines("loop");
    host->marks.clear();
    h.frames(2);
    for (auto& m : host->marks) EXPECT_EQ(m.first, "c");
    EXPECT_EQ(host->marks.size(), 2u);
    EXPECT_FALSE(host->isRoutineRunning("loop"));
    EXPECT_TRUE(host->isRoutineRunning("other"));
}

TEST(Routines, EndOnDisableAndOnDestroy) {
    testkit::Headless h;
    auto* a = h.engine().create("a")->add<Host>();
    auto* b = h.engine().create("b")->add<Host>();
    a->startRoutine(a->forever("a"), "loop");
    Ref<Host> bref = b;
    b->startRoutine(b->forever("b"), "loop");
    h.frames(1);
    a->object().setActive(false);
    h.engine().destroy(&b->object());
    a->marks.clear();
    h.frames(3);
    EXPECT_TRUE(a->marks.empty());
    EXPECT_FALSE(bref);
    // Reactivating does not bring the routine back.
    a->object().setActive(true);
    h.frames(2);
    EXPECT_TRUE(a->marks.empty());
}

TEST(Routines, WaitsForAnotherRoutine) {
    testkit::Headless h;
    auto* host = h.engine().create("h")->add<Host>();
    auto outer = [&]() -> Routine {
        RoutineId inner = host->startRoutine(host->waitThenMark(0.5, "inner"));
        co_await finished(inner);
        host->mark("outer");
    };
    host->startRoutine(outer());
    h.seconds(1);
    ASSERT_EQ(host->marks.size(), 2u);
    EXPECT_EQ(host->marks[0].first, "inner");
    EXPECT_EQ(host->marks[1].first, "outer");
    EXPECT_EQ(host->marks[0].second, host->marks[1].second);
}

TEST(Routines, ConditionAndExceptionInRoutine) {
    testkit::Headless h;
    auto* host = h.engine().create("h")->add<Host>();
    bool flag = false, after = false;
    auto waiter = [&]() -> Routine {
        co_await until([&] { return flag; });
        after = true;
        throw std::runtime_error("late failure");
    };
    host->startRoutine(waiter(), "w");
    h.frames(3);
    EXPECT_FALSE(after);
    flag = true;
    h.frames(1);
    EXPECT_TRUE(after);
    EXPECT_TRUE(h.log().contains("late failure", LogLevel::Error));
    EXPECT_FALSE(host->isRoutineRunning("w"));
}

TEST(Routines, InactiveObjectCannotStartRoutine) {
    testkit::Headless h;
    auto* host = h.engine().create("h")->add<Host>();
    host->object().setActive(false);
    EXPECT_FALSE(host->startRoutine(host->forever("x")));
    EXPECT_TRUE(h.log().contains("not started", LogLevel::Warning));
}

TEST(Routines, UntilRefusesATemporaryPredicateThatOwnsSomething) {
    // g++ 12 destroys a lambda written inside `co_await until(...)` twice: one holding a Ref released
    // that Ref's lifetime twice. Such a predicate has to be named first; borrowing ones may stay inline.
    Ref<Host> ref;
    auto owning = [ref] { return !ref; };
    int n = 0;
    auto borrowing = [&n] { return n > 0; };
    EXPECT_FALSE(untilTakes<decltype(owning)>);
    EXPECT_FALSE(waitWhileTakes<decltype(owning)>);
    EXPECT_FALSE(untilTakes<std::function<bool()>>);
    EXPECT_TRUE(untilTakes<decltype(owning)&>);
    EXPECT_TRUE(waitWhileTakes<const decltype(owning)&>);
    EXPECT_TRUE(untilTakes<std::function<bool()>&>);
    EXPECT_TRUE(untilTakes<decltype(borrowing)>);
    EXPECT_TRUE(waitWhileTakes<decltype(borrowing)>);
}

TEST(Routines, AWaitedPredicateIsReleasedOnceWhenTheRoutineGoesOnOrIsStopped) {
    testkit::Headless h;
    auto* host = h.engine().create("h")->add<Host>();
    auto* other = h.engine().create("o")->add<Host>();
    auto token = std::make_shared<int>(0);
    bool open = false;
    auto waiter = [&]() -> Routine {
        Ref<Host> watched = other;
        auto opened = [watched, token] { return !watched || *token > 0; };
        co_await until(opened);
        auto closed = [watched, token] { return *token > 1; };
        co_await waitWhile(closed);
        open = true;
    };
    std::weak_ptr<Lifetime> life = other->lifetime();
    host->startRoutine(waiter());
    h.frames(2);
    EXPECT_GT(token.use_count(), 1);
    *token = 1;
    h.frames(2);
    EXPECT_TRUE(open);
    EXPECT_EQ(token.use_count(), 1);
    EXPECT_EQ(life.use_count(), 1);

    // Stopped while it waits, with the routine's object.
    *token = 0;
    open = false;
    host->startRoutine(waiter());
    h.frames(2);
    EXPECT_GT(token.use_count(), 1);
    h.engine().destroy(&host->object());
    h.frames(2);
    EXPECT_FALSE(open);
    EXPECT_EQ(token.use_count(), 1);
    EXPECT_EQ(life.use_count(), 1);
}

TEST(Routines, ClipsMadeByCallsInsideAWaitAreReleasedOnce) {
    // What the routines may keep inside `co_await seconds(...)`: handles returned by calls.
    testkit::Headless h;
    auto* host = h.engine().create("h")->add<Host>();
    auto clip = std::make_shared<double>(0.25);
    auto voice = [&] { return clip; };
    auto play = [](const std::shared_ptr<double>& c) { return c ? *c : 0.0; };
    int waits = 0;
    auto r = [&]() -> Routine {
        co_await seconds(play(voice()));
        ++waits;
        co_await seconds(play(voice()) + *voice());
        ++waits;
        co_await seconds(play(std::shared_ptr<double>(voice())));
        ++waits;
    };
    host->startRoutine(r());
    h.seconds(2);
    EXPECT_EQ(waits, 3);
    EXPECT_EQ(clip.use_count(), 1);
}

TEST(DelayedCalls, OnceRepeatingAndCancelByName) {
    testkit::Headless h;
    auto* host = h.engine().create("h")->add<Host>();
    int once = 0, rep = 0, cancelled = 0;
    host->invoke("once", 0.5f, [&] { ++once; });
    host->invokeRepeating("rep", 0.1f, 0.25f, [&] { ++rep; });
    host->invoke("gone", 0.3f, [&] { ++cancelled; });
    host->invoke("gone", 0.4f, [&] { ++cancelled; });
    EXPECT_TRUE(host->isInvoking("gone"));
    host->cancelInvoke("gone");
    EXPECT_FALSE(host->isInvoking("gone"));
    h.seconds(1.0);  // repeating at 0.1, 0.35, 0.6, 0.85
    EXPECT_EQ(once, 1);
    EXPECT_EQ(rep, 4);
    EXPECT_EQ(cancelled, 0);
    EXPECT_FALSE(host->isInvoking("once"));
    EXPECT_TRUE(host->isInvoking("rep"));
    h.engine().destroy(&host->object());
    h.seconds(1.0);
    EXPECT_EQ(rep, 4);
}

TEST(Time, ScaledUnscaledAndFixedStep) {
    testkit::Headless h;
    h.engine().time().timeScale = 0.5f;
    h.seconds(1);
    EXPECT_NEAR(h.engine().time().unscaledTime, 1.0, 1e-6);
    EXPECT_NEAR(h.engine().time().time, 0.5, 1e-6);
    EXPECT_NEAR(h.engine().time().fixedTime, 0.5, 0.021);
    EXPECT_EQ(h.engine().time().frameCount, 60);
    // A stall is capped.
    h.engine().step(5.0);
    EXPECT_NEAR(h.engine().time().unscaledDeltaTime, 1.0 / 3.0, 1e-6);
}
