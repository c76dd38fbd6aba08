#include <gtest/gtest.h>

#include "support/headless.h"

using namespace eng;

namespace {

class Pointer : public Copyable<Pointer> {
public:
    Ref<Object> target;
    Ref<Component> other;
    int value = 0;
    void remapRefs(const CopyMap& m) override {
        m.remap(target);
        m.remap(other);
    }
};

class Marker : public Copyable<Marker> {
public:
    int awakeValue = -1;
    int value = 0;
    void awake() override { awakeValue = value; }
};

}  // namespace

TEST(Copies, ReferencesInsideTheTreePointToTheCopies) {
    testkit::Headless h;
    Object* tpl = h.engine().createTemplate("Tpl");
    Object* kid = h.engine().create("Kid", tpl);
    auto* marker = kid->add<Marker>();
    marker->value = 7;
    Object* outside = h.engine().create("Outside");
    auto* p = tpl->add<Pointer>();
    p->target = kid;
    p->other = marker;
    p->value = 3;
    auto* p2 = kid->add<Pointer>();
    p2->target = outside;  // outside the tree: stays

    EXPECT_EQ(marker->awakeValue, -1);  // templates never wake
    EXPECT_EQ(h.engine().find("Tpl"), nullptr);

    Object* copy = h.engine().instantiate(*tpl, {1, 2, 0});
    ASSERT_NE(copy, tpl);
    auto* cp = copy->get<Pointer>();
    Object* copyKid = copy->findChild("Kid");
    ASSERT_NE(copyKid, nullptr);
    EXPECT_EQ(cp->target.get(), copyKid);
    EXPECT_EQ(cp->other.get(), copyKid->get<Marker>());
    EXPECT_EQ(cp->value, 3);
    EXPECT_EQ(copyKid->get<Pointer>()->target.get(), outside);
    EXPECT_EQ(copyKid->get<Marker>()->awakeValue, 7);  // woke with its fields copied
    EXPECT_NEAR(copy->position().y, 2, 1e-6);
    EXPECT_TRUE(copy->activeInHierarchy());
}

TEST(Scenes, ChangeKeepsOnlySurvivors) {
    testkit::Headless h;
    int loads = 0;
    h.engine().setBuildList({
        {"A", [](Engine& e) { e.create("fromA"); }},
        {"B", [](Engine& e) { e.create("fromB"); }},
    });
    h.engine().sceneLoadedEvent().add([&](int) { ++loads; });
    h.engine().loadSceneNow(0);
    Object* keeper = h.engine().create("keeper");
    keeper->keepAcrossScenes();
    Object* keeperKid = h.engine().create("kid", keeper);
    Ref<Object> plain = h.engine().find("fromA");
    ASSERT_TRUE(plain);
    EXPECT_TRUE(h.engine().loadScene("B"));
    EXPECT_EQ(h.engine().activeSceneIndex(), 0);  // at the end of the frame
    h.frames(1);
    EXPECT_EQ(h.engine().activeSceneName(), "B");
    EXPECT_FALSE(plain);
    EXPECT_NE(h.engine().find("keeper"), nullptr);
    EXPECT_EQ(keeper->findChild("kid"), keeperKid);
    EXPECT_NE(h.engine().find("fromB"), nullptr);
    EXPECT_EQ(loads, 2);
    auto scenes = h.trace().recordsOf("scene");
    ASSERT_EQ(scenes.size(), 2u);
    EXPECT_EQ(scenes[1]["name"], "B");
    EXPECT_FALSE(h.engine().loadScene("Nope"));
    EXPECT_TRUE(h.log().contains("Nope", LogLevel::Error));
}

TEST(Scenes, BackgroundLoadReportsProgressThenCompletes) {
    testkit::Headless h;
    h.engine().setBuildList({{"A", nullptr}, {"B", [](Engine& e) { e.create("fromB"); }}});
    h.engine().loadSceneNow(0);
    auto load = h.engine().loadSceneAsync(1);
    float last = -1;
    int frames = 0;
    while (!load->isDone && frames < 100) {
        EXPECT_GE(load->progress, last);
        last = load->progress;
        EXPECT_EQ(h.engine().activeSceneIndex(), 0);
        h.frames(1);
        ++frames;
    }
    EXPECT_TRUE(load->isDone);
    EXPECT_FLOAT_EQ(load->progress, 1.0f);
    EXPECT_GT(frames, 1);
    EXPECT_EQ(h.engine().activeSceneIndex(), 1);
    EXPECT_NE(h.engine().find("fromB"), nullptr);
}

TEST(Scenes, FindByTagAndComponentsSkipInactive) {
    testkit::Headless h;
    Object* a = h.engine().create("a");
    a->tag = "Star";
    Object* b = h.engine().create("b");
    b->tag = "Star";
    b->add<Marker>();
    b->setActive(false);
    EXPECT_EQ(h.engine().findAllWithTag("Star").size(), 1u);
    EXPECT_EQ(h.engine().findComponents<Marker>().size(), 0u);
    EXPECT_EQ(h.engine().findComponents<Marker>(true).size(), 1u);
}

// The lists of components are kept between changes: every kind of change shows in the next
// lookup, and activation seen through parents follows them too.
TEST(Scenes, KeptComponentListsFollowEveryChange) {
    testkit::Headless h;
    Engine& e = h.engine();
    auto markers = [&](bool inactive = false) { return e.findComponents<Marker>(inactive).size(); };
    Object* parent = e.create("parent");
    Object* child = e.create("child", parent);
    auto* m = child->add<Marker>();
    EXPECT_EQ(markers(), 1u);
    EXPECT_EQ(e.findComponent<Marker>(), m);

    parent->setActive(false);  // a parent's activation
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_EQ(markers(), 0u);
    EXPECT_EQ(markers(true), 1u);
    EXPECT_EQ(e.findComponent<Marker>(), nullptr);
    parent->setActive(true);
    EXPECT_EQ(markers(), 1u);

    Object* off = e.create("off");
    off->setActive(false);
    child->setParent(off);  // moved under an inactive object
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_EQ(markers(), 0u);
    child->setParent(parent);
    EXPECT_TRUE(child->activeInHierarchy());

    auto* second = parent->add<Marker>();  // added; the list keeps creation order of objects
    EXPECT_EQ(e.findComponents<Marker>(), (std::vector<Marker*>{second, m}));
    e.destroy(second);  // going: gone from lookups at once
    EXPECT_EQ(markers(), 1u);
    h.frames(1);
    EXPECT_EQ(markers(), 1u);

    Object* tpl = e.createTemplate("tpl");
    tpl->add<Marker>();
    EXPECT_EQ(markers(), 1u);
    Object* copy = e.instantiate(*tpl);
    EXPECT_EQ(markers(), 2u);
    e.destroy(copy);
    EXPECT_EQ(markers(), 1u);
    e.destroyImmediate(parent);
    EXPECT_EQ(markers(), 0u);
    EXPECT_EQ(markers(true), 0u);  // a template's components are never listed
}
