/*
 * Checks screen fades that darken, report full darkness and then clear, at 0.8 alpha per second.
 * The global kind is started by ChangeScene, outlives the scene change and destroys itself; the
 * local kind stays dark until forceFadeIn(), and FadeLocalTransition turns round by itself. The
 * idle fades here have an inactive object, and BeginFade() returns false while a fade is under
 * way. The waits are chosen a little longer than the fade times that follow from the speed and the
 * starting alpha.
 */
#include <gtest/gtest.h>

#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "screen.h"
#include "shell/startup/change_scene.h"
#include "shell/startup/fade_transition.h"

namespace {

// Scene "A": a white fade template and a "Go" object that changes to "B" through it.
struct TwoScenes {
    testkit::Headless h;
    eng::Ref<ChangeScene> go;
    int bObjects = 0;
    TwoScenes() {
        h.engine().setBuildList({{"A",
                                  [this](eng::Engine& e) {
                                      eng::Object* tpl = e.createTemplate("Fade");
                                      auto* f = tpl->add<FadeTransition>();
                                      f->fadeOutTexture = eng::Texture::white();
                                      auto* c = e.create("Go")->add<ChangeScene>();
                                      c->sceneName = "B";
                                      c->hasFadeTransition = true;
                                      // Names the template's component here. After the first frame
                                      // the test finds a live, inactive object in its place.
                                      c->fade = f;
                                      go = c;
                                  }},
                                 {"B", [](eng::Engine& e) { e.create("Menu"); }}});
        h.engine().system<eng::Renderer>().setAlwaysDraw(true);  // headless runs draw only when asked
        h.engine().loadSceneNow(0);
        h.frames(1);
    }
};

}  // namespace

TEST(FadeTransition, GlobalFadeCoversTheSceneChangeThenLeavesNothing) {
    TwoScenes s;
    ASSERT_TRUE(s.go);
    eng::Ref<FadeTransition> fade = s.go->fade;
    ASSERT_TRUE(fade);
    EXPECT_FALSE(fade->object().isTemplate());
    EXPECT_FALSE(fade->object().activeSelf());  // hidden until the change
    s.go->load();
    EXPECT_TRUE(fade->isActive);
    EXPECT_FALSE(fade->BeginFade());  // a second start is refused
    // About 74 frames are expected, 0.99 / 0.8 * 60 = 74.25. The limit of 200 makes a stuck fade
    // fail at the scene check below and not hang the test.
    int frames = 0;
    while (s.h.engine().activeSceneIndex() == 0 && frames < 200) {
        s.h.frames(1);
        ++frames;
    }
    ASSERT_EQ(s.h.engine().activeSceneName(), "B");
    // Full alpha after (1 - 0.01) / 0.8 s, the change at the end of that frame.
    EXPECT_NEAR(frames / 60.0, 0.99 / 0.8, 2 / 60.0);
    // The fade has outlived scene "A", whose other objects are gone, and is now on its way down.
    ASSERT_TRUE(fade);
    EXPECT_EQ(fade->alpha, 1.0f);
    EXPECT_EQ(fade->fadeDir, -1);
    s.h.frames(1);  // the new scene's first frame is still covered
    ASSERT_TRUE(fade);
    // One frame takes off 0.8 / 60 = 0.013, which leaves about 0.987, or a brightness near 251.
    EXPECT_GT(fade->alpha, 0.98f);
    EXPECT_GE(screen::brightness(s.h, 0.5f, 0.5f), 249);
    s.h.seconds(0.6);
    // White over a black background, so the brightness is 255 times the alpha.
    EXPECT_NEAR(screen::brightness(s.h, 0.5f, 0.5f), 255 * fade->alpha, 3);
    s.h.seconds(0.7);
    // Clearing takes 1 / 0.8 = 1.25 s and about 1.32 s have passed. The fade must be destroyed by
    // now, not just hidden.
    EXPECT_FALSE(fade);
    EXPECT_TRUE(s.h.engine().findComponents<FadeTransition>(true).empty());
    EXPECT_EQ(s.h.engine().liveObjectCount(), 1);  // "Menu" only
    s.h.frames(1);
    EXPECT_LE(screen::brightness(s.h, 0.5f, 0.5f), 1);
    EXPECT_EQ(s.h.log().count(eng::LogLevel::Error), 0) << s.h.errors();
}

TEST(FadeTransition, LocalFadeStaysDarkUntilForceFadeIn) {
    testkit::Headless h;
    auto* f = h.engine().create("Fade")->add<FadeTransition>();
    f->isLocal = true;
    int outs = 0, completes = 0;
    f->onFadeOut([&] { ++outs; });
    f->onFadeComplete([&] { ++completes; });
    h.frames(1);
    EXPECT_FALSE(f->object().activeSelf());
    EXPECT_TRUE(f->BeginFade());
    EXPECT_FALSE(f->BeginFade());
    EXPECT_FLOAT_EQ(f->alpha, 0.01f);
    h.seconds(1.5);
    EXPECT_EQ(f->alpha, 1.0f);
    EXPECT_EQ(outs, 1);
    // For this class isComplete already turns true at full darkness, before the screen has
    // cleared.
    EXPECT_TRUE(f->isComplete);
    // Longer than a whole clearing would take, so a fade that turned round by itself would be
    // noticed.
    h.seconds(3);
    EXPECT_EQ(f->alpha, 1.0f);
    EXPECT_TRUE(f->object().activeSelf());
    EXPECT_FALSE(f->BeginFade());
    EXPECT_EQ(outs, 1);
    f->forceFadeIn();
    h.seconds(1.3);
    EXPECT_EQ(f->alpha, 0.0f);
    EXPECT_FALSE(f->isActive);
    EXPECT_FALSE(f->object().activeSelf());
    EXPECT_EQ(completes, 1);
    EXPECT_TRUE(f->BeginFade());  // hidden again: a new fade may start
    EXPECT_FALSE(f->isComplete);
}

// isLocal is left at its default. The direction stays 1, so the fade goes on darkening.
TEST(FadeTransition, ForceFadeInDoesNothingToAGlobalFade) {
    testkit::Headless h;
    auto* f = h.engine().create("Fade")->add<FadeTransition>();
    h.frames(1);
    f->BeginFade();
    f->forceFadeIn();
    EXPECT_EQ(f->fadeDir, 1);
}

// Start-up hides an idle fade but must not hide one that has begun. The alpha above its initial
// 0.01 shows that it is also advancing.
TEST(FadeTransition, BeginFadeBeforeTheFirstFrameIsKept) {
    testkit::Headless h;
    auto* f = h.engine().create("Fade")->add<FadeTransition>();
    f->isLocal = true;
    EXPECT_TRUE(f->BeginFade());
    h.frames(1);
    EXPECT_TRUE(f->object().activeSelf());
    EXPECT_GT(f->alpha, 0.01f);
}

TEST(FadeLocalTransition, DarkensThenClearsByItself) {
    testkit::Headless h;
    auto* f = h.engine().create("Fade")->add<FadeLocalTransition>();
    int outs = 0, completes = 0;
    f->onFadeOut([&] { ++outs; });
    f->onFadeComplete([&] { ++completes; });
    h.frames(1);
    EXPECT_FALSE(f->object().activeSelf());
    // True before any fade has run, since here it means that nothing is in progress. It is a
    // method in this class and a field in FadeTransition.
    EXPECT_TRUE(f->isComplete());
    EXPECT_TRUE(f->BeginFade());
    EXPECT_FALSE(f->isComplete());
    EXPECT_FLOAT_EQ(f->alpha, 0.1f);
    EXPECT_FALSE(f->BeginFade());
    h.seconds(1.15);  // (1 - 0.1) / 0.8 = 1.125 s to full
    EXPECT_EQ(outs, 1);
    EXPECT_TRUE(f->isFullFade);
    EXPECT_EQ(f->fadeDir, -1);
    EXPECT_FALSE(f->BeginFade());
    // Clearing began at about 1.125 s and takes 1.25 s, so it ends near 2.375 s; this wait reaches
    // 2.45 s.
    h.seconds(1.3);
    EXPECT_EQ(f->alpha, 0.0f);
    EXPECT_EQ(completes, 1);
    EXPECT_TRUE(f->isComplete());
    EXPECT_FALSE(f->object().activeSelf());
    EXPECT_EQ(outs, 1);
}
