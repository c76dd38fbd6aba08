#include <gtest/gtest.h>

#include <algorithm>

#include "computer/balloons/balloon.h"
#include "computer/balloons/balloons_scene.h"
#include "computer/balloons/game_controller_balloons.h"
#include "computer_fixture.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text.h"
#include "localisation/sounds_lang_manager.h"
#include "shell/helpers/tools.h"

using Model::MultilanguageManager;

namespace {

struct BalloonsScene {
    testkit::Headless h;
    GameControllerBalloons* game = nullptr;

    explicit BalloonsScene(int appLang = MultilanguageManager::ENG, int fps = 30) : h(computertest::options("en", fps)) {
        h.engine().prefs().setInt("LENGUAGE", appLang);
        h.engine().setBuildList({{balloons::SCENE_NAME, balloons::buildBalloonsScene}});
        h.engine().loadSceneNow(0);
        game = h.engine().findComponent<GameControllerBalloons>();
        h.frames(1);
    }
    std::vector<std::string> clips() {
        std::vector<std::string> out;
        for (auto& r : h.trace().recordsOf("clip")) out.push_back(r.value("clip", ""));
        return out;
    }
    int clipsPlayed(const std::string& name) {
        int n = 0;
        for (auto& path : clips())
            if (path.size() >= name.size() && path.compare(path.size() - name.size(), name.size(), name) == 0) ++n;
        return n;
    }
    // A new balloon of colour c, made as the game makes them.
    Balloon* balloonOf(int c) {
        game->generateBallons();
        Balloon* b = game->ballon.get();
        b->changeColor(game->colors[size_t(c)], int16_t(c));
        return b;
    }
    double clipLength(const SoundsLangManager::Clip& c) { return c ? c->length() : 0; }
    void waitUntil(const std::function<bool()>& done, double limit = 30) {
        for (double t = 0; t < limit && !done(); t += 0.05) h.seconds(0.05);
    }
    std::string score() { return game->balloonsScoreGameBalloons->text(); }
};

bool sameColor(eng::Color a, eng::Color b) {
    return std::abs(a.r - b.r) < 0.01f && std::abs(a.g - b.g) < 0.01f && std::abs(a.b - b.b) < 0.01f;
}

}  // namespace

TEST(GameControllerBalloons, ARightBalloonBeforeTheColourIsNamedDoesNotCountInEachWordOrder) {
    struct Case {
        int lang;
        const char* folder;
        std::vector<std::string> order;  // the question's clips after "burst" and the number
    } cases[] = {
        {MultilanguageManager::ENG, "ENG", {"color", "inst_balloons"}},
        {MultilanguageManager::SPA, "SPA", {"inst_balloons", "color"}},
        {MultilanguageManager::POR, "POR", {"inst_balloons", "color"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        BalloonsScene s(c.lang);
        int asked = s.game->targetColorBalloons;
        EXPECT_EQ(s.score(), "0/" + std::to_string(s.game->targetQuantityBalloons));
        EXPECT_TRUE(sameColor(s.game->balloonsScoreGameBalloons->color(), eng::Color::white()));
        auto q = s.game->questionClips(c.lang);
        ASSERT_EQ(q.size(), 4u);
        double beforeColour = 0;
        for (size_t i = 0; i < q.size(); ++i) {
            if (q[i]->path().find("/color_") != std::string::npos) {
                EXPECT_EQ(c.order[i - 2], "color");
                break;
            }
            beforeColour += s.clipLength(q[i]);
        }
        // Just before the colour: a right balloon does not count.
        s.h.seconds(beforeColour - 0.1);
        s.balloonOf(asked)->burst();
        s.h.frames(1);
        EXPECT_EQ(s.game->counterQuantityBalloons, 0);
        EXPECT_FALSE(s.game->isQuestionActive);
        // From the colour on, it does, and the counter wears the colour.
        s.h.seconds(0.2);
        EXPECT_TRUE(s.game->isQuestionActive);
        EXPECT_TRUE(sameColor(s.game->balloonsScoreGameBalloons->color(),
                              Helpers::Tools::hexToColor(GameControllerBalloons::textColors[size_t(asked)])));
        s.balloonOf(asked)->burst();
        s.h.frames(1);
        EXPECT_EQ(s.game->counterQuantityBalloons, 1);
        EXPECT_EQ(s.score(), "1/" + std::to_string(s.game->targetQuantityBalloons));
        // The clips as spoken, in the language's order, by a question left to finish.
        BalloonsScene whole(c.lang);
        whole.h.seconds(8);
        std::vector<std::string> said = whole.clips();
        auto first = std::find_if(said.begin(), said.end(), [](auto& p) { return p.find("/inst_burst") != std::string::npos; });
        ASSERT_GE(said.end() - first, 4);
        EXPECT_NE(first[1].find("/number_"), std::string::npos);
        EXPECT_NE(first[c.lang == 0 ? 2 : 3].find("/color_"), std::string::npos);
        EXPECT_NE(first[c.lang == 0 ? 3 : 2].find("/inst_balloons"), std::string::npos);
        EXPECT_NE(first[0].find(std::string("/") + c.folder + "/"), std::string::npos);
        EXPECT_EQ(s.h.errors(), "");
        EXPECT_EQ(whole.h.errors(), "");
    }
}

TEST(GameControllerBalloons, TheNumberReachedIsPraisedAndANewColourAsked) {
    BalloonsScene s;
    s.waitUntil([&] { return s.game->isQuestionActive; });
    int asked = s.game->targetColorBalloons, n = s.game->targetQuantityBalloons;
    for (int i = 0; i < n; ++i) {
        s.balloonOf(asked)->burst();
        s.h.seconds(0.1);
    }
    EXPECT_FALSE(s.game->isQuestionActive);
    EXPECT_EQ(s.score(), std::to_string(n) + "/" + std::to_string(n));
    s.waitUntil([&] { return s.clipsPlayed("Sounds/success") == 1; });
    EXPECT_EQ(s.clipsPlayed("Sounds/success"), 1);
    s.waitUntil([&] { return s.game->counterQuantityBalloons == 0; });
    EXPECT_NE(s.game->targetColorBalloons, asked);
    EXPECT_EQ(s.clipsPlayed("/inst_burst"), 2);
    // The balloons in the air stay.
    EXPECT_GT(s.game->liveBalloons(), 0);
}

TEST(GameControllerBalloons, NeverTheSameColourTwiceInARow) {
    BalloonsScene s;
    int last = s.game->targetColorBalloons;
    for (int i = 0; i < 60; ++i) {
        s.game->newGameBallons();
        EXPECT_NE(s.game->targetColorBalloons, last);
        EXPECT_GE(s.game->targetQuantityBalloons, 2);
        EXPECT_LE(s.game->targetQuantityBalloons, 5);
        last = s.game->targetColorBalloons;
    }
}

TEST(GameControllerBalloons, AWrongBalloonClearsTheSkyAtOnce) {
    BalloonsScene s;
    s.h.seconds(6);
    s.waitUntil([&] { return s.game->isQuestionActive; });
    int asked = s.game->targetColorBalloons;
    for (int i = 0; i < 4; ++i) s.balloonOf((asked + 1 + i) % 5);
    ASSERT_GT(s.game->liveBalloons(), 4);
    s.balloonOf((asked + 2) % 5)->burst();
    EXPECT_EQ(s.game->liveBalloons(), 0);
    EXPECT_FALSE(s.game->isPlay);
    s.h.frames(1);
    EXPECT_EQ(s.clipsPlayed("/inst_wrong_color"), 1);
    EXPECT_TRUE(sameColor(s.game->balloonsScoreGameBalloons->color(), eng::Color::white()));
    // No balloon until the message has ended; then a new question, balloons on again.
    s.h.seconds(2);
    EXPECT_EQ(s.game->liveBalloons(), 0);
    s.waitUntil([&] { return s.game->isPlay; });
    EXPECT_EQ(s.clipsPlayed("/inst_burst"), 2);
    EXPECT_EQ(s.h.errors(), "");
}

TEST(GameControllerBalloons, AboutHalfHaveTheAskedColourTheOthersRunInOrder) {
    BalloonsScene s;
    int asked = s.game->targetColorBalloons;
    int previous = s.game->colorIndex, matching = 0, total = 600;
    for (int i = 0; i < total; ++i) {
        s.game->generateBallons();
        int c = s.game->ballon->getColor();
        EXPECT_TRUE(sameColor(s.game->ballon->picture->color(), s.game->colors[size_t(c)]));
        if (c == asked) {
            ++matching;
        } else {
            EXPECT_EQ(c, (previous + 1) % 5);
        }
        previous = c;
    }
    EXPECT_GT(matching, total * 0.5 * 0.85);
    EXPECT_LT(matching, total * 0.5 * 1.15 + total * 0.2 * 0.5);  // the run in order meets the asked colour too
    // Made below the view, removed above it: a balloon is never seen appearing or vanishing.
    eng::Rect view = eng::Camera::main(s.h.engine())->visibleWorldRect();
    Balloon* b = s.game->ballon.get();
    EXPECT_LT(b->object().position().y + 1.5f, view.y);
    EXPECT_GT(b->limitY - 1.5f, view.yMax());
    EXPECT_GE(b->object().position().x, view.x + 1 - 0.01f);
    EXPECT_LE(b->object().position().x, view.xMax() - 1 + 0.01f);
}

TEST(GameControllerBalloons, ALongRunKeepsTheSceneBounded) {
    BalloonsScene s(MultilanguageManager::ENG, 20);
    s.h.seconds(30);
    int objects = s.h.engine().liveObjectCount();
    int most = 0;
    for (int i = 0; i < 90; ++i) {
        s.h.seconds(1);
        most = std::max(most, s.game->liveBalloons());
        // A child pops whatever flies by now and then.
        if (i % 7 == 0 && s.game->ballon) s.game->ballon->burst();
    }
    EXPECT_GT(most, 3);
    EXPECT_LT(most, 30);
    EXPECT_LT(s.h.engine().liveObjectCount(), objects + 30);
    EXPECT_EQ(s.h.errors(), "");
}
