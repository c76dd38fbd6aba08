// The letter tracing game, played through its scene with scripted fingers.
#include <gtest/gtest.h>

#include <cmath>

#include "computer_fixture.h"
#include "computer/game_ui.h"
#include "computer/tracing/game_controller_draw_letters.h"
#include "computer/tracing/letter_shapes.h"
#include "computer/tracing/tracing_scene.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "localisation/multilanguage_manager.h"
#include "shell/helpers/tools.h"
#include "support/headless.h"

namespace {

using eng::Vec2;

struct TracingScene {
    testkit::Headless h{{.width = 960, .height = 540}};
    GameControllerDrawLetters* game = nullptr;

    explicit TracingScene(int startLetter = 0) {
        GameControllerDrawLetters::actualIndexLetter = int16_t(startLetter);
        h.engine().setBuildList({{tracing::SCENE_NAME, tracing::buildTracingScene}});
        load();
    }
    void load() {
        h.engine().loadSceneNow(0);
        game = h.engine().findComponent<GameControllerDrawLetters>();
        h.seconds(0.5);  // the letter's bounce and the guide
    }
    eng::Camera& camera() { return *h.engine().findComponent<eng::Camera>(); }
    Vec2 screen(Vec2 w) { return camera().worldToScreen(eng::Vec3{w.x, w.y, 0}).xy(); }
    void down(int finger, Vec2 w) { h.input().touchDown(1000 + finger, screen(w), finger); }
    void move(int finger, Vec2 w) { h.input().touchMove(1000 + finger, screen(w)); }
    void up(int finger, Vec2 w) { h.input().touchUp(1000 + finger, screen(w)); }

    LetterAreaCompleteABC& area() { return *game->actualLetter->actualArea(); }
    std::vector<Vec2> dots() {
        std::vector<Vec2> out;
        for (eng::Object* d : area().guideDots()) out.push_back(d->position().xy());
        return out;
    }
    Vec2 checkpoint(int i) { return area().colliders.at(size_t(i))->object().position().xy(); }
    int lines() { return game->wrapperlines->childCount(); }

    // Down on the start, along the dots at a child's speed (4 units a second), up as soon as the
    // stroke is done or the path ends. False when the stroke was wiped.
    bool traceStroke(int finger = 0, float speed = 4.0f) {
        std::vector<Vec2> path = dots();
        LetterAreaCompleteABC* stroke = &area();
        down(finger, path.front());
        h.frames(1);
        if (!game->isActive) return false;
        Vec2 at = path.front();
        float step = speed / 60.0f;
        for (size_t i = 1; i < path.size(); ++i) {
            while ((path[i] - at).length() > 1e-4f) {
                Vec2 d = path[i] - at;
                at = d.length() <= step ? path[i] : at + d * (step / d.length());
                move(finger, at);
                h.frames(1);
                if (game->isComplete || !game->isActive) break;
            }
            if (game->isComplete || !game->isActive) break;
        }
        bool done = game->isComplete && (&area() != stroke || game->isInCelebration || !game->isActive);
        up(finger, at);
        h.frames(1);
        return done;
    }
    int clipsPlayed(const std::string& name) { return computertest::clipsEndingWith(h.trace(), name); }
    bool paletteShown() { return game->colorPalette->activeInHierarchy(); }
};

class EveryLetter : public ::testing::TestWithParam<int> {};

TEST_P(EveryLetter, FollowingItsGuideDotsFinishesIt) {
    int letter = GetParam();
    TracingScene s(letter);
    ASSERT_EQ(s.game->actualLetter.get(), s.game->letters[size_t(letter)].get());
    size_t strokes = s.game->actualLetter->areas.size();
    for (size_t k = 0; k < strokes; ++k)
        ASSERT_TRUE(s.traceStroke()) << char('A' + letter) << " stroke " << k << " at checkpoint "
                                     << s.area().colliderCounter;
    EXPECT_TRUE(s.game->isInCelebration);
    EXPECT_TRUE(s.game->actualLetter->fullLetter->activeSelf());
    // Named, celebrated, then the next letter (the first after Z).
    s.h.seconds(6);
    EXPECT_EQ(GameControllerDrawLetters::actualIndexLetter, (letter + 1) % 26);
    EXPECT_FALSE(s.game->isInCelebration);
    EXPECT_EQ(s.lines(), 0);
    EXPECT_GE(s.clipsPlayed("letter_" + std::string(1, char('a' + letter))), 2);  // asked and named
    EXPECT_EQ(s.h.errors(), "");
}

INSTANTIATE_TEST_SUITE_P(Tracing, EveryLetter, ::testing::Range(0, 26),
                         [](const auto& info) { return std::string(1, char('A' + info.param)); });

TEST(Tracing, TheStrokeTableMakesWorkingCheckpoints) {
    // Neighbouring checkpoints overlap, the start lies in checkpoint 0 alone, and no later
    // checkpoint of the stroke comes back over the start.
    const float r = tracing::CHECKPOINT_RADIUS;
    for (const tracing::LetterShape& l : tracing::letterShapes())
        for (const tracing::StrokeShape& st : l.strokes) {
            auto pts = tracing::evenPoints(tracing::strokePath(st), tracing::CHECKPOINT_SPACING);
            ASSERT_GE(pts.size(), 2u) << l.letter;
            for (size_t i = 1; i < pts.size(); ++i) {
                float gap = (pts[i] - pts[i - 1]).length();
                EXPECT_LT(gap, 2 * r - 0.1f) << l.letter;
                EXPECT_GT(gap, r + 0.02f) << l.letter;
            }
            for (size_t i = 1; i < pts.size(); ++i)
                EXPECT_GT((pts[i] - pts[0]).length(), r + 0.02f) << l.letter << " " << i;
        }
    EXPECT_EQ(tracing::letterShapes().size(), 26u);
}

TEST(Tracing, SlidingOntoTheStartStartsAStroke) {
    TracingScene s;
    Vec2 start = s.dots().front();
    s.down(0, start + Vec2{-2.5f, 0});
    s.h.frames(1);
    EXPECT_FALSE(s.game->isActive);
    for (int i = 1; i <= 10; ++i) {
        s.move(0, start + Vec2{-2.5f + 0.25f * float(i), 0});
        s.h.frames(1);
    }
    EXPECT_TRUE(s.game->isActive);
    EXPECT_FALSE(s.paletteShown());
    EXPECT_EQ(s.lines(), 1);
}

TEST(Tracing, AStrayTouchIsInformationAndWigglesTheBrush) {
    TracingScene s;
    int taps = s.clipsPlayed("Sounds/tap");
    s.down(0, s.dots().front() + Vec2{1.5f, -2.0f});
    s.h.frames(2);
    EXPECT_FALSE(s.game->isActive);
    EXPECT_EQ(s.clipsPlayed("Sounds/tap"), taps + 1);
    EXPECT_EQ(s.h.errors(), "");
}

// How a stroke goes wrong, and the palette's way back (only on the first stroke).
enum class Fault { JumpOverCheckpoint, BackOverTheLine, EarlyLift, CancelledTouch };

class Wipes : public ::testing::TestWithParam<std::tuple<Fault, int>> {};

TEST_P(Wipes, WipeTheStroke) {
    auto [fault, strokeIndex] = GetParam();
    TracingScene s;
    for (int k = 0; k < strokeIndex; ++k) ASSERT_TRUE(s.traceStroke());
    s.h.seconds(0.5);
    int linesBefore = s.lines();
    int wrong = s.clipsPlayed("Sounds/wrong-stroke");
    Vec2 c0 = s.checkpoint(0), c1 = s.checkpoint(1), c3 = s.checkpoint(3);
    s.down(0, c0);
    s.h.frames(1);
    ASSERT_TRUE(s.game->isActive);
    // Along to checkpoint 1 in small steps.
    for (int i = 1; i <= 12; ++i) {
        s.move(0, c0 + (c1 - c0) * (float(i) / 12.0f));
        s.h.frames(1);
    }
    ASSERT_TRUE(s.game->isActive);
    switch (fault) {
        case Fault::JumpOverCheckpoint: s.move(0, c3); break;
        case Fault::BackOverTheLine: s.move(0, c0 + (c1 - c0) * 0.3f); break;
        case Fault::EarlyLift: s.up(0, c1); break;
        case Fault::CancelledTouch: s.h.input().touchCancel(1000); break;
    }
    s.h.frames(2);
    EXPECT_FALSE(s.game->isActive);
    EXPECT_EQ(s.lines(), linesBefore);  // the stroke's line has gone, finished strokes stay
    EXPECT_EQ(s.area().colliderCounter, 0);
    EXPECT_EQ(s.clipsPlayed("Sounds/wrong-stroke"), wrong + 1);
    EXPECT_EQ(s.paletteShown(), strokeIndex == 0);
    EXPECT_EQ(s.game->strokeFinger(), -1);
    // The stroke can be drawn again.
    if (fault == Fault::JumpOverCheckpoint || fault == Fault::BackOverTheLine) {
        s.up(0, c1);
        s.h.frames(1);
    }
    EXPECT_TRUE(s.traceStroke());
}

INSTANTIATE_TEST_SUITE_P(Tracing, Wipes,
                         ::testing::Combine(::testing::Values(Fault::JumpOverCheckpoint, Fault::BackOverTheLine,
                                                              Fault::EarlyLift, Fault::CancelledTouch),
                                            ::testing::Values(0, 1)));

TEST(Tracing, ASecondFingerNeitherDrawsNorLeavesAnOldLine) {
    TracingScene s;
    Vec2 c0 = s.checkpoint(0), c1 = s.checkpoint(1);
    s.down(0, c0);
    s.h.frames(1);
    ASSERT_TRUE(s.game->isActive);
    // A second finger lands on the start and moves about: ignored.
    s.down(1, c0);
    s.h.frames(1);
    s.move(1, c0 + Vec2{3, 3});
    s.h.frames(1);
    EXPECT_TRUE(s.game->isActive);
    EXPECT_EQ(s.game->strokeFinger(), 0);
    EXPECT_EQ(s.lines(), 1);
    s.up(1, c0);
    s.h.frames(1);
    EXPECT_TRUE(s.game->isActive);
    // The first finger goes on drawing alone, then lifts early: one wipe, no line left.
    s.move(0, c0 + (c1 - c0) * 0.4f);
    s.h.frames(1);
    s.up(0, c1);
    s.h.frames(1);
    EXPECT_FALSE(s.game->isActive);
    EXPECT_EQ(s.lines(), 0);
}

TEST(Tracing, AStillFingerKeepsItsStroke) {
    TracingScene s;
    s.down(0, s.checkpoint(0));
    s.h.seconds(1);
    EXPECT_TRUE(s.game->isActive);
}

TEST(Tracing, ZLeadsToAAndPlayAgainOnAShowsA) {
    TracingScene s(25);
    s.game->loadNextLetter(25);
    EXPECT_EQ(GameControllerDrawLetters::actualIndexLetter, 0);
    s.game->playAgainLetter();
    EXPECT_EQ(GameControllerDrawLetters::actualIndexLetter, 0);
    EXPECT_EQ(s.game->actualLetter.get(), s.game->letters[0].get());
    EXPECT_TRUE(s.game->actualLetter->object().activeSelf());
    EXPECT_FALSE(s.game->letters[25]->object().activeSelf());
}

TEST(Tracing, LeavingOnFAndComingBackShowsF) {
    TracingScene s(0);
    s.game->loadNextLetter(4);
    s.h.engine().setBuildList({{"Other", [](eng::Engine& e) { e.create("nothing"); }},
                               {tracing::SCENE_NAME, tracing::buildTracingScene}});
    s.h.engine().loadSceneNow(0);
    s.h.frames(2);
    s.h.engine().loadSceneNow(1);
    s.game = s.h.engine().findComponent<GameControllerDrawLetters>();
    s.h.frames(2);
    EXPECT_EQ(s.game->actualLetter.get(), s.game->letters[5].get());
}

TEST(Tracing, AColourPickedFirstColoursNewLinesAndTheFilledLetterNotDrawnOnes) {
    TracingScene s(8);  // I: three strokes
    ASSERT_TRUE(s.traceStroke());
    eng::LineRenderer* first = s.game->wrapperlines->child(0)->get<eng::LineRenderer>();
    eng::Color yellow = first->startColor();
    EXPECT_EQ(yellow, Helpers::Tools::hexToColor("FFCF08FF"));
    // After the first stroke the palette is gone; the game can still be told a colour.
    EXPECT_FALSE(s.paletteShown());
    s.game->changeColor(3);
    ASSERT_TRUE(s.traceStroke());
    eng::Color pink = Helpers::Tools::hexToColor("FF608AFF");
    EXPECT_EQ(first->startColor(), yellow);
    EXPECT_EQ(s.game->wrapperlines->child(1)->get<eng::LineRenderer>()->startColor(), pink);
    ASSERT_TRUE(s.traceStroke());
    // The drawn lines go when the letter is finished; the filled letter stands in the chosen colour.
    EXPECT_EQ(s.lines(), 0);
    EXPECT_TRUE(s.game->actualLetter->fullLetter->activeSelf());
    for (auto* l : s.game->actualLetter->fullLetter->getAllInChildren<eng::LineRenderer>(true))
        EXPECT_EQ(l->startColor(), pink);
}

TEST(Tracing, ThePaletteButtonsPickAndSayEachColourAndPinkIsPink) {
    TracingScene s;
    ASSERT_TRUE(s.paletteShown());
    const char* names[] = {"color_yellow", "color_green", "color_blue", "color_pink", "color_red", "color_purple"};
    for (int i = 0; i < GameControllerDrawLetters::COLOR_COUNT; ++i) {
        eng::Object* button = s.game->colorPalette->child(i);
        s.down(0, button->position().xy());
        s.h.frames(1);
        s.up(0, button->position().xy());
        s.h.frames(1);
        EXPECT_EQ(s.game->paintColor, s.game->colors[size_t(i)]);
        EXPECT_EQ(s.clipsPlayed(names[i]), 1) << names[i];
        EXPECT_FALSE(s.game->isActive);
    }
    EXPECT_NE(s.game->colors[3], s.game->colors[2]);
    EXPECT_EQ(s.game->colors[3], Helpers::Tools::hexToColor("FF608A"));
    EXPECT_EQ(s.clipsPlayed("Sounds/tap"), 0);  // a button is no stray touch
}

TEST(Tracing, AGuideWhoseStrokeIsOverGivesTheHandNothing) {
    TracingScene s;
    FollowPoints* hand = s.game->followHand.get();
    s.game->loadNextLetter(-1);  // starts a guide for A's first stroke
    hand->points.clear();
    s.game->actualLetter->isComplete();  // that stroke is no longer in progress
    s.h.seconds(1.5);
    EXPECT_TRUE(hand->points.empty());
}

TEST(Tracing, AGuideHandWithOnePointStays) {
    testkit::Headless h;
    eng::Object* point = h.engine().create("point");
    point->setPosition({3, 1, 0});
    eng::Object* o = h.engine().create("hand");
    o->setPosition({-2, 0, -1});
    auto* f = o->add<FollowPoints>();
    f->setPoints({point});
    h.seconds(1);
    EXPECT_EQ(o->position(), (eng::Vec3{-2, 0, -1}));
    // With two points it travels there, keeping its depth, and comes round again.
    eng::Object* second = h.engine().create("second");
    second->setPosition({5, 1, 0});
    int rounds = 0;
    f->setOnCompleteCallback([&] { ++rounds; });
    f->setPoints({point, second});
    f->Play();  // it stopped on its first frame with a single point
    EXPECT_EQ(o->position(), (eng::Vec3{3, 1, -1}));
    h.seconds(1);
    EXPECT_GE(rounds, 1);
    EXPECT_FLOAT_EQ(o->position().z, -1);
}

}  // namespace
