#include <gtest/gtest.h>

#include "support/headless.h"

using namespace eng;

namespace {

// Writes each callback it gets into a shared journal.
class Journal : public Component {
public:
    std::vector<std::string>* out = nullptr;
    std::string tagName;
    void note(const std::string& s) {
        if (out) out->push_back(tagName + ":" + s);
    }
    void awake() override { note("awake"); }
    void onEnable() override { note("enable"); }
    void start() override { note("start"); }
    void fixedUpdate() override { note("fixed"); }
    void update() override { note("update"); }
    void lateUpdate() override { note("late"); }
    void onDisable() override { note("disable"); }
    void onDestroy() override { note("destroy"); }
};

std::vector<std::string> only(const std::vector<std::string>& v, const std::string& prefix) {
    std::vector<std::string> out;
    for (auto& s : v)
        if (s.rfind(prefix, 0) == 0) out.push_back(s.substr(prefix.size()));
    return out;
}

}  // namespace

TEST(Lifecycle, FixedOrderWithinAFrame) {
    std::vector<std::string> j;
    testkit::Headless h({.fps = 50});  // one fixed step of 0.02 s per frame
    Object* o = h.engine().create("o");
    auto* c = o->add<Journal>();
    c->out = &j;
    c->tagName = "a";
    // Woken at add time, before the builder could set fields: awake has already run with no journal.
    j.clear();
    h.frames(1);
    EXPECT_EQ(j, (std::vector<std::string>{"a:start", "a:fixed", "a:update", "a:late"}));
}

TEST(Lifecycle, BuildDefersAwakeUntilFieldsAreSet) {
    std::vector<std::string> j;
    testkit::Headless h({.fps = 50});
    h.engine().beginBuild();
    Object* o = h.engine().create("o");
    auto* c = o->add<Journal>();
    c->out = &j;
    c->tagName = "a";
    EXPECT_TRUE(j.empty());
    h.engine().endBuild();
    EXPECT_EQ(j, (std::vector<std::string>{"a:awake", "a:enable"}));
    h.frames(1);
    h.engine().destroy(o);
    h.frames(1);
    EXPECT_EQ(only(j, "a:"), (std::vector<std::string>{"awake", "enable", "start", "fixed", "update", "late", "disable", "destroy"}));
}

TEST(Lifecycle, ComponentAddedDuringUpdateStartsNextFrame) {
    std::vector<std::string> j;
    testkit::Headless h({.fps = 50});
    struct Adder : Component {
        std::vector<std::string>* out;
        bool done = false;
        void update() override {
            if (done) return;
            done = true;
            h().beginBuild();
            auto* c = object().add<Journal>();
            c->out = out;
            c->tagName = "b";
            h().endBuild();
        }
        Engine& h() { return engine(); }
    };
    Object* o = h.engine().create("o");
    o->add<Adder>()->out = &j;
    h.frames(1);
    // No update in the frame it was added (not started yet); late step runs only once started.
    EXPECT_EQ(only(j, "b:"), (std::vector<std::string>{"awake", "enable"}));
    h.frames(1);
    EXPECT_EQ(only(j, "b:"), (std::vector<std::string>{"awake", "enable", "start", "fixed", "update", "late"}));
}

TEST(Lifecycle, DeactivationDisablesChildrenAndReactivationEnables) {
    std::vector<std::string> j;
    testkit::Headless h;
    Object* parent = h.engine().create("p");
    Object* kid = h.engine().create("k", parent);
    auto* c = kid->add<Journal>();
    c->out = &j;
    c->tagName = "k";
    h.frames(1);
    j.clear();
    parent->setActive(false);
    EXPECT_FALSE(kid->activeInHierarchy());
    h.frames(1);
    parent->setActive(true);
    EXPECT_EQ(j, (std::vector<std::string>{"k:disable", "k:enable"}));
}

TEST(Lifecycle, ExceptionInCallbackIsLoggedAndFrameGoesOn) {
    testkit::Headless h;
    struct Thrower : Component {
        void update() override { throw std::runtime_error("boom"); }
    };
    struct Counter : Component {
        int n = 0;
        void update() override { ++n; }
    };
    h.engine().create("bad")->add<Thrower>();
    auto* counter = h.engine().create("good")->add<Counter>();
    h.frames(3);
    EXPECT_EQ(counter->n, 3);
    EXPECT_EQ(h.log().count(LogLevel::Error), 3);
    EXPECT_TRUE(h.log().contains("bad/", LogLevel::Error));
    EXPECT_TRUE(h.log().contains("Thrower", LogLevel::Error));
    EXPECT_TRUE(h.log().contains("boom", LogLevel::Error));
}

TEST(Lifecycle, DestroyFromInsideCallbacksLeavesNoDanglingReference) {
    testkit::Headless h;
    struct Killer : Component {
        Ref<Object> victim;
        void update() override {
            if (victim) engine().destroy(victim.get());
            engine().destroy(&object());  // itself, in the same frame
        }
    };
    struct Victim : Component {
        int updates = 0;
        void update() override { ++updates; }
    };
    Object* v = h.engine().create("victim");
    auto* vc = v->add<Victim>();
    Ref<Victim> vref = vc;
    Object* k = h.engine().create("killer");
    k->add<Killer>()->victim = v;
    Ref<Object> kref = k;
    h.frames(1);
    EXPECT_FALSE(kref);
    EXPECT_FALSE(vref);
    EXPECT_EQ(h.engine().find("victim"), nullptr);
    EXPECT_THROW(vref->updates++, NullReference);
    h.frames(2);
    EXPECT_EQ(h.log().count(LogLevel::Error), 0);
}

TEST(Lifecycle, ReferenceReadsEmptyOnlyAfterEndOfFrame) {
    testkit::Headless h;
    Object* o = h.engine().create("o");
    Ref<Object> r = o;
    h.engine().destroy(o);
    EXPECT_TRUE(r);  // still there until the frame ends
    EXPECT_EQ(h.engine().find("o"), nullptr);
    h.frames(1);
    EXPECT_FALSE(r);
}

TEST(Lifecycle, ChildTransformsFollowParent) {
    testkit::Headless h;
    Object* p = h.engine().create("p");
    Object* c = h.engine().create("c", p);
    p->setPosition({2, 1, 0});
    p->setLocalEuler({0, 0, 90});
    c->setLocalPosition({1, 0, 0});
    Vec3 w = c->position();
    EXPECT_NEAR(w.x, 2, 1e-5);
    EXPECT_NEAR(w.y, 2, 1e-5);
    c->setParent(nullptr, true);
    EXPECT_NEAR(c->position().y, 2, 1e-5);
    EXPECT_NEAR(c->euler().z, 90, 1e-3);
    // A half turn about y faces a sprite the other way.
    c->setLocalEuler({0, 180, 0});
    EXPECT_NEAR(c->right().x, -1, 1e-5);
}

TEST(Lifecycle, DestroyingAnUnstartedObjectAtOnceLeavesNothingBehind) {
    testkit::Headless h;
    struct Starter : Component {
        void start() override {}
    };
    Object* o = h.engine().create("o");
    o->add<Starter>();
    h.engine().beginBuild();
    Object* p = h.engine().create("p");
    p->add<Starter>();
    h.engine().destroyImmediate(p);
    h.engine().endBuild();
    h.engine().destroyImmediate(o);
    h.frames(2);
    EXPECT_EQ(h.engine().liveObjectCount(), 0);
}

namespace {

// Takes only the update step: its fixed and late steps are the empty defaults.
class UpdateOnly : public Component {
public:
    int updates = 0;
    void update() override { ++updates; }
};

}  // namespace

// An object whose components were all seen to take no step is passed over; whatever changes that
// (a component added, one enabled again) must be stepped at once.
TEST(Lifecycle, ObjectsWithoutStepsAreSteppedAgainOnceTheyTakeOne) {
    std::vector<std::string> j;
    testkit::Headless h({.fps = 50});
    Engine& e = h.engine();
    Object* o = e.create("o");
    auto* quiet = o->add<UpdateOnly>();
    h.frames(3);  // fixed and late seen empty: the object takes only updates now
    EXPECT_EQ(quiet->updates, 3);
    quiet->setEnabled(false);
    h.frames(2);
    auto* c = o->add<Journal>();
    c->out = &j;
    c->tagName = "a";
    h.frames(1);
    EXPECT_EQ(j, (std::vector<std::string>{"a:start", "a:fixed", "a:update", "a:late"}));
    quiet->setEnabled(true);
    h.frames(1);
    EXPECT_EQ(quiet->updates, 4);
    e.destroy(c);
    h.frames(3);  // every step but update seen empty again
    EXPECT_EQ(quiet->updates, 7);
    j.clear();
    Object* later = e.create("later");
    later->setParent(o);
    auto* d = later->add<Journal>();
    d->out = &j;
    d->tagName = "b";
    h.frames(1);
    EXPECT_EQ(j, (std::vector<std::string>{"b:start", "b:fixed", "b:update", "b:late"}));
}

namespace {

// Destroys its target at once from its update.
class DestroysAtOnce : public Component {
public:
    Object* target = nullptr;
    void update() override {
        if (target) engine().destroyImmediate(target);
        target = nullptr;
    }
};

}  // namespace

// An object destroyed at once in the middle of a step's pass is not stepped, and every other one
// still is, that frame and the next.
TEST(Lifecycle, AnObjectDestroyedAtOnceDuringAPassIsPassedOver) {
    testkit::Headless h;
    Engine& e = h.engine();
    Object* first = e.create("first");
    auto* killer = first->add<DestroysAtOnce>();
    Object* doomed = e.create("doomed");
    doomed->add<UpdateOnly>();
    Object* after = e.create("after");
    auto* survivor = after->add<UpdateOnly>();
    h.frames(2);
    EXPECT_EQ(survivor->updates, 2);
    killer->target = doomed;
    h.frames(1);
    EXPECT_EQ(survivor->updates, 3);
    EXPECT_EQ(e.liveObjectCount(), 2);
    h.frames(1);
    EXPECT_EQ(survivor->updates, 4);
    EXPECT_EQ(h.errors(), "");
}
