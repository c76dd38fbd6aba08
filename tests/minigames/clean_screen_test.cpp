// Clean the screen, played through its scene with a scripted finger.
#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "minigames/cleanscreen/clean_screen_scene.h"
#include "minigames/cleanscreen/game_controller_clean_screen.h"
#include "support/headless.h"

namespace {

using eng::Vec2;

struct CleanScene {
    testkit::Headless h{{.width = 960, .height = 540}};
    GameControllerCleanScreen* game = nullptr;

    explicit CleanScene(bool run = true) {
        h.engine().setBuildList({{cleanscreen::SCENE_NAME, cleanscreen::buildCleanScreenScene}});
        h.engine().loadSceneNow(0);
        game = h.engine().findComponent<GameControllerCleanScreen>();
        if (run) h.frames(2);
    }
    Vec2 screen(Vec2 w) {
        return h.engine().findComponent<eng::Camera>()->worldToScreen(eng::Vec3{w.x, w.y, 0}).xy();
    }
    void down(Vec2 w) { h.input().touchDown(1000, screen(w), 0); }
    void move(Vec2 w) { h.input().touchMove(1000, screen(w)); }
    void up(Vec2 w) { h.input().touchUp(1000, screen(w)); }
    void clearCells(int n) {
        int k = 0;
        for (eng::Object* c : game->colliders->children())
            if (k++ < n) c->setActive(false);
    }
    eng::SpriteRenderer* dust() { return game->currentPicture()->child(1)->get<eng::SpriteRenderer>(); }
    void swipe(Vec2 from, Vec2 to, int frames) {
        down(from);
        h.frames(1);
        for (int k = 1; k <= frames; ++k) {
            move(from + (to - from) * (float(k) / float(frames)));
            h.frames(1);
        }
        up(to);
        h.frames(3);
    }
};

TEST(CleanScreen, TheFirstPictureIsInPlaceWithoutSlideOrCover) {
    CleanScene s;
    eng::Object* pic = s.game->currentPicture();
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(s.game->backgroundParent->childCount(), 1);
    EXPECT_EQ(pic->localPosition(), (eng::Vec3{0, 0, 1}));
    EXPECT_FALSE(pic->child(3)->activeSelf());
    EXPECT_EQ(s.game->counter, 0);
    EXPECT_TRUE(s.game->touchHandler->active);
    EXPECT_EQ(s.game->colliders->childCount(), 100);
}

TEST(CleanScreen, LiftingWith82CellsDoesNothingAnd83Celebrates) {
    for (int cleared : {82, 83}) {
        CleanScene s;
        s.clearCells(cleared);
        s.down({0, 0});
        s.h.frames(1);
        s.up({0, 0});
        s.h.frames(1);
        EXPECT_EQ(s.game->isOnAnimation, cleared == 83) << cleared;
    }
}

TEST(CleanScreen, TheHundredthCellCelebratesWhileRubbingAndTouchesWaitTillTheNextPicture) {
    CleanScene s;
    s.clearCells(99);
    eng::Object* last = s.game->colliders->child(99);
    Vec2 at = last->position().xy();
    s.down(at + Vec2{0, -0.3f});
    s.h.frames(1);
    s.move(at);
    s.h.frames(1);
    EXPECT_TRUE(s.game->isOnAnimation);
    EXPECT_FALSE(s.game->touchHandler->active);
    // The whole picture is wiped.
    s.h.frames(2);
    EXPECT_GE(s.dust()->maskedFraction(), 0.99f);
    s.up(at);
    // Rubbing now changes nothing; after the celebration and the slide the next picture is dusty.
    eng::Object* first = s.game->currentPicture();
    s.h.seconds(4.2);
    EXPECT_FALSE(s.game->isOnAnimation);
    EXPECT_EQ(s.game->ratioOfUncovered(), 0);
    s.h.seconds(1.1);
    EXPECT_NE(s.game->currentPicture(), first);
    EXPECT_FALSE(s.game->touchHandler->active);  // the blind still rolls up
    s.h.seconds(2.6);
    EXPECT_TRUE(s.game->touchHandler->active);
    EXPECT_LT(s.dust()->maskedFraction(), 0.01f);
    EXPECT_EQ(s.h.errors(), "");
}

TEST(CleanScreen, TheSixthOfSevenPicturesStartsANewShuffle) {
    CleanScene s(false);
    s.game->backgrounds.push_back(s.game->backgrounds[0]);
    s.game->backgrounds.push_back(s.game->backgrounds[1]);
    s.h.frames(1);  // Init: the first picture of a shuffle of seven
    std::vector<int> firstCycle = s.game->randomOrder;
    ASSERT_EQ(firstCycle.size(), 7u);
    for (int k = 1; k < 5; ++k) s.game->getBackground();
    EXPECT_EQ(s.game->counter, 4);
    s.game->getBackground();
    EXPECT_EQ(s.game->counter, 0);
    ASSERT_EQ(s.game->randomOrder.size(), 7u);
    // The picture just made is the new shuffle's first.
    eng::Object* newest = s.game->backgroundParent->child(s.game->backgroundParent->childCount() - 1);
    EXPECT_EQ(newest->name.substr(0, 9), s.game->backgrounds[size_t(s.game->randomOrder[0])]->name.substr(0, 9));
}

TEST(CleanScreen, AFastSwipeLeavesNoGap) {
    float slow = 0, fast = 0;
    for (int frames : {60, 1}) {
        CleanScene s;
        s.swipe({-6, 0.3f}, {6, 0.3f}, frames);
        (frames == 1 ? fast : slow) = s.dust()->maskedFraction();
        EXPECT_GE(s.game->ratioOfUncovered(), 7) << frames;
    }
    EXPECT_GT(slow, 0.05f);
    EXPECT_NEAR(fast, slow, slow * 0.1f);
}

}  // namespace
