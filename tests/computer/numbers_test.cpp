#include <gtest/gtest.h>

#include <map>

#include "computer/computer_key.h"
#include "computer/game_parts.h"
#include "computer/game_ui.h"
#include "computer/numbers/game_controller_substract.h"
#include "computer/numbers/numbers_scene.h"
#include "computer_fixture.h"
#include "engine/render/particles.h"
#include "engine/render/sprite_renderer.h"
#include "localisation/sounds_lang_manager.h"

using Model::MultilanguageManager;

namespace {

struct NumbersScene {
    testkit::Headless h;
    GameControllerSubstract* game = nullptr;
    GameUI* ui = nullptr;

    explicit NumbersScene(int appLang = MultilanguageManager::ENG, int fps = 30)
        : h(computertest::options("en", fps)) {
        h.engine().prefs().setInt("LENGUAGE", appLang);
        h.engine().setBuildList({{numbers::SCENE_NAME, numbers::buildNumbersScene}});
        h.engine().loadSceneNow(0);
        game = h.engine().findComponent<GameControllerSubstract>();
        ui = h.engine().findComponent<GameUI>();
        h.frames(1);
    }
    int clipsPlayed(const std::string& name) { return computertest::clipsEndingWith(h.trace(), name); }
    // Until the keys are live again (the end of an asking or of a try-again).
    void waitForKeys(double limit = 20) {
        for (double t = 0; t < limit && !game->keyboardIsActive; t += 0.05) h.seconds(0.05);
        ASSERT_TRUE(game->keyboardIsActive);
    }
    // Shown places by picture name.
    std::map<std::string, int> shown() const {
        std::map<std::string, int> out;
        for (auto& p : game->tilesImageGameSubtract)
            if (p->object().activeSelf()) ++out[p->sprite().name];
        return out;
    }
    int count() const { return game->answerGameSubtract[size_t(game->questionIdGameSubtract)]; }
    void answerRight() {
        game->pressNumberGameSubtract(count() - 1);
    }
};

}  // namespace

TEST(GameControllerSubstract, FillsEighteenPlacesWithEveryKindAndAsksTheFirst) {
    for (int lang : {MultilanguageManager::ENG, MultilanguageManager::SPA, MultilanguageManager::POR}) {
        SCOPED_TRACE(lang);
        NumbersScene s(lang);
        ASSERT_TRUE(s.game && s.ui);
        EXPECT_TRUE(s.ui->devices[0]->activeSelf());
        EXPECT_TRUE(s.ui->keyboards[size_t(GameUI::Keyboard::Numbers)]->activeSelf());
        EXPECT_FALSE(s.ui->keyboards[size_t(GameUI::Keyboard::ABC)]->activeSelf());
        ASSERT_EQ(s.game->tilesImageGameSubtract.size(), size_t(numbers::COLUMNS * numbers::ROWS));
        auto shown = s.shown();
        int total = 0;
        for (int k = 0; k < GameControllerSubstract::KINDS; ++k) {
            int n = s.game->answerGameSubtract[size_t(k)];
            EXPECT_GE(n, 1);
            EXPECT_LE(n, 10);  // the last number key
            EXPECT_EQ(shown[s.game->kindPicture(k).name], n) << k;
            total += n;
        }
        EXPECT_EQ(total, 18);
        // The nine kinds are nine different pictures of the app's language.
        EXPECT_EQ(shown.size(), size_t(GameControllerSubstract::KINDS));
        std::string folder = std::string("Pictures/Words/") + (lang == 0 ? "ENG" : lang == 1 ? "SPA" : "POR") + "/";
        EXPECT_EQ(s.game->kindPicture(0).name.rfind(folder, 0), 0u) << s.game->kindPicture(0).name;
        // Asked in slot order, keys asleep until the asking ends.
        EXPECT_EQ(s.game->questionIdGameSubtract, 0);
        EXPECT_FALSE(s.game->keyboardIsActive);
        s.game->pressNumberGameSubtract(s.count() - 1);
        EXPECT_EQ(s.game->questionIdGameSubtract, 0);
        s.waitForKeys();
        EXPECT_EQ(s.clipsPlayed("/inst_how_many"), 1);
        EXPECT_EQ(s.clipsPlayed("/plural_0"), 1);
        EXPECT_EQ(s.clipsPlayed("/inst_do_you_see"), 1);
        EXPECT_EQ(s.h.errors(), "");
    }
}

TEST(GameControllerSubstract, ABoardOfExtraKindZeroAsksTenThenOnesAndClearsToANewScreen) {
    NumbersScene s;
    // Every extra place shows kind 0: ten of it, one of each other kind.
    int placed = 0;
    std::vector<int> kinds;
    for (int k = 0; k < GameControllerSubstract::KINDS; ++k) kinds.push_back(k);
    while (kinds.size() < s.game->tilesImageGameSubtract.size()) kinds.push_back(0);
    for (auto& p : s.game->tilesImageGameSubtract) p->setSprite(s.game->kindPicture(kinds[size_t(placed++)]));
    s.game->answerGameSubtract.fill(1);
    s.game->answerGameSubtract[0] = int(s.game->tilesImageGameSubtract.size()) - 8;
    s.waitForKeys();
    EXPECT_EQ(s.count(), 10);

    for (int k = 0; k < GameControllerSubstract::KINDS; ++k) {
        SCOPED_TRACE(k);
        s.waitForKeys();
        ASSERT_EQ(s.game->questionIdGameSubtract, k);
        EXPECT_EQ(s.count(), k == 0 ? 10 : 1);
        std::string name = s.game->kindPicture(k).name;
        auto before = s.shown();
        s.answerRight();
        auto after = s.shown();
        // Exactly the asked kind goes.
        EXPECT_EQ(after.count(name), 0u);
        for (auto& [n, c] : before)
            if (n != name) {
                EXPECT_EQ(after[n], c);
            }
        EXPECT_FALSE(s.game->keyboardIsActive);
        s.h.seconds(0.1);
        EXPECT_EQ(s.clipsPlayed("/number_" + std::to_string(k == 0 ? 10 : 1)), k == 0 ? 1 : k);
        if (k < 8) {
            for (int i = 0; i < 200 && s.game->questionIdGameSubtract == k; ++i) s.h.seconds(0.05);
        }
    }
    // The ninth answer: praise, confetti and the success sound, then a full new screen.
    for (int i = 0; i < 200 && !s.game->particleCelebration->isPlaying(); ++i) s.h.seconds(0.05);
    EXPECT_TRUE(s.game->particleCelebration->isPlaying());
    EXPECT_TRUE(s.shown().empty());
    s.waitForKeys();
    EXPECT_EQ(s.game->questionIdGameSubtract, 0);
    int total = 0;
    for (auto& [n, c] : s.shown()) total += c;
    EXPECT_EQ(total, 18);
    EXPECT_EQ(s.clipsPlayed("/inst_how_many"), 10);
    EXPECT_EQ(s.clipsPlayed("Sounds/success"), 1);
    EXPECT_EQ(s.h.errors(), "");
}

TEST(GameControllerSubstract, AWrongKeyInTheWaitStillLetsTheQuestionRepeat) {
    NumbersScene s;
    s.waitForKeys();
    EXPECT_EQ(s.clipsPlayed("/inst_how_many"), 1);
    s.h.seconds(1);
    s.game->pressNumberGameSubtract(s.count() % 10);  // a wrong number
    EXPECT_FALSE(s.game->keyboardIsActive);
    s.h.seconds(0.05);
    EXPECT_EQ(s.clipsPlayed("/inst_try_again"), 1);
    // A second key during the try-again does nothing.
    s.game->pressNumberGameSubtract(s.count() % 10);
    s.waitForKeys();
    EXPECT_EQ(s.clipsPlayed("/inst_try_again"), 1);
    // Five seconds after the first asking ended, it is asked again.
    s.h.seconds(4.1);
    EXPECT_EQ(s.clipsPlayed("/inst_how_many"), 2);
}

TEST(GameControllerSubstract, AWrongKeyDuringARepeatedAskingEndsTheRepeats) {
    NumbersScene s;
    s.waitForKeys();
    s.h.seconds(5.1);
    ASSERT_EQ(s.clipsPlayed("/inst_how_many"), 2);
    ASSERT_TRUE(s.game->keyboardIsActive);
    s.game->pressNumberGameSubtract(s.count() % 10);
    s.h.seconds(30);
    EXPECT_EQ(s.clipsPlayed("/inst_how_many"), 2);
    EXPECT_EQ(s.clipsPlayed("/inst_try_again"), 1);
    // The right answer still counts.
    EXPECT_TRUE(s.game->keyboardIsActive);
    s.answerRight();
    for (int i = 0; i < 200 && s.game->questionIdGameSubtract == 0; ++i) s.h.seconds(0.05);
    EXPECT_EQ(s.game->questionIdGameSubtract, 1);
}

TEST(GameControllerSubstract, TheNumberKeysAndThePicturesAnswerTouches) {
    NumbersScene s;
    s.waitForKeys();
    // The key showing the right number, tapped.
    ComputerKey* key = nullptr;
    for (ComputerKey* k : s.h.engine().findComponents<ComputerKey>())
        if (k->object().name == "KeyNumber" + std::to_string(s.count())) key = k;
    ASSERT_NE(key, nullptr);
    s.h.input().touchDown(700, key->screenPoint(), 0);
    s.h.frames(1);
    s.h.input().touchUp(700, key->screenPoint());
    s.h.seconds(0.3);
    EXPECT_EQ(s.clipsPlayed("/number_" + std::to_string(s.game->answerGameSubtract[0])), 1);
    // A picture wiggles with a tap sound.
    eng::SpriteRenderer* place = nullptr;
    for (auto& p : s.game->tilesImageGameSubtract)
        if (p->object().activeSelf()) place = p.get();
    ASSERT_NE(place, nullptr);
    auto* wiggle = place->object().get<computer::TapWiggle>();
    eng::Camera* cam = eng::Camera::main(s.h.engine());
    eng::Vec2 at = cam->worldToScreen(place->object().position()).xy();
    s.h.input().touchDown(701, at, 1);
    s.h.frames(1);
    s.h.input().touchUp(701, at);
    s.h.seconds(0.1);
    EXPECT_EQ(wiggle->taps, 1);
    EXPECT_NE(wiggle->target->localEuler().z, 0.0f);
    EXPECT_EQ(s.clipsPlayed("Sounds/tap"), 1);
    s.h.seconds(1);
    EXPECT_NEAR(wiggle->target->localEuler().z, 0.0f, 0.01f);
}
