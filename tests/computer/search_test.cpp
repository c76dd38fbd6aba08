#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "computer/search/game_controller_search.h"
#include "computer/search/search_scene.h"
#include "computer/tap_target.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/graphic.h"
#include "keyboard_games_fixture.h"
#include "shell/game_data.h"

using Model::MultilanguageManager;
using gamestest::instructionLength;

namespace {

constexpr int N = search::COLUMNS * search::ROWS;

struct SearchScene : gamestest::GameScene<GameControllerSearch> {
    explicit SearchScene(int lang = MultilanguageManager::ENG, uint32_t seed = 1)
        : GameScene(search::SCENE_NAME, search::buildSearchScene, lang, "en", 60, seed) {}
    void untilTapsAllowed() { ASSERT_TRUE(runUntil([&] { return !game->blockTouchGameSearch; }, 10, 1.0 / 60)); }
    eng::Object* place(int i) const { return &game->tilesImageGameSearch[size_t(i)]->object(); }
    int wrongPlace() const {
        for (int i = 0; i < N; ++i)
            if (i != game->answerTileIdGameSearch && place(i)->activeSelf()) return i;
        return -1;
    }
    void tapPlace(int i) {
        eng::Vec3 p = eng::Camera::main(h.engine())->worldToScreen(place(i)->position());
        h.input().touchDown(902, {p.x, p.y}, 0);
        h.frames(1);
        h.input().touchUp(902, {p.x, p.y});
        h.frames(1);
    }
    // Finds the asked picture as soon as it may be tapped.
    void find() {
        untilTapsAllowed();
        game->pressImageGameSearch(game->answerTileIdGameSearch);
    }
    bool panel() const { return game->gameOverModalGameSearch->activeSelf(); }
    std::string panelScore() const { return game->textScorePointsGameSearch->text(); }
    std::string panelRecord() const { return game->textRecordPointsGameSearch->text(); }
};

}  // namespace

TEST(GameControllerSearch, StartsOnTheTabletWithTheAskedPictureAmongOthers) {
    SearchScene s;
    ASSERT_TRUE(s.game && s.ui);
    EXPECT_TRUE(s.ui->devices[1]->activeSelf());
    for (auto& k : s.ui->keyboards) EXPECT_FALSE(k->activeSelf());
    EXPECT_FALSE(s.panel());
    EXPECT_EQ(s.game->scoreGameSearch, 0);
    EXPECT_EQ(s.game->textScoreGameSearch->text(), "Score: 0");
    EXPECT_EQ(s.game->textCountdownGameSearch->text(), "29");
    int t = s.game->objectIdSearchGameSearch;
    EXPECT_EQ(s.game->tilesImageGameSearch[size_t(s.game->answerTileIdGameSearch)]->sprite().name,
              std::string("Pictures/Words/ENG/") + char('A' + t));
    // Taps wait for the question: "find the", then the word.
    EXPECT_TRUE(s.game->blockTouchGameSearch);
    s.untilTapsAllowed();
    std::vector<std::string> clips = s.clips("GameControllerSearch");
    ASSERT_EQ(clips.size(), 2u);
    EXPECT_EQ(clips[0], "Game/MultilangSounds/ENG/inst_find_the");
    EXPECT_EQ(clips[1], std::string("Game/MultilangSounds/ENG/word_") + char('a' + t));
    EXPECT_EQ(s.h.errors(), "");
}

TEST(GameControllerSearch, NoFindEndsAt29SecondsWithScoreZeroAndTheBestKept) {
    SearchScene s;
    // A first game with two finds makes the best 2.
    s.find();
    s.find();
    ASSERT_TRUE(s.runUntil([&] { return s.game->isGameOverGameSearch; }, 40));
    EXPECT_EQ(s.panelRecord(), "Best: 2");
    s.game->initGameSearch();
    EXPECT_FALSE(s.panel());
    s.h.seconds(28.9);
    EXPECT_FALSE(s.game->isGameOverGameSearch);
    EXPECT_EQ(s.game->textCountdownGameSearch->text(), "1");
    s.h.seconds(0.15);
    EXPECT_TRUE(s.game->isGameOverGameSearch);
    EXPECT_TRUE(s.panel());
    EXPECT_TRUE(s.game->blockTouchGameSearch);
    EXPECT_EQ(s.panelScore(), "Score: 0");
    EXPECT_EQ(s.panelRecord(), "Best: 2");
    EXPECT_FLOAT_EQ(s.h.engine().prefs().getFloat("GAME_SPACE_SEARCH", -1), 2);
    // Nothing more is asked.
    int asked = s.clipsPlayed("inst_find_the");
    s.h.seconds(10);
    EXPECT_EQ(s.clipsPlayed("inst_find_the"), asked);
    EXPECT_EQ(s.h.errors(), "");
}

TEST(GameControllerSearch, FindsAddTwoSecondsButNeverLiftTheCountdownAbove30) {
    SearchScene s;
    s.find();
    EXPECT_EQ(s.game->scoreGameSearch, 1);
    EXPECT_EQ(s.game->textScoreGameSearch->text(), "Score: 1");
    EXPECT_FLOAT_EQ(s.game->countdownGameSearch, GameControllerSearch::MAX_TIME);
    EXPECT_TRUE(s.game->blockTouchGameSearch);
    s.find();
    EXPECT_LE(s.game->countdownGameSearch, GameControllerSearch::MAX_TIME);
    // Later, with time gone, a find adds its two seconds.
    s.h.seconds(8);
    s.find();
    float before = s.game->countdownGameSearch;
    s.untilTapsAllowed();
    before = s.game->countdownGameSearch;
    s.game->pressImageGameSearch(s.game->answerTileIdGameSearch);
    EXPECT_FLOAT_EQ(s.game->countdownGameSearch, std::min(before + 2, 30.0f));
    EXPECT_LT(before + 2, 30.0f);
}

TEST(GameControllerSearch, ThePicturesShownGrowWithTheScore) {
    SearchScene s;
    std::set<int> low;
    for (int i = 0; i < 60; ++i) {
        s.game->initGameSearch();
        int n = s.game->shownPictures();
        EXPECT_GE(n, 2);
        EXPECT_LE(n, 4);
        low.insert(n);
    }
    EXPECT_EQ(low, (std::set<int>{2, 3, 4}));
    s.game->scoreGameSearch = 40;
    std::set<int> high;
    for (int i = 0; i < 40; ++i) {
        s.find();
        ASSERT_TRUE(s.runUntil([&] { return !s.game->blockTouchGameSearch; }, 10, 1.0 / 60));
        s.game->countdownGameSearch = 20;  // plenty of time
        int n = s.game->shownPictures();
        EXPECT_GE(n, N - 2);
        EXPECT_LE(n, N);
        high.insert(n);
    }
    EXPECT_EQ(high, (std::set<int>{N - 2, N - 1, N}));
    // The asked picture is never among the decoys' letters.
    int t = s.game->objectIdSearchGameSearch;
    for (int i = 0; i < N; ++i) {
        if (i == s.game->answerTileIdGameSearch || !s.place(i)->activeSelf()) continue;
        EXPECT_NE(s.game->tilesImageGameSearch[size_t(i)]->sprite().name, std::string("Pictures/Words/ENG/") + char('A' + t));
    }
}

TEST(GameControllerSearch, SpanishNeverAsksWAndSaysTheArticleOfTheWordsGenderBeforeIt) {
    // The genders of the Spanish words, as the content checks them.
    std::ifstream f(std::string(PLAYDESK_SOURCE_DIR) + "/content/spanish-genders.json");
    ASSERT_TRUE(f.good());
    nlohmann::json genders = nlohmann::json::parse(f)["genders"];
    SearchScene s(MultilanguageManager::SPA);
    s.untilTapsAllowed();
    for (int t = 0; t < 26; ++t) {
        if (t == GameControllerSearch::SPANISH_W) continue;
        std::string word = gamestest::text("wordsABC", t);
        SCOPED_TRACE(word);
        ASSERT_TRUE(genders.contains(word));
        int bit = int((GameData::ABC_SEX_BIN >> t) & 1);
        EXPECT_EQ(bit, genders[word] == "m" ? 1 : 0);
        // The repeated question asks for it.
        s.game->objectIdSearchGameSearch = int16_t(t);
        s.game->countdownGameSearch = 29;
        std::string wordClip = std::string("Game/MultilangSounds/SPA/word_") + char('a' + t);
        int before = s.clipsPlayed(wordClip);
        ASSERT_TRUE(s.runUntil([&] { return s.clipsPlayed(wordClip) > before; }, 10, 1.0 / 60));
        std::vector<std::string> clips = s.clips();
        ASSERT_GE(clips.size(), 3u);
        EXPECT_EQ(clips[clips.size() - 2], "Game/MultilangSounds/SPA/article_" + std::to_string(bit));
        EXPECT_EQ(clips[clips.size() - 3], "Game/MultilangSounds/SPA/inst_find_the");
    }
    for (int i = 0; i < 300; ++i) {
        s.game->initGameSearch();
        ASSERT_NE(s.game->objectIdSearchGameSearch, GameControllerSearch::SPANISH_W);
    }
    EXPECT_EQ(s.h.errors(), "");
}

TEST(GameControllerSearch, AWrongTapIsAnsweredAtOnceAndTheQuestionComesFourSecondsLater) {
    SearchScene s;
    s.untilTapsAllowed();
    int wrong = s.wrongPlace();
    ASSERT_GE(wrong, 0);
    int asked = s.clipsPlayed("inst_find_the");
    s.tapPlace(wrong);
    EXPECT_EQ(s.clipsPlayed("Sounds/pop"), 1);
    EXPECT_EQ(s.clipsPlayed("ENG/inst_try_again"), 1);
    EXPECT_EQ(s.game->scoreGameSearch, 0);
    s.h.seconds(3.9);
    EXPECT_EQ(s.clipsPlayed("inst_find_the"), asked);
    s.h.seconds(0.15);
    EXPECT_EQ(s.clipsPlayed("inst_find_the"), asked + 1);
    // Taps stay allowed while it asks again.
    s.tapPlace(s.game->answerTileIdGameSearch);
    EXPECT_EQ(s.game->scoreGameSearch, 1);
}

TEST(GameControllerSearch, AFindInTheLastMomentEndsWithThePanelAndNothingAfterIt) {
    SearchScene s;
    s.untilTapsAllowed();
    // Let the clock run to its last 0.05 s; taps stay allowed all along.
    ASSERT_TRUE(s.runUntil([&] { return s.game->countdownGameSearch < 0.05f; }, 40, 1.0 / 60));
    ASSERT_FALSE(s.game->isGameOverGameSearch);
    s.game->pressImageGameSearch(s.game->answerTileIdGameSearch);
    ASSERT_EQ(s.game->scoreGameSearch, 1);
    int t = s.game->objectIdSearchGameSearch;
    int asked = s.clipsPlayed("inst_find_the");
    ASSERT_TRUE(s.runUntil([&] { return s.game->isGameOverGameSearch; }, 5, 1.0 / 60));
    EXPECT_TRUE(s.panel());
    EXPECT_EQ(s.panelScore(), "Score: 1");
    s.h.seconds(12);
    EXPECT_EQ(s.game->objectIdSearchGameSearch, t);
    EXPECT_EQ(s.clipsPlayed("inst_find_the"), asked);
    EXPECT_TRUE(s.game->blockTouchGameSearch);
    EXPECT_TRUE(s.panel());
    EXPECT_EQ(s.h.errors(), "");
}

TEST(GameControllerSearch, ThePlayAgainButtonStartsANewGame) {
    SearchScene s;
    ASSERT_TRUE(s.runUntil([&] { return s.game->isGameOverGameSearch; }, 40));
    // Taps on the places behind the panel are not taps.
    int clicks = s.clipsPlayed("Sounds/pop");
    s.tapPlace(s.game->answerTileIdGameSearch);
    EXPECT_EQ(s.clipsPlayed("Sounds/pop"), clicks);
    s.h.tap(0.5f, 0.694f);
    s.h.frames(2);
    EXPECT_FALSE(s.panel());
    EXPECT_FALSE(s.game->isGameOverGameSearch);
    EXPECT_EQ(s.game->textCountdownGameSearch->text(), "29");
    EXPECT_EQ(s.clipsPlayed("Sounds/button"), 1);
    s.untilTapsAllowed();
    EXPECT_EQ(s.h.errors(), "");
}

TEST(GameControllerSearch, TheBestScoreSurvivesARestart) {
    SearchScene s;
    s.find();
    s.find();
    s.find();
    ASSERT_TRUE(s.runUntil([&] { return s.game->isGameOverGameSearch; }, 40));
    EXPECT_EQ(s.panelRecord(), "Best: 3");
    s.h.restart();
    s.h.engine().setBuildList({{search::SCENE_NAME, search::buildSearchScene}});
    s.h.engine().loadSceneNow(0);
    auto* game = s.h.engine().findComponent<GameControllerSearch>();
    ASSERT_TRUE(game);
    s.h.frames(1);
    ASSERT_TRUE(game->recordGameSearch);
    EXPECT_FLOAT_EQ(game->recordGameSearch->record, 3);
    s.h.seconds(30);
    ASSERT_TRUE(game->isGameOverGameSearch);
    EXPECT_EQ(game->textRecordPointsGameSearch->text(), "Best: 3");
    EXPECT_EQ(game->textScorePointsGameSearch->text(), "Score: 0");
}
