// Frames drawn as a window draws them: nothing when nothing changed, only the changed regions
// otherwise, and those exactly as a whole redraw would draw them.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <limits>

#include "app/build_list.h"
#include "engine/audio/source.h"
#include "engine/render/renderer.h"
#include "engine/render/shapes.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/tween.h"
#include "support/headless.h"

namespace {

constexpr int kMenu = 1;

double regionArea(const eng::Renderer& r) {
    double a = 0;
    for (auto& g : r.lastRegions()) a += double(g.w) * double(g.h);
    return a;
}

TEST(IdleDrawing, MenuDrawsOnlyItsMotionAndNothingWhenStill) {
    testkit::Headless h;
    auto& e = h.engine();
    e.setBuildList(app::buildList());
    auto& renderer = e.system<eng::Renderer>();
    renderer.setDrawLikeWindow(true);
    e.loadSceneNow(kMenu);
    h.seconds(12);
    // Its ambient motion (the icons' sway, the arrows' nudge) redraws only regions, not the screen.
    for (int f = 0; f < 60; ++f) {
        int64_t before = renderer.presentedFrames();
        h.frames(1);
        if (renderer.presentedFrames() > before) {
            EXPECT_LT(regionArea(renderer), 0.6 * 1280 * 720) << "frame " << f;
        }
    }
    // With that and the music stopped, nothing changes: nothing is drawn, and the loop would sleep.
    e.system<eng::Tweens>().killAll();
    for (auto* s : e.findComponents<eng::AudioSource>()) s->stop();
    h.frames(2);
    std::string why;
    double due = e.secondsUntilDue(&why);
    int64_t before = renderer.presentedFrames();
    h.seconds(10);
    // Of 600 frames, only those where the house ad in the corner changes.
    EXPECT_LE(renderer.presentedFrames() - before, 4) << "due in " << due << " s: " << why;
    EXPECT_GT(due, e.frameTime()) << why;
}

// With nobody touching, ambient motion is drawn at half the frame rate; a touch brings it back to
// every frame, and nothing changed is ever left undrawn.
TEST(IdleDrawing, AmbientMotionAtHalfRateUntilTouched) {
    testkit::Headless h;
    auto& e = h.engine();
    e.setBuildList(app::buildList());
    auto& renderer = e.system<eng::Renderer>();
    renderer.setDrawLikeWindow(true);
    renderer.setAmbientEvery(2);
    e.loadSceneNow(kMenu);
    h.seconds(12);
    int64_t before = renderer.presentedFrames();
    h.frames(60);
    EXPECT_NEAR(double(renderer.presentedFrames() - before), 30, 1);
    // A finger held on the backdrop: every frame is drawn.
    h.touchDown(0, 0.5f, 0.08f);
    h.frames(2);
    before = renderer.presentedFrames();
    h.frames(30);
    EXPECT_EQ(renderer.presentedFrames() - before, 30);
    h.touchUp(0, 0.5f, 0.08f);
    EXPECT_EQ(h.errors(), "");
}

// Paced as in a window: with nobody touching, the icons' slow sway is drawn once it moved by more
// than a pixel (at the latest every third frame), the loop is asked for half the frame rate, the
// frames drawn still equal whole redraws, and a touch brings back every frame.
TEST(IdleDrawing, PacedAmbientMotionDrawnOnceItMovedAPixel) {
    testkit::Headless h;
    auto& e = h.engine();
    e.setBuildList(app::buildList());
    auto& renderer = e.system<eng::Renderer>();
    renderer.setDrawLikeWindow(true);
    renderer.setPaced(true);
    renderer.setCheckRegions(true);
    e.loadSceneNow(kMenu);
    h.seconds(12);
    int64_t before = renderer.presentedFrames();
    h.frames(60);
    const int64_t drawn = renderer.presentedFrames() - before;
    EXPECT_GE(drawn, 20);
    EXPECT_LT(drawn, 30);
    EXPECT_DOUBLE_EQ(e.framePace(), 2 * e.frameTime());
    EXPECT_EQ(renderer.regionMismatch(), "");
    // A star crossing the screen, some nine pixels a frame: every frame is drawn.
    eng::Object* star = e.create("Star");
    star->add<eng::SpriteRenderer>()->setSprite(eng::Sprite::fromTexture(eng::shapes::star(64)));
    eng::tween::moveX(star, 10, 1.0f);
    h.frames(2);
    before = renderer.presentedFrames();
    h.frames(30);
    EXPECT_EQ(renderer.presentedFrames() - before, 30);
    EXPECT_EQ(renderer.regionMismatch(), "");
    h.touchDown(0, 0.5f, 0.08f);
    h.frames(2);
    before = renderer.presentedFrames();
    h.frames(30);
    EXPECT_EQ(renderer.presentedFrames() - before, 30);
    EXPECT_EQ(e.framePace(), 0);
    h.touchUp(0, 0.5f, 0.08f);
    EXPECT_EQ(h.errors(), "");
}

// How far changed items moved: edge by edge, against the item each replaced in order.
TEST(IdleDrawing, ChangedItemsShift) {
    using Key = eng::Renderer::ItemKey;
    const std::vector<Key> before = {{1, {0, 0, 1280, 720}}, {2, {100, 100, 50, 50}}, {3, {400, 100, 50, 50}}};
    struct Case {
        std::vector<Key> now;
        int shift;
    } cases[] = {
        {{{1, {0, 0, 1280, 720}}, {2, {100, 100, 50, 50}}, {3, {400, 100, 50, 50}}}, 0},   // nothing changed
        {{{1, {0, 0, 1280, 720}}, {7, {101, 100, 50, 50}}, {3, {400, 100, 50, 50}}}, 1},   // a pixel right
        {{{1, {0, 0, 1280, 720}}, {7, {100, 100, 50, 50}}, {8, {400, 97, 50, 53}}}, 3},    // grew up by 3
        {{{1, {0, 0, 1280, 720}}, {7, {100, 100, 50, 50}}}, std::numeric_limits<int>::max()},  // one went
    };
    for (const Case& c : cases) {
        int shift = -1;
        eng::Renderer::changedRegions(before, c.now, 1280, 720, &shift);
        EXPECT_EQ(shift, c.shift);
    }
}

}  // namespace

namespace {

// Under the sanitizers a frame costs some ten times more; they look for memory faults, which the
// start of the same script finds as well.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kFramesPerSize = 40;
constexpr int kFewestRegionFrames = 0;  // scenes that redraw whole at first may show none so soon
#else
constexpr int kFramesPerSize = 150;
constexpr int kFewestRegionFrames = 11;
#endif

class RegionDrawing : public ::testing::TestWithParam<int> {};

// A child's taps, drags and keys over every scene, at three screen sizes: every changed region
// drawn is what a whole redraw gives, pixel for pixel.
TEST_P(RegionDrawing, AgreesWithWholeRedraw) {
    const int scene = GetParam();
    testkit::Headless h;
    auto& e = h.engine();
    e.setBuildList(app::buildList());
    auto& renderer = e.system<eng::Renderer>();
    renderer.setDrawLikeWindow(true);
    e.loadSceneNow(scene);
    renderer.setCheckRegions(true);
    const std::pair<int, int> sizes[] = {{1280, 720}, {1024, 768}, {800, 1280}};
    for (int part = 0; part < 3; ++part) {
        if (part > 0) {
            ASSERT_TRUE(h.display().resizeHeadless(sizes[part].first, sizes[part].second));
        }
        for (int f = 0; f < kFramesPerSize; ++f) {
            int k = f % 30;
            float x = 0.25f + 0.5f * float((f / 30) % 3) / 2.0f, y = 0.3f + 0.4f * float((f / 90) % 2);
            if (k == 0) h.touchDown(0, x, y);
            else if (k > 0 && k < 8) h.touchMove(0, x + 0.02f * float(k), y);
            else if (k == 8) h.touchUp(0, x + 0.16f, y);
            if (f % 40 == 20) h.key(std::string(1, char('a' + f % 26)));
            h.frames(1);
            ASSERT_EQ(renderer.regionMismatch(), "") << e.activeSceneName() << " at " << e.screenWidth() << "x"
                                                     << e.screenHeight();
        }
    }
    EXPECT_GE(renderer.regionFramesChecked(), kFewestRegionFrames);
    h.touchUp(0, 0.5f, 0.5f);
    EXPECT_EQ(h.errors(), "");
}

INSTANTIATE_TEST_SUITE_P(EveryScene, RegionDrawing, ::testing::Range(0, int(app::buildList().size())),
                         [](const ::testing::TestParamInfo<int>& i) { return app::buildList()[size_t(i.param)].name; });

}  // namespace
