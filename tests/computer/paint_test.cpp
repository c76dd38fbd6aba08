// The colouring game, played through its scene with scripted fingers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "computer_fixture.h"
#include "computer/paint/game_controller_paint.h"
#include "computer/paint/paint_scene.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/paint_canvas.h"
#include "engine/render/renderer.h"
#include "shell/game_data.h"
#include "shell/helpers/tools.h"
#include "support/headless.h"

namespace {

using eng::Vec2;

struct PaintScene {
    testkit::Headless h{{.width = 960, .height = 540}};
    GameControllerPaint* game = nullptr;

    PaintScene() {
        h.engine().setBuildList({{paint::SCENE_NAME, paint::buildPaintScene}});
        h.engine().loadSceneNow(0);
        game = h.engine().findComponent<GameControllerPaint>();
        h.seconds(0.2);
    }
    Vec2 screen(Vec2 w) {
        return h.engine().findComponent<eng::Camera>()->worldToScreen(eng::Vec3{w.x, w.y, 0}).xy();
    }
    void down(int f, Vec2 w) { h.input().touchDown(1000 + f, screen(w), f); }
    void move(int f, Vec2 w) { h.input().touchMove(1000 + f, screen(w)); }
    void up(int f, Vec2 w) { h.input().touchUp(1000 + f, screen(w)); }
    // A wavy stroke from `from` to the right, one frame per point.
    void stroke(int f, Vec2 from, int points = 40, bool lift = true) {
        down(f, from);
        h.frames(1);
        for (int i = 1; i <= points; ++i) {
            move(f, from + Vec2{0.08f * float(i), 0.6f * std::sin(float(i) * 0.3f)});
            h.frames(1);
        }
        if (lift) {
            up(f, from + Vec2{0.08f * float(points), 0});
            h.frames(1);
        }
    }
    int paintLines() { return int(h.engine().findAllWithTag("PaintLine").size()); }
    bool painted() {
        for (eng::PaintCanvas* c : game->canvases())
            if (!c->isEmpty()) return true;
        return false;
    }
    int clipsPlayed(const std::string& name) { return computertest::clipsEndingWith(h.trace(), name); }
    void pressCrayon(int i) {
        Vec2 at = game->crayons[size_t(i)]->position().xy();
        down(3, at);
        h.frames(1);
        up(3, at);
        h.frames(1);
    }
    std::vector<uint8_t> frame() {
        h.engine().system<eng::Renderer>().drawFrame(true);
        SDL_Surface* s = h.display().surface();
        std::vector<uint8_t> out(size_t(s->w) * size_t(s->h) * 4);
        for (int y = 0; y < s->h; ++y)
            std::memcpy(out.data() + size_t(y) * size_t(s->w) * 4, static_cast<uint8_t*>(s->pixels) + y * s->pitch,
                        size_t(s->w) * 4);
        return out;
    }
};

constexpr Vec2 kOnPage{-1.5f, 1.0f};

TEST(Paint, ATapLeavesNoPaint) {
    PaintScene s;
    s.down(0, kOnPage);
    s.h.frames(1);
    EXPECT_TRUE(s.game->isActive);
    s.up(0, kOnPage);
    s.h.frames(1);
    EXPECT_FALSE(s.game->isActive);
    EXPECT_EQ(s.paintLines(), 0);
    EXPECT_FALSE(s.painted());
}

TEST(Paint, ADragFromOutsideStartsOnTheFirstRegionItReaches) {
    PaintScene s;
    Vec2 outside{8.5f, 3.0f};  // beside the page, right of it
    s.down(0, outside);
    s.h.frames(1);
    EXPECT_FALSE(s.game->isActive);
    for (int i = 1; i <= 10 && !s.game->isActive; ++i) {
        s.move(0, outside + Vec2{-0.3f * float(i), 0});
        s.h.frames(1);
    }
    ASSERT_TRUE(s.game->isActive);
    EXPECT_LT(s.game->lastLinePosition.x, 7.1f);
    EXPECT_EQ(s.game->actualLine->sortingOrder(), paint::PICTURE_ORDER - 1);
    EXPECT_EQ(s.game->actualLine->sortingLayerName(), "Background");
    s.stroke(0, s.game->lastLinePosition, 10, true);
    EXPECT_TRUE(s.painted());
}

TEST(Paint, CrayonsSayTheirColourWhiteAndTheStartColourSayNothing) {
    PaintScene s;
    EXPECT_EQ(s.game->colorId, 1);
    EXPECT_EQ(s.clipsPlayed("color_green"), 0);  // chosen at start, not spoken
    const char* names[] = {"color_yellow", "color_green", "color_blue", "color_pink", "color_red"};
    for (int i = 0; i < 6; ++i) {
        int taps = s.clipsPlayed("Sounds/tap");
        s.pressCrayon(i);
        EXPECT_EQ(s.game->colorId, i);
        EXPECT_EQ(s.game->paintColor, Helpers::Tools::hexToColor(GameData::PAINT_COLORS[size_t(i)]));
        EXPECT_FLOAT_EQ(s.game->crayons[size_t(i)]->localScale().x, 1.2f);
        EXPECT_FLOAT_EQ(s.game->crayons[size_t((i + 1) % 6)]->localScale().x, 1.0f);
        if (i < 5) EXPECT_EQ(s.clipsPlayed(names[i]), 1) << names[i];
        else EXPECT_EQ(s.clipsPlayed("Sounds/tap"), taps + 1);
        EXPECT_FALSE(s.game->isActive);  // a crayon is no paint
    }
    int voices = 0;
    for (const char* n : names) voices += s.clipsPlayed(n);
    EXPECT_EQ(voices, 5);
}

TEST(Paint, TheTenthPictureIsFollowedByTheFirst) {
    PaintScene s;
    ASSERT_EQ(s.game->paintCanvas.size(), 10u);
    s.game->nextImageID = 8;
    s.game->nextImage();
    EXPECT_EQ(s.game->nextImageID, 9);
    s.stroke(0, kOnPage);
    EXPECT_TRUE(s.painted());
    s.game->nextImage();
    EXPECT_EQ(s.game->nextImageID, 0);
    for (size_t i = 0; i < 10; ++i) EXPECT_EQ(s.game->paintCanvas[i]->activeSelf(), i == 0);
    EXPECT_FALSE(s.painted());
    EXPECT_EQ(s.h.errors(), "");
}

TEST(Paint, ABakedStrokeLooksLikeTheLiveOne) {
    PaintScene s;
    s.h.seconds(1);  // the crayons and the picture at rest
    s.stroke(0, kOnPage, 40, false);
    ASSERT_TRUE(s.game->isActive);
    std::vector<uint8_t> live = s.frame();
    s.up(0, kOnPage + Vec2{3.2f, 0});
    s.h.frames(1);
    EXPECT_EQ(s.paintLines(), 0);
    ASSERT_TRUE(s.painted());
    std::vector<uint8_t> baked = s.frame();
    int differ = 0, paint = 0;
    eng::Color c = s.game->paintColor;
    for (size_t i = 0; i + 3 < live.size(); i += 4) {
        bool isPaint = std::abs(int(live[i]) - int(c.r * 255)) < 4 && std::abs(int(live[i + 1]) - int(c.g * 255)) < 4 &&
                       std::abs(int(live[i + 2]) - int(c.b * 255)) < 4;
        paint += isPaint;
        for (int k = 0; k < 3; ++k)
            if (std::abs(int(live[i + size_t(k)]) - int(baked[i + size_t(k)])) > 3) {
                ++differ;
                break;
            }
    }
    ASSERT_GT(paint, 2000);
    EXPECT_LT(differ, paint / 20);
}

TEST(Paint, NextImageDuringADragEndsTheLine) {
    PaintScene s;
    s.stroke(0, kOnPage, 10, false);
    ASSERT_TRUE(s.game->isActive);
    s.game->nextImage();
    EXPECT_FALSE(s.game->isActive);
    EXPECT_EQ(s.paintLines(), 0);
    // The finger moves on: a fresh line on the new picture, nothing written to the removed one.
    s.move(0, kOnPage + Vec2{1, 0});
    s.h.frames(1);
    s.move(0, kOnPage + Vec2{1.5f, 0});
    s.h.frames(1);
    EXPECT_TRUE(s.game->isActive);
    EXPECT_EQ(s.paintLines(), 1);
    EXPECT_EQ(s.game->actualLine->positionCount(), 2);
    s.up(0, kOnPage);
    s.h.frames(1);
    EXPECT_EQ(s.h.errors(), "");
}

TEST(Paint, ALineBelongsToItsFingerAndACancelledTouchEndsIt) {
    PaintScene s;
    s.down(0, kOnPage);
    s.h.frames(1);
    s.move(0, kOnPage + Vec2{0.5f, 0});
    s.h.frames(1);
    // A second finger neither starts a line nor zig-zags this one.
    s.down(1, kOnPage + Vec2{0, -3});
    s.h.frames(1);
    s.move(1, kOnPage + Vec2{1, -3});
    s.h.frames(1);
    EXPECT_EQ(s.paintLines(), 1);
    EXPECT_EQ(s.game->paintFinger(), 0);
    for (const auto& p : s.game->actualLine->positions()) EXPECT_GT(p.y, 0.5f);
    s.up(1, kOnPage);
    s.h.frames(1);
    EXPECT_TRUE(s.game->isActive);
    // The first finger's touch is cancelled: its line ends (and stays as paint).
    s.move(0, kOnPage + Vec2{1, 0});
    s.h.frames(1);
    s.h.input().touchCancel(1000);
    s.h.frames(2);
    EXPECT_FALSE(s.game->isActive);
    EXPECT_EQ(s.paintLines(), 0);
    EXPECT_TRUE(s.painted());
}

TEST(Paint, MinutesOfScribblingLeaveOnePictureToDraw) {
    PaintScene s;
    for (int k = 0; k < 60; ++k) s.stroke(0, kOnPage + Vec2{0, float(k % 7) * 0.4f - 1.4f}, 20);
    EXPECT_EQ(s.paintLines(), 0);
    EXPECT_EQ(s.game->canvases().size(), 1u);
    s.game->reset();
    EXPECT_FALSE(s.painted());
}

}  // namespace
