/*
 * Checks the ways out of a start-up scene: a click, a call from a script, a timed logo and a
 * loader that works in the background. A test passes a builder for scene "A", lets frames or
 * seconds go by and asks the engine which scene is active, with "B" as the target. Components are
 * kept in eng::Ref, which turns empty when their object goes away with the old scene.
 */
#include <gtest/gtest.h>

#include "engine/audio/audio.h"
#include "engine/render/mask.h"
#include "shell/startup/change_scene.h"
#include "shell/startup/load_screen.h"
#include "support/headless.h"

namespace {

// "A" has index 0 and "B" index 1, so a test can name its target either way. No frame is run here:
// the test decides how much time passes before its first check.
struct Scenes {
    testkit::Headless h;
    // Kept as a member because the build list calls it through this, so a Scenes object must not
    // be moved.
    std::function<void(eng::Engine&)> first;
    explicit Scenes(std::function<void(eng::Engine&)> build) : first(std::move(build)) {
        h.engine().setBuildList({{"A", [this](eng::Engine& e) { first(e); }},
                                 {"B", [](eng::Engine& e) { e.create("B-root"); }}});
        h.engine().loadSceneNow(0);
    }
};

}  // namespace

TEST(ChangeScene, ClickLoadsAtOnceAfterBeforeChangeAndPlaysTheSound) {
    eng::Ref<ChangeScene> cs;
    std::vector<std::string> order;
    Scenes s([&](eng::Engine& e) {
        auto* c = e.create("Play")->add<ChangeScene>();
        c->sceneName = "B";
        c->sound = eng::AudioClip::tone("click", 900, 0.2f);
        // Notes the active scene at the moment of the call; "before:A" proves the callback ran
        // while the old scene was still current.
        c->beforeChange.add([&] { order.push_back("before:" + e.activeSceneName()); });
        cs = c;
    });
    s.h.frames(1);
    ASSERT_TRUE(cs->button);  // added for the click
    ASSERT_TRUE(cs->audio);
    EXPECT_EQ(cs->audio->clip, cs->sound);
    // With playOnAwake on, the click sound could be heard without a click.
    EXPECT_FALSE(cs->audio->playOnAwake);
    cs->button->click();
    EXPECT_EQ(order, std::vector<std::string>{"before:A"});
    // The callback and the sound both happen inside click(), while the scene change shows after
    // the next frame.
    EXPECT_TRUE(cs->audio->isPlaying());
    s.h.frames(1);
    EXPECT_EQ(s.h.engine().activeSceneName(), "B");
    EXPECT_FALSE(cs);
}

TEST(ChangeScene, LoadByNameFromAScript) {
    eng::Ref<ChangeScene> cs;
    Scenes s([&](eng::Engine& e) {
        auto* c = e.create("Script")->add<ChangeScene>();
        c->runOnClick = false;
        cs = c;
    });
    s.h.frames(1);
    EXPECT_FALSE(cs->button);  // no click wanted: no button made
    // The name passed in replaces the empty sceneName, so the component needs no target set up
    // beforehand.
    cs->load("B");
    EXPECT_EQ(cs->sceneName, "B");
    s.h.frames(1);
    EXPECT_EQ(s.h.engine().activeSceneName(), "B");
}

// The error is already logged at start-up, before the click. The click then leaves "A" active,
// with no fallback to a change without a fade.
TEST(ChangeScene, FadeWantedButMissingIsLoggedAndDoesNothing) {
    eng::Ref<ChangeScene> cs;
    Scenes s([&](eng::Engine& e) {
        auto* c = e.create("Play")->add<ChangeScene>();
        c->sceneName = "B";
        c->hasFadeTransition = true;
        cs = c;
    });
    s.h.frames(1);
    EXPECT_TRUE(s.h.log().contains("Add FadeTransition obj, or unselect hasFadeTransition", eng::LogLevel::Error));
    cs->button->click();
    s.h.frames(2);
    EXPECT_EQ(s.h.engine().activeSceneName(), "A");
}

TEST(LoadScreen, ChangesSceneHalfASecondInThenRaisesOnHide) {
    // Declared before s, so the reference held by the callback outlives the scene that holds the
    // callback.
    int hidden = 0;
    Scenes s([&](eng::Engine& e) {
        eng::Object* logo = e.create("Logo");
        logo->add<eng::Image>();
        auto* c = logo->add<ChangeScene>();
        c->sceneName = "B";
        // With clicks off, the change can come only from the LoadScreen on the same object, which
        // uses this ChangeScene.
        c->runOnClick = false;
        logo->add<LoadScreen>()->onHide.add([&] { ++hidden; });
    });
    // Samples both sides of the half second: at 0.45 s nothing has happened, at 0.55 s the
    // callback has run once and "B" is active.
    s.h.seconds(0.45);
    EXPECT_EQ(s.h.engine().activeSceneName(), "A");
    EXPECT_EQ(hidden, 0);
    s.h.seconds(0.1);
    EXPECT_EQ(hidden, 1);
    EXPECT_EQ(s.h.engine().activeSceneName(), "B");
}

// The images sit on the object itself, on its child and on its grandchild, so the search has to go
// deeper than one level.
TEST(LoadScreen, FadeChangesOnlyTheAlphaOfEveryImage) {
    eng::Ref<LoadScreen> ls;
    eng::Ref<eng::Image> logo, a, b;
    Scenes s([&](eng::Engine& e) {
        eng::Object* o = e.create("Logo");
        logo = o->add<eng::Image>();
        logo->setColor({1, 0, 0, 1});
        eng::Object* c1 = e.create("Star", o);
        a = c1->add<eng::Image>();
        a->setColor({0, 1, 0, 0.2f});
        b = e.create("Dot", c1)->add<eng::Image>();
        b->setColor({0.1f, 0.2f, 0.3f, 1});
        auto* cs = o->add<ChangeScene>();
        cs->runOnClick = false;
        cs->sceneName = "B";
        ls = o->add<LoadScreen>();
    });
    // One frame is enough to collect the images and far too short for the timed change to "B".
    s.h.frames(1);
    EXPECT_EQ(ls->imageChilds.size(), 3u);
    ls->fade(0.5f);
    EXPECT_EQ(logo->color(), eng::Color(1, 0, 0, 0.5f));
    // This alpha started at 0.2 and still ends at 0.5: fade() sets the value and does not multiply
    // by it.
    EXPECT_EQ(a->color(), eng::Color(0, 1, 0, 0.5f));
    EXPECT_EQ(b->color(), eng::Color(0.1f, 0.2f, 0.3f, 0.5f));
    EXPECT_EQ(ls->childColor, eng::Color(0.1f, 0.2f, 0.3f, 1));
}

TEST(SceneLoader, StartsLoadingAfterOneAndAHalfSecondsAndPulses) {
    eng::Ref<SceneLoader> loader;
    eng::Ref<eng::SpriteRenderer> label;
    Scenes s([&](eng::Engine& e) {
        auto* l = e.create("Loader")->add<SceneLoader>();
        l->scene = 1;
        label = e.create("Label")->add<eng::SpriteRenderer>();
        label->setColor({0.2f, 0.4f, 0.6f, 1});
        l->loadingText = label;
        loader = l;
    });
    s.h.seconds(0.5);
    EXPECT_TRUE(loader->loadScene);
    // The label's alpha follows the engine's clock, up from 0 to 1 in the first second and back
    // down in the next. At 1.45 s it is therefore 2 - 1.45 = 0.55.
    EXPECT_NEAR(label->alpha(), eng::pingPong(float(s.h.engine().time().time), 1), 1e-5);
    EXPECT_FLOAT_EQ(label->color().g, 0.4f);
    s.h.seconds(0.95);  // falling in the second second
    EXPECT_NEAR(label->alpha(), 2 - s.h.engine().time().time, 1e-4);
    s.h.seconds(0.1);
    EXPECT_EQ(s.h.engine().activeSceneName(), "A");  // loading in the background since 1.5 s
    s.h.seconds(0.5);
    EXPECT_EQ(s.h.engine().activeSceneName(), "B");
    auto scenes = s.h.trace().recordsOf("scene");
    ASSERT_EQ(scenes.size(), 2u);
    // Record 0 is "A" and record 1 is "B". The change is due 1.5 s in plus the configured
    // background frames at 60 per second, give or take one and a half frames.
    EXPECT_NEAR(scenes[1]["t"].get<double>(), 1.5 + s.h.engine().config().backgroundLoadFrames / 60.0, 1.5 / 60);
}
