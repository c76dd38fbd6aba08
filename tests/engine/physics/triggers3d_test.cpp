#include <gtest/gtest.h>

#include "engine/physics/triggers3d.h"
#include "engine/tween/tween.h"
#include "support/headless.h"

using namespace eng;

namespace {

// Counts trigger callbacks and the tags it met.
class Hits : public Component, public TriggerListener3D {
public:
    int enter = 0, exit = 0, stay = 0;
    std::vector<std::string> tags;
    void onTriggerEnter3D(Trigger3D& other) override {
        ++enter;
        tags.push_back(other.object().tag);
    }
    void onTriggerStay3D(Trigger3D&) override { ++stay; }
    void onTriggerExit3D(Trigger3D&) override { ++exit; }
};

}  // namespace

struct Overlap3DCase {
    const char* name;
    bool boxA, boxB;
    Vec3 bPos;
    Vec3 bEuler;
    bool overlaps;
};

class Overlap3DCases : public ::testing::TestWithParam<Overlap3DCase> {};

TEST_P(Overlap3DCases, Overlaps) {
    const Overlap3DCase& c = GetParam();
    testkit::Headless h({.fps = 50});
    Engine& e = h.engine();
    Object* a = e.create("a");
    Object* b = e.create("b");
    b->setPosition(c.bPos);
    b->setEuler(c.bEuler);
    Trigger3D* ta = c.boxA ? static_cast<Trigger3D*>(a->add<BoxTrigger3D>()) : a->add<SphereTrigger3D>();
    Trigger3D* tb = c.boxB ? static_cast<Trigger3D*>(b->add<BoxTrigger3D>()) : b->add<SphereTrigger3D>();
    EXPECT_EQ(ta->overlaps(*tb), c.overlaps) << c.name;
    EXPECT_EQ(tb->overlaps(*ta), c.overlaps) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Triggers3D, Overlap3DCases,
                         ::testing::Values(Overlap3DCase{"spheres near", false, false, {0.9f, 0, 0}, {}, true},
                                           Overlap3DCase{"spheres apart", false, false, {1.1f, 0, 0}, {}, false},
                                           Overlap3DCase{"boxes side by side", true, true, {0.95f, 0, 0}, {}, true},
                                           Overlap3DCase{"boxes apart", true, true, {1.05f, 0, 0}, {}, false},
                                           // Turned 45 degrees, a box reaches 0.707 from its centre.
                                           Overlap3DCase{"turned box reaches", true, true, {1.15f, 0, 0}, {0, 0, 45}, true},
                                           Overlap3DCase{"turned box misses", true, true, {1.25f, 0, 0}, {0, 0, 45}, false},
                                           Overlap3DCase{"box and sphere off the corner", true, false, {0.9f, 0.9f, 0}, {}, false},
                                           Overlap3DCase{"box and sphere face", true, false, {0.95f, 0, 0}, {}, true},
                                           Overlap3DCase{"apart in depth", true, true, {0, 0, 1.5f}, {}, false}),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             for (char& ch : n)
                                 if (ch == ' ') ch = '_';
                             return n;
                         });

TEST(Triggers3D, EnterAndExitOnceEachAsATweenCarriesOneThrough) {
    testkit::Headless h({.fps = 50});
    Engine& e = h.engine();
    Object* duck = e.create("duck");
    duck->add<BoxTrigger3D>()->setSize({1, 1, 1});
    auto* hits = duck->add<Hits>();
    Object* tomato = e.create("tomato");
    tomato->tag = "Enemies";
    tomato->setPosition({-3, 0, 0});
    tomato->add<SphereTrigger3D>()->setRadius(0.2f);
    auto* thits = tomato->add<Hits>();
    tween::moveX(tomato, 3, 1).setEase(Ease::Linear);
    h.seconds(1.2);
    EXPECT_EQ(hits->enter, 1);
    EXPECT_EQ(hits->exit, 1);
    EXPECT_GT(hits->stay, 0);
    EXPECT_EQ(hits->tags, std::vector<std::string>{"Enemies"});
    EXPECT_EQ(thits->enter, 1);
    // A disabled trigger leaves: the other side hears the exit.
    tomato->setPosition({0, 0, 0});
    h.frames(1);
    EXPECT_EQ(hits->enter, 2);
    tomato->get<SphereTrigger3D>()->setEnabled(false);
    h.frames(1);
    EXPECT_EQ(hits->exit, 2);
}
