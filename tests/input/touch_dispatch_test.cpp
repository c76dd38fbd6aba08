/*
 * Checks who hears a touch, in what order and with which finger id, for the engine-wide
 * TouchHandlerExtended and the per-object TouchHandler. Tests feed made-up touches and mouse
 * buttons to a headless engine, run frames so that the input is delivered, and compare the calls
 * gathered in one list with an exact sequence. A change of dispatch order therefore fails them,
 * not just a lost event. The list of listeners and the screen-to-world arithmetic are also tested
 * on their own.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/pointer.h"
#include "input/touch_handler.h"
#include "input/touch_handler_extended.h"
#include "support/headless.h"

namespace {

struct Call {
    std::string who, what;
    int finger;
    bool operator==(const Call&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Call& c) { return os << c.who << "." << c.what << "#" << c.finger; }

// Writes events to a log shared by the receivers, which makes the order between them visible;
// positions stays its own. log is used unchecked, so it must be set before the first event.
struct Recorder : TouchHandlerInterface {
    std::string who;
    std::vector<Call>* log = nullptr;
    std::vector<eng::Vec2> positions;
    void note(const char* what, int f, eng::Vec2 p) {
        log->push_back({who, what, f});
        positions.push_back(p);
    }
    void onTouchBegan(int f, eng::Vec2 p) override { note("began", f, p); }
    void ontouchStationary(int f, eng::Vec2 p) override { note("stationary", f, p); }
    void onTouchMoved(int f, eng::Vec2 p) override { note("moved", f, p); }
    void onTouchEnded(int f, eng::Vec2 p) override { note("ended", f, p); }
    void onTouchPressed(int f, eng::Vec2 p) override { note("pressed", f, p); }
};

struct DispatchTest : ::testing::Test {
    testkit::Headless h;
    std::vector<Call> calls;
    // A receiver registers on its first frame, so who and log, set right after it is added, are in
    // place before an event can come. Run a frame before sending it touches.
    Recorder* receiver(const std::string& who) {
        auto* r = h.engine().create(who)->add<Recorder>();
        r->who = who;
        r->log = &calls;
        return r;
    }
    void SetUp() override { TouchHandlerExtended::Init(h.engine()); }
};

// Events are grouped by finger, then by receiver in order of registration: finger 0 reaches a and
// b before finger 1 reaches either.
TEST_F(DispatchTest, TwoFingersDownAtOnceGiveTwoBeginsInEngineOrder) {
    receiver("a");
    receiver("b");
    h.frames(1);  // receivers register on their first frame
    h.touchDown(0, 0.2f, 0.5f);
    h.touchDown(1, 0.8f, 0.5f);
    h.frames(1);
    std::vector<Call> want = {{"a", "began", 0}, {"b", "began", 0}, {"a", "began", 1}, {"b", "began", 1}};
    EXPECT_EQ(calls, want);
}

// A held touch gives two rounds per frame: pressed to both receivers, then moved or stationary to
// both, all at the same point. The calls of the beginning frame are dropped first.
TEST_F(DispatchTest, PressedReachesEveryReceiverBeforeThePhaseEvent) {
    auto* a = receiver("a");
    receiver("b");
    h.frames(1);
    h.touchDown(0, 0.5f, 0.5f);
    h.frames(1);
    calls.clear();
    a->positions.clear();
    h.touchMove(0, 0.6f, 0.5f);
    h.frames(1);
    std::vector<Call> moved = {{"a", "pressed", 0}, {"b", "pressed", 0}, {"a", "moved", 0}, {"b", "moved", 0}};
    EXPECT_EQ(calls, moved);
    ASSERT_EQ(a->positions.size(), 2u);
    EXPECT_EQ(a->positions[0], a->positions[1]);
    calls.clear();
    h.frames(1);
    std::vector<Call> still = {{"a", "pressed", 0}, {"b", "pressed", 0}, {"a", "stationary", 0}, {"b", "stationary", 0}};
    EXPECT_EQ(calls, still);
}

// A cancelled touch just stops, with neither ended nor another pressed. A receiver that lets go of
// something in onTouchEnded gets no call here.
TEST_F(DispatchTest, CancelledTouchGivesNoEnd) {
    receiver("a");
    h.frames(1);
    h.input().touchDown(7, {100, 100}, 0);
    h.frames(2);
    calls.clear();
    h.input().touchCancel(7);
    h.frames(3);
    EXPECT_TRUE(calls.empty()) << calls.size();
}

// The mouse has the fixed finger id 10. A finger's first frame gives began alone, but the mouse
// gives began, pressed and stationary in its first frame. The release gives ended without a
// pressed before it.
TEST_F(DispatchTest, MouseIsFingerTenBeganAndStationaryThenEnded) {
    receiver("a");
    h.frames(1);
    eng::Vec2 at{640, 360};
    h.input().mouseButton(0, true, at);
    h.frames(1);
    std::vector<Call> first = {{"a", "began", 10}, {"a", "pressed", 10}, {"a", "stationary", 10}};
    EXPECT_EQ(calls, first);
    calls.clear();
    h.frames(1);
    std::vector<Call> held = {{"a", "pressed", 10}, {"a", "stationary", 10}};
    EXPECT_EQ(calls, held);
    calls.clear();
    h.input().mouseMove({700, 360});
    h.frames(1);
    std::vector<Call> moved = {{"a", "pressed", 10}, {"a", "moved", 10}};
    EXPECT_EQ(calls, moved);
    calls.clear();
    h.input().mouseButton(0, false, {700, 360});
    h.frames(1);
    std::vector<Call> up = {{"a", "ended", 10}};
    EXPECT_EQ(calls, up);
    EXPECT_EQ(TouchHandlerExtended::instance->lastTouchPosition.xy(), touchinput::screenToWorld(h.engine(), {700, 360}));
}

// The expected point comes from the conversion function itself, so this checks that the dispatcher
// converts the right pixel; the orthographic arithmetic has its own test at the end.
TEST_F(DispatchTest, PositionsAreWorldPointsOfTheMainCamera) {
    auto* a = receiver("a");
    h.frames(1);
    h.input().touchDown(1, {640, 360}, 0);
    h.frames(1);
    ASSERT_EQ(a->positions.size(), 1u);
    EXPECT_EQ(a->positions[0], touchinput::screenToWorld(h.engine(), {640, 360}));
}

TEST_F(DispatchTest, DestroyedReceiverFreesItsFingerAndHearsNoMore) {
    auto* a = receiver("a");
    receiver("b");
    h.frames(1);
    a->actualTouchFingerId = 3;
    // The id stands twice to show that the receiver gives back one entry, the first match: {3, 5,
    // 3} becomes {5, 3}.
    TouchHandlerInterface::fingerIds = {3, 5, 3};
    h.engine().destroy(&a->object());
    h.frames(1);
    EXPECT_EQ(TouchHandlerInterface::fingerIds, (std::vector<int>{5, 3}));
    EXPECT_EQ(TouchHandlerExtended::instance->touchBegan.size(), 1);
    calls.clear();
    h.tap(0.5f, 0.5f);
    std::vector<Call> onlyB = {{"b", "began", 0}, {"b", "ended", 0}};
    EXPECT_EQ(calls, onlyB);
    // fingerIds is static and outlives the fixture; leftovers would count as claimed fingers in a
    // later test.
    TouchHandlerInterface::fingerIds.clear();
}

// SetUp has already made the dispatcher. Both scene builders call Init again, and the same
// instance must come through three scene loads with no second one beside it.
TEST_F(DispatchTest, InitKeepsOneDispatcherForTheWholeRun) {
    auto* first = TouchHandlerExtended::instance.get();
    h.engine().setBuildList({{"One", [](eng::Engine& e) { TouchHandlerExtended::Init(e); }},
                             {"Two", [](eng::Engine& e) { TouchHandlerExtended::Init(e); }}});
    h.engine().loadSceneNow(0);
    h.engine().loadScene(1);
    h.frames(2);
    h.engine().loadScene(0);
    h.frames(2);
    EXPECT_EQ(TouchHandlerExtended::instance.get(), first);
    EXPECT_EQ(h.engine().findComponents<TouchHandlerExtended>().size(), 1u);
    // A stray second dispatcher removes its own object.
    h.engine().create("stray")->add<TouchHandlerExtended>();
    h.frames(1);
    EXPECT_EQ(h.engine().find("stray"), nullptr);
    EXPECT_EQ(TouchHandlerExtended::instance.get(), first);
}

// Registration does not look for duplicates: the first frame registers a, the direct call adds it
// again, and one touch calls it twice. Each removal takes away one registration and leaves fn
// alone.
TEST_F(DispatchTest, ReceiverRegisteredTwiceIsCalledTwiceAndRemovedOnceAtATime) {
    auto* a = receiver("a");
    h.frames(1);
    auto& d = *TouchHandlerExtended::instance;
    d.setTouchHandlerInterface(a);
    d.touchBegan.add([&](int f, eng::Vec2) { calls.push_back({"fn", "began", f}); });
    h.touchDown(0, 0.5f, 0.5f);
    h.frames(1);
    std::vector<Call> twice = {{"a", "began", 0}, {"a", "began", 0}, {"fn", "began", 0}};
    EXPECT_EQ(calls, twice);
    d.removeTouchHandlerInterface(a);
    d.removeTouchHandlerInterface(a);
    d.removeTouchHandlerInterface(a);  // nothing left of it: lists unchanged
    EXPECT_EQ(d.touchBegan.size(), 1);
    EXPECT_EQ(d.touchPressed.size(), 0);
}

// A dispatch goes through the listeners present when it starts. The tap's began adds two: the one
// on touchBegan misses that began, while the one on touchEnded hears the end a frame later, in a
// new dispatch.
TEST_F(DispatchTest, ReceiversAddedDuringADispatchJoinFromTheNextOne) {
    receiver("a");
    h.frames(1);
    auto& d = *TouchHandlerExtended::instance;
    bool added = false;
    d.touchBegan.add([&](int, eng::Vec2) {
        if (added) return;
        added = true;
        d.touchBegan.add([&](int f, eng::Vec2) { calls.push_back({"late", "began", f}); });
        d.touchEnded.add([&](int f, eng::Vec2) { calls.push_back({"late", "ended", f}); });
    });
    h.tap(0.5f, 0.5f);
    std::vector<Call> want = {{"a", "began", 0}, {"a", "ended", 0}, {"late", "ended", 0}};
    EXPECT_EQ(calls, want);
}

// b is captured by reference because it is assigned only later. The plain listener is added before
// any receiver registers, so it runs first, and b is already removed when its own turn comes.
TEST_F(DispatchTest, ReceiversRemovedDuringADispatchStayForIt) {
    auto& d = *TouchHandlerExtended::instance;
    Recorder* b = nullptr;
    // The first listener removes b: b still hears this touch's beginning, not its end.
    d.touchBegan.add([&](int, eng::Vec2) { d.removeTouchHandlerInterface(b); });
    receiver("a");
    b = receiver("b");
    h.frames(1);
    h.tap(0.5f, 0.5f);
    std::vector<Call> want = {{"a", "began", 0}, {"b", "began", 0}, {"a", "ended", 0}};
    EXPECT_EQ(calls, want);
    EXPECT_EQ(d.touchBegan.size(), 2);  // a and the plain listener
}

// add returns an id for remove; the optional owner lets listeners be counted and removed without
// one. The offsets 100, 200 and 300 tell which listener ran.
TEST(TouchListeners, AddRemoveAndCountByOwner) {
    testkit::Headless h;
    auto* owner = h.engine().create("o")->add<Recorder>();
    TouchListeners l;
    std::vector<int> seen;
    int first = l.add([&](int f, eng::Vec2) { seen.push_back(f); }, owner);
    l.add([&](int f, eng::Vec2) { seen.push_back(100 + f); }, owner);
    l.add([&](int f, eng::Vec2) { seen.push_back(200 + f); });
    EXPECT_EQ(l.countOf(owner), 2);
    // Takes the newer of the owner's two, the one adding 100, so finger 1 then gives 1 and 201.
    EXPECT_TRUE(l.removeLastOf(owner));
    EXPECT_EQ(l.countOf(owner), 1);
    l.invoke(h.engine(), nullptr, 1, {});
    EXPECT_EQ(seen, (std::vector<int>{1, 201}));
    l.remove(first);
    l.remove(first);  // unknown now: ignored
    EXPECT_FALSE(l.removeLastOf(owner));
    EXPECT_EQ(l.size(), 1);
    // A listener whose owner is gone is skipped.
    l.add([&](int f, eng::Vec2) { seen.push_back(300 + f); }, owner);
    h.engine().destroy(&owner->object());
    h.frames(1);
    seen.clear();
    // Two listeners are left, but the one adding 300 belongs to the destroyed owner, so finger 2
    // gives 202 alone.
    l.invoke(h.engine(), nullptr, 2, {});
    EXPECT_EQ(seen, (std::vector<int>{202}));
}

// Undoes SetUp's Init by destroying the dispatcher, which also empties instance. A receiver that
// finds no dispatcher on its first frame logs a warning and stays unregistered.
TEST_F(DispatchTest, ReceiverBeforeAnyInitWarnsAndGetsNothing) {
    h.frames(1);
    h.engine().destroy(&TouchHandlerExtended::instance->object());
    h.frames(1);
    EXPECT_FALSE(TouchHandlerExtended::instance);
    receiver("a");
    h.frames(1);
    h.tap(0.5f, 0.5f);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(h.log().contains("no touch dispatcher", eng::LogLevel::Warning));
}

// ---- per-object dispatcher ----

struct LocalTest : ::testing::Test {
    testkit::Headless h;
    std::vector<std::string> calls;
    TouchHandler* th = nullptr;
    // Each phase has one callback slot, set through the onTouch methods, and a list of listeners.
    // All ten get a recorder: labels with Cb come from a slot, the others from a list, and the
    // finger id follows, as in beganCb0.
    void SetUp() override {
        th = h.engine().create("owner")->add<TouchHandler>();
        auto note = [this](std::string what) {
            return [this, what](int f, eng::Vec2) { calls.push_back(what + std::to_string(f)); };
        };
        th->onTouchBegan(note("beganCb"));
        th->onTouchStationary(note("stationaryCb"));
        th->onTouchMoved(note("movedCb"));
        th->onTouchEnded(note("endedCb"));
        th->onTouchPressed(note("pressedCb"));
        th->touchBegan.add(note("began"));
        th->touchStationary.add(note("stationary"));
        th->touchMoved.add(note("moved"));
        th->touchEnded.add(note("ended"));
        th->touchPressed.add(note("pressed"));
    }
};

// At began the callback comes before the list; at ended the list comes first. For a held finger
// both lists run before both callbacks. The receiver is last and hears began, moved and ended; it
// overrides pressed and stationary too, so that a call to them would show.
TEST_F(LocalTest, EachPhaseCallsInItsOrder) {
    struct R : TouchHandlerInterface {
        std::vector<std::string>* calls;
        void onTouchBegan(int f, eng::Vec2) override { calls->push_back("rBegan" + std::to_string(f)); }
        void ontouchStationary(int f, eng::Vec2) override { calls->push_back("rStationary" + std::to_string(f)); }
        void onTouchMoved(int f, eng::Vec2) override { calls->push_back("rMoved" + std::to_string(f)); }
        void onTouchEnded(int f, eng::Vec2) override { calls->push_back("rEnded" + std::to_string(f)); }
        void onTouchPressed(int f, eng::Vec2) override { calls->push_back("rPressed" + std::to_string(f)); }
    };
    auto* r = h.engine().create("r")->add<R>();
    r->calls = &calls;
    th->setTouchHandlerInterface(r);
    h.frames(1);  // r warns (no shared dispatcher) and stays only the local receiver
    struct Step {
        std::function<void()> act;
        std::vector<std::string> want;
    };
    std::vector<Step> steps = {
        {[&] { h.touchDown(0, 0.5f, 0.5f); }, {"beganCb0", "began0", "rBegan0"}},
        {[&] { h.touchMove(0, 0.6f, 0.5f); }, {"pressed0", "moved0", "movedCb0", "pressedCb0", "rMoved0"}},
        {[] {}, {"pressed0", "stationary0", "stationaryCb0", "pressedCb0"}},
        {[&] { h.touchUp(0, 0.6f, 0.5f); }, {"ended0", "endedCb0", "rEnded0"}},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        calls.clear();
        steps[i].act();
        h.frames(1);
        EXPECT_EQ(calls, steps[i].want) << "step " << i;
    }
}

// The lowest free finger id goes to each new touch here, and with multitouch off just id 0 is
// dispatched. Pointer 2 is ignored as finger 1, but heard once both are lifted and it returns as
// finger 0. With multitouch on, pointer 3 is finger 1 and its began follows the held finger's
// events.
TEST_F(LocalTest, WithoutMultitouchASecondFingerIsIgnoredUntilItIsFingerZero) {
    th->multitouch = false;
    h.input().touchDown(1, {100, 100});  // finger 0
    h.frames(1);
    h.input().touchDown(2, {200, 100});  // finger 1
    h.frames(1);
    calls.clear();
    h.input().touchMove(2, {250, 100});
    h.frames(1);
    // Finger 0 is still (stationary); finger 1 moved but is not dispatched.
    EXPECT_EQ(calls, (std::vector<std::string>{"pressed0", "stationary0", "stationaryCb0", "pressedCb0"}));
    h.input().touchUp(1, {100, 100});
    h.input().touchUp(2, {250, 100});
    h.frames(2);
    calls.clear();
    h.input().touchDown(2, {250, 100});  // the second finger again, now with id 0
    h.frames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"beganCb0", "began0"}));
    th->multitouch = true;
    h.input().touchDown(3, {300, 100});
    calls.clear();
    h.frames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"pressed0", "stationary0", "stationaryCb0", "pressedCb0", "beganCb1", "began1"}));
}

// Switching the dispatcher off during a touch loses the rest of it: the move and the release are
// not delivered, nor made up for once it is on again.
TEST_F(LocalTest, DisabledOrInactiveDeliversNothingNotEvenTheEnd) {
    struct Case {
        const char* name;
        // The argument is the new state: off(false) switches off, off(true) restores th for the
        // next case.
        std::function<void(bool)> off;
    };
    std::vector<Case> cases = {
        {"disabled component", [&](bool on) { th->setEnabled(on); }},
        {"SetActive", [&](bool on) { th->SetActive(on); }},
    };
    for (auto& c : cases) {
        h.touchDown(0, 0.5f, 0.5f);
        h.frames(1);
        c.off(false);
        calls.clear();
        h.touchMove(0, 0.6f, 0.5f);
        h.frames(1);
        h.touchUp(0, 0.6f, 0.5f);
        h.frames(1);
        EXPECT_TRUE(calls.empty()) << c.name;
        c.off(true);
        h.frames(1);
        EXPECT_TRUE(calls.empty()) << c.name;
    }
}

TEST_F(LocalTest, MouseIsFingerTenHere_Too) {
    h.input().mouseButton(0, true, {300, 300});
    h.frames(1);
    h.input().mouseButton(0, false, {300, 300});
    h.frames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"beganCb10", "began10", "pressed10", "stationary10", "stationaryCb10",
                                               "pressedCb10", "ended10", "endedCb10"}));
}

// A slot holds one callback, so setting it again replaces the fixture's beganCb; the list keeps
// its other listener when one is removed by id.
TEST_F(LocalTest, RemovedListenerAndReplacedCallbackAreNotCalled) {
    int id = th->touchBegan.add([&](int, eng::Vec2) { calls.push_back("extra"); });
    th->touchBegan.remove(id);
    th->onTouchBegan([&](int, eng::Vec2) { calls.push_back("newCb"); });
    h.touchDown(0, 0.5f, 0.5f);
    h.frames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"newCb", "began0"}));
}

// A second Init keeps the first instance, but loading a scene whose builder does not call Init
// leaves instance empty, unlike TouchHandlerExtended, which survives scene loads.
TEST(SharedLocalDispatcher, InitMakesOneThatIsNotKeptAcrossScenes) {
    testkit::Headless h;
    h.engine().setBuildList({{"One", [](eng::Engine& e) { TouchHandler::Init(e); }}, {"Two", [](eng::Engine&) {}}});
    h.engine().loadSceneNow(0);
    auto* first = TouchHandler::instance.get();
    ASSERT_NE(first, nullptr);
    TouchHandler::Init(h.engine());
    EXPECT_EQ(TouchHandler::instance.get(), first);
    EXPECT_EQ(first->object().name, "[TouchHandler]");
    h.engine().loadScene(1);
    h.frames(1);
    EXPECT_FALSE(TouchHandler::instance);
}

// Half the width shown is the half height times the viewport's aspect: 5.4 * 1920 / 1080 = 9.6, so
// pixel (0, 0) gives (-8.6, -3.4). A viewport from 0.1 to 0.9 of the width is 1536 pixels from
// pixel 192, half width 7.68, so pixel (192, 0) gives x = -6.68.
TEST(ScreenToWorld, OrthographicCameraMapsScreenCornersAndViewport) {
    struct Case {
        eng::Vec2 screen;
        touchinput::ViewportRect viewport;
        eng::Vec2 want;
    };
    // 1920x1080 screen, camera at (1, 2), half height 5.4.
    std::vector<Case> cases = {
        {{960, 540}, {0, 0, 1, 1}, {1, 2}},
        {{0, 0}, {0, 0, 1, 1}, {1 - 9.6f, 2 - 5.4f}},
        {{1920, 1080}, {0, 0, 1, 1}, {1 + 9.6f, 2 + 5.4f}},
        // Centre of a side-barred viewport is still the camera's centre.
        {{960, 540}, {0.1f, 0, 0.8f, 1}, {1, 2}},
        {{192, 0}, {0.1f, 0, 0.8f, 1}, {1 - 5.4f * (1536.0f / 1080.0f), 2 - 5.4f}},
    };
    for (auto& c : cases) {
        eng::Vec2 w = touchinput::orthographicScreenToWorld(c.screen, 1920, 1080, {1, 2, -10}, 5.4f, c.viewport);
        EXPECT_NEAR(w.x, c.want.x, 1e-4) << c.screen.x << "," << c.screen.y;
        EXPECT_NEAR(w.y, c.want.y, 1e-4) << c.screen.x << "," << c.screen.y;
    }
}

}  // namespace
