// The windowed loop sleeps while nothing is due and wakes on time (a fake clock stands in for
// SDL's, so that the times are exact).
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "engine/core/frame_loop.h"
#include "engine/tween/tween.h"
#include "support/headless.h"

namespace {

using namespace eng;

// Notes when input arrives; it answers input only.
class Watcher : public Component {
public:
    double touchAt = -1, keyAt = -1;
    void update() override {
        Input& in = engine().system<Input>();
        for (const Touch& t : in.touches())
            if (t.phase == TouchPhase::Began && touchAt < 0) touchAt = engine().time().unscaledTime;
        if (in.keyPressed("b") && keyAt < 0) keyAt = engine().time().unscaledTime;
    }
    bool wantsFrames() const override { return false; }
};

// A platform whose clock moves only when the loop waits; an event comes at `eventAt`.
struct FakePlatform {
    double t = 0;
    double eventAt = std::numeric_limits<double>::infinity();
    std::function<void()> deliver;

    LoopPlatform make() {
        LoopPlatform p;
        p.now = [this] { return t; };
        p.wait = [this](double s) {
            if (eventAt <= t + s) {
                t = std::max(t, eventAt);
                eventAt = std::numeric_limits<double>::infinity();
                if (deliver) deliver();
            } else {
                t += s;
            }
        };
        p.delay = [this](double s) { t += s; };
        return p;
    }
};

struct WakeCase {
    const char* name;
    double at;  // when the thing is due
};

class LoopWakes : public ::testing::TestWithParam<WakeCase> {};

TEST_P(LoopWakes, OnTimeAfterSleeping) {
    const std::string what = GetParam().name;
    const double at = GetParam().at;
    testkit::Headless h;
    Engine& e = h.engine();
    auto* w = e.create("watcher")->add<Watcher>();
    double happened = -1;
    FakePlatform fake;
    if (what == "delayed call") w->invoke("ring", float(at), [&] { happened = e.time().unscaledTime; });
    if (what == "tween") tween::delayedCall(e, float(at), [&] { happened = e.time().unscaledTime; });
    if (what == "touch") fake.deliver = [&] { h.touchDown(0, 0.5f, 0.5f); };
    if (what == "key") fake.deliver = [&] { h.key("b"); };
    if (what == "touch" || what == "key") fake.eventAt = at;

    FrameLoop loop(e, fake.make());
    // A frame to settle what was made, then it sleeps.
    while (fake.t < at + 1.0) loop.runFrame();
    if (what == "touch") happened = w->touchAt;
    if (what == "key") happened = w->keyAt;

    ASSERT_GE(happened, 0) << what << " never came";
    EXPECT_GE(happened + 1e-9, at) << what;
    EXPECT_LE(happened, at + e.frameTime() + 1e-9) << what << " late";
    // Asleep, not spinning: the few frames around start, wake and the second after.
    EXPECT_LT(loop.frames(), 10 + int(1.0 / e.frameTime())) << what;
    EXPECT_GT(loop.sleptSeconds(), at - 0.5) << what;
    // The engine's clock kept up with the real one.
    EXPECT_NEAR(e.time().unscaledTime, fake.t, e.frameTime() + 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Cases, LoopWakes,
                         ::testing::Values(WakeCase{"delayed call", 3.0}, WakeCase{"tween", 2.5}, WakeCase{"touch", 1.75},
                                           WakeCase{"key", 4.2}),
                         [](const ::testing::TestParamInfo<WakeCase>& i) {
                             std::string n = i.param.name;
                             for (char& c : n)
                                 if (c == ' ') c = '_';
                             return n;
                         });

// Something moving every frame keeps the loop at the frame rate, with no sleep.
TEST(FrameLoop, DoesNotSleepWhileATweenPlays) {
    testkit::Headless h;
    Engine& e = h.engine();
    Object* o = e.create("mover");
    tween::moveX(o, 5, 2.0f);
    FakePlatform fake;
    FrameLoop loop(e, fake.make());
    while (fake.t < 1.0) loop.runFrame();
    EXPECT_EQ(loop.sleeps(), 0);
    EXPECT_NEAR(double(loop.frames()), 1.0 / e.frameTime(), 2);
}

// Paced frames (ambient motion alone) wait twice as long, but a touch ends the wait at once.
TEST(FrameLoop, PacedFramesWaitLongerUntilInputComes) {
    testkit::Headless h;
    Engine& e = h.engine();
    auto* w = e.create("watcher")->add<Watcher>();
    tween::moveX(e.create("mover"), 5, 10.0f);
    e.setFramePace(2 * e.frameTime());
    FakePlatform fake;
    fake.eventAt = 1.51;
    fake.deliver = [&] { h.touchDown(0, 0.5f, 0.5f); };
    FrameLoop loop(e, fake.make());
    while (fake.t < 2.0) loop.runFrame();
    EXPECT_NEAR(double(loop.frames()), 1.0 / e.frameTime(), 3);  // 2 s at half the frame rate
    EXPECT_EQ(loop.sleeps(), 0);
    EXPECT_GE(w->touchAt, 1.51 - 1e-9);
    EXPECT_LE(w->touchAt, 1.51 + e.frameTime()) << "the touch waited for the paced frame";
    EXPECT_NEAR(e.time().unscaledTime, fake.t, 2 * e.frameTime() + 1e-9);
}

}  // namespace
