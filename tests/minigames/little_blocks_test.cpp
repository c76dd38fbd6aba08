// The little blocks toy, played through its scene with scripted fingers.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/camera.h"
#include "minigames/littleblocks/little_blocks.h"
#include "minigames/littleblocks/little_blocks_scene.h"
#include "support/headless.h"

namespace {

using eng::Vec2;

struct BlocksScene {
    testkit::Headless h{{.width = 960, .height = 540}};
    GameControllerLittleBlocks* game = nullptr;

    BlocksScene() {
        h.engine().setBuildList({{littleblocks::SCENE_NAME, littleblocks::buildLittleBlocksScene}});
        h.engine().loadSceneNow(0);
        game = h.engine().findComponent<GameControllerLittleBlocks>();
        h.seconds(0.5);  // settled on the floor
    }
    Block& block(int i) { return *game->blocks.at(size_t(i)); }
    Vec2 at(int i) { return block(i).object().position().xy(); }
    Vec2 screen(Vec2 w) {
        return h.engine().findComponent<eng::Camera>()->worldToScreen(eng::Vec3{w.x, w.y, 0}).xy();
    }
    void down(int f, Vec2 w) { h.input().touchDown(1000 + f, screen(w), f); }
    void move(int f, Vec2 w) { h.input().touchMove(1000 + f, screen(w)); }
    void up(int f, Vec2 w) { h.input().touchUp(1000 + f, screen(w)); }
    // Moves a finger from `from` to `to` over `frames` frames.
    void drag(int f, Vec2 from, Vec2 to, int frames = 20) {
        for (int k = 1; k <= frames; ++k) {
            move(f, from + (to - from) * (float(k) / float(frames)));
            h.frames(1);
        }
    }
    // Puts `upper` on top of `lower` as a drop would.
    bool stack(int upper, int lower) {
        Block& u = block(upper);
        Block& l = block(lower);
        Vec2 top{l.object().position().x, l.vertexA->position().y};
        u.getAttachedRigidbody()->setPosition(top);
        u.getAttachedRigidbody()->setRotation(0);
        u.object().setPosition({top.x, top.y, 0});
        return u.joinDown(&l.object());
    }
    int clips(const std::string& name) {
        int n = 0;
        for (auto& r : h.trace().recordsOf("clip"))
            if (r.value("clip", "").find(name) != std::string::npos) ++n;
        return n;
    }
};

TEST(LittleBlocks, TheUprightRoutineTurnsToTheNearestWholeTurn) {
    struct Case {
        float r, target;
    } cases[] = {{350, 360}, {178, 0}, {179, 360}, {-200, -360}, {530, 360}, {550, 720}, {0, 0}, {-5, 0}, {3, 0}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(Block::uprightTarget(c.r), c.target) << c.r;
}

TEST(LittleBlocks, ABlockDroppedNearlyUprightStacksAndATiltedOneDoesNot) {
    for (float tilt : {5.0f, 15.0f}) {
        BlocksScene s;
        Block& u = s.block(1);
        Vec2 above = s.at(0) + Vec2{0, 2.2f};
        u.getAttachedRigidbody()->setPosition(above);
        u.getAttachedRigidbody()->setRotation(tilt);
        s.h.seconds(1.5);
        bool stacked = tilt < 10;
        EXPECT_EQ(u.imJoined, stacked) << tilt;
        EXPECT_EQ(s.block(0).whoUp.get() == &u, stacked) << tilt;
        EXPECT_EQ(s.clips("Blocks/clink") > 0, stacked) << tilt;
        if (stacked) {
            EXPECT_NEAR(u.object().position().x, s.at(0).x, 0.02f);
            EXPECT_NEAR(Block::uprightTarget(u.getAttachedRigidbody()->rotation()), 0, 0.01f);
            EXPECT_GT(u.sortingOrder(), s.block(0).sortingOrder());
        }
    }
}

TEST(LittleBlocks, GrabbingTheBaseCarriesTheTowerWithPressedFaces) {
    BlocksScene s;
    ASSERT_TRUE(s.stack(1, 0));
    ASSERT_TRUE(s.stack(2, 1));
    s.h.seconds(0.3);
    Vec2 base = s.at(0);
    s.down(0, base);
    s.h.frames(1);
    for (int i : {0, 1, 2}) EXPECT_TRUE(s.block(i).imActive) << i;
    s.drag(0, base, base + Vec2{2.0f, 1.0f}, 30);
    EXPECT_NEAR(s.at(0).x, base.x + 2.0f, 0.2f);
    EXPECT_NEAR(s.at(2).x, s.at(0).x, 0.1f);
    EXPECT_GT(s.at(2).y, s.at(1).y + 1.0f);
    s.up(0, base + Vec2{2.0f, 1.0f});
    s.h.frames(1);
    for (int i : {0, 1, 2}) EXPECT_FALSE(s.block(i).imActive) << i;
    EXPECT_TRUE(s.block(2).imJoined);
}

TEST(LittleBlocks, GrabbingTheMiddleTakesItAndTheBlockAboveOffTheBase) {
    BlocksScene s;
    ASSERT_TRUE(s.stack(1, 0));
    ASSERT_TRUE(s.stack(2, 1));
    s.h.seconds(0.2);
    Vec2 middle = s.at(1);
    s.down(0, middle);
    s.h.frames(1);
    EXPECT_FALSE(s.block(1).imJoined);
    EXPECT_EQ(s.block(0).whoUp.get(), nullptr);
    EXPECT_TRUE(s.block(1).imActive);
    EXPECT_TRUE(s.block(2).imActive);
    EXPECT_FALSE(s.block(0).imActive);
    s.drag(0, middle, middle + Vec2{0, 1.5f});
    s.drag(0, middle + Vec2{0, 1.5f}, middle + Vec2{3.5f, 1.5f});
    EXPECT_GT(s.at(1).x, s.at(0).x + 2.5f);
    EXPECT_NEAR(s.at(2).x, s.at(1).x, 0.1f);
    s.up(0, middle + Vec2{3.5f, 1.5f});
    s.h.frames(1);
}

TEST(LittleBlocks, AStackedBlockHoldsAgainstASidewaysPullAndTearsAwayUpwards) {
    BlocksScene s;
    ASSERT_TRUE(s.stack(1, 0));
    s.h.seconds(0.2);
    // Grabbing it unplugs it for the grab; dropped back it joins again, and now a drag holds.
    Vec2 top = s.at(1);
    ASSERT_TRUE(s.block(1).imJoined);
    s.block(1).jointPoint = top;
    s.block(1).dragFingerId = 0;
    s.block(1).touchDelta = {0, 0};
    s.block(1).lastTouchPosition = top;
    s.down(5, top + Vec2{0, 3});  // another finger elsewhere keeps the touch dispatcher busy
    s.h.frames(1);
    for (int k = 1; k <= 10; ++k) {
        s.block(1).onTouchPressed(0, top + Vec2{0.1f * float(k), 0});
        s.h.frames(1);
    }
    EXPECT_TRUE(s.block(1).imJoined);
    EXPECT_NEAR(s.at(1).x, top.x, 0.05f);
    for (int k = 1; k <= 10; ++k) {
        s.block(1).onTouchPressed(0, top + Vec2{0, 0.1f * float(k)});
        s.h.frames(1);
    }
    EXPECT_FALSE(s.block(1).imJoined);
    EXPECT_GT(s.at(1).y, top.y + 0.5f);
}

TEST(LittleBlocks, LiftingAFingerThatDragsNothingLeavesTheDraggedBlock) {
    BlocksScene s;
    Vec2 b = s.at(3);
    s.down(0, b);
    s.h.frames(1);
    s.down(1, {0, 3});
    s.h.frames(1);
    s.up(1, {0, 3});
    s.h.frames(1);
    EXPECT_EQ(s.block(3).dragFingerId, 0);
    EXPECT_TRUE(s.block(3).imActive);
    s.drag(0, b, b + Vec2{0, 2});
    EXPECT_GT(s.at(3).y, b.y + 1.5f);
    s.up(0, b + Vec2{0, 2});
    s.h.frames(1);
    EXPECT_EQ(s.block(3).dragFingerId, -1);
}

TEST(LittleBlocks, EyesTurnToANewFingerAtOnce) {
    BlocksScene s;
    EyeFollow* f = s.game->eyeFollow.get();
    s.down(2, {-6, 3});
    s.h.frames(2);
    EXPECT_TRUE(f->isActive);
    EXPECT_NEAR(f->object().position().x, -6, 0.05f);
    EXPECT_EQ(s.block(0).eyes->target.get(), &f->object());
    s.up(2, {-6, 3});
    s.h.frames(2);
    EXPECT_FALSE(f->isActive);
    EXPECT_EQ(s.block(0).eyes->target.get(), s.block(0).defaultEyeFollow.get());
}

TEST(LittleBlocks, ABlockOutOfTheRoomComesBackAndVoicesPlayEveryTenSeconds) {
    BlocksScene s;
    eng::Vec3 home = s.block(4).startPosition;
    s.block(4).getAttachedRigidbody()->setPosition({30, 0});
    s.h.frames(2);
    EXPECT_NEAR(s.block(4).object().position().x, home.x, 0.05f);
    s.h.seconds(10.2);
    int played = 0;
    for (const char* n : {"blocks_", "Sounds/yay", "Sounds/boing", "Sounds/magic"}) played += s.clips(n);
    EXPECT_GE(played, 1);
    EXPECT_EQ(s.h.errors(), "");
}

}  // namespace
