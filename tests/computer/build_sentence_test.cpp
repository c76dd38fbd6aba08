#include <gtest/gtest.h>

#include "computer/buildsentence/build_sentence_scene.h"
#include "computer/buildsentence/game_controller_build_sentence.h"
#include "computer/tap_target.h"
#include "engine/render/camera.h"
#include "keyboard_games_fixture.h"

using Model::MultilanguageManager;

namespace {

struct BuildScene : gamestest::GameScene<GameControllerBuildSentence> {
    explicit BuildScene(int lang = MultilanguageManager::ENG)
        : GameScene(buildsentence::SCENE_NAME, buildsentence::buildBuildSentenceScene, lang) {}
    eng::Object* tile(int i) const { return game->wordsBuildSentence[size_t(i)]->object().parent(); }
    std::string word(int i) const { return game->wordsBuildSentence[size_t(i)]->text(); }
    int shownTiles() const {
        int n = 0;
        for (int i = 0; i < buildsentence::TILES; ++i) n += tile(i)->activeSelf() ? 1 : 0;
        return n;
    }
    // The tile that shows the word placed next.
    int nextTile() const {
        for (size_t i = 0; i < game->orderBuildSentence.size(); ++i)
            if (game->orderBuildSentence[i] == game->indexProgressBuildSentences) return int(i);
        return -1;
    }
    void tapTile(int i) {
        eng::Vec3 p = eng::Camera::main(h.engine())->worldToScreen(tile(i)->position());
        h.input().touchDown(901, {p.x, p.y}, 0);
        h.frames(1);
        h.input().touchUp(901, {p.x, p.y});
        h.frames(1);
    }
    void goTo(int sentence) {
        for (int guard = 0; guard < 12 && game->sentence() != sentence; ++guard) game->nextSentence();
        ASSERT_EQ(game->sentence(), sentence);
        h.seconds(2);  // every tile up
    }
};

}  // namespace

TEST(GameControllerBuildSentence, StartsOnTheTabletWithTheShuffledWordsPoppingUp) {
    BuildScene s;
    ASSERT_TRUE(s.game && s.ui);
    EXPECT_TRUE(s.ui->devices[1]->activeSelf());
    for (auto& k : s.ui->keyboards) EXPECT_FALSE(k->activeSelf());
    EXPECT_EQ(s.clipsPlayed("ENG/inst_build_sentence"), 1);
    int n = s.game->sentence();
    EXPECT_EQ(n, s.game->orderSentences[1]);
    auto words = GameControllerBuildSentence::words(gamestest::text("sentences", n));
    ASSERT_EQ(s.game->arraySentence, words);
    EXPECT_EQ(s.shownTiles(), int(words.size()));
    for (size_t i = 0; i < words.size(); ++i) EXPECT_EQ(s.word(int(i)), words[size_t(s.game->orderBuildSentence[i])]);
    EXPECT_EQ(s.game->sentenceGameBuildSentence->text(), "");
    // Each tile pops up 0.2 s after the one before, with its sound.
    s.h.seconds(2);
    EXPECT_EQ(s.clipsPlayed("Sounds/show-word"), int(words.size()));
    for (size_t i = 0; i < words.size(); ++i) {
        eng::Vec3 sc = s.tile(int(i))->localScale();
        EXPECT_NEAR(sc.x, 1.74f, 1e-3);
        EXPECT_NEAR(sc.y, 1.36f, 1e-3);
    }
    EXPECT_EQ(s.h.errors(), "");
}

TEST(GameControllerBuildSentence, AThreeWordSentenceShowsThreeTilesOnly) {
    // Portuguese 7: "O [cachorro] late".
    BuildScene s(MultilanguageManager::POR);
    s.goTo(7);
    EXPECT_EQ(s.game->arraySentence, (std::vector<std::string>{"O", "cachorro", "late"}));
    EXPECT_EQ(s.shownTiles(), 3);
    for (int i = 3; i < buildsentence::TILES; ++i) EXPECT_FALSE(s.tile(i)->activeSelf());
}

TEST(GameControllerBuildSentence, TilesInTheSentencesOrderBuildItAndTheWholeIsPraisedAndSaid) {
    BuildScene s(MultilanguageManager::SPA);
    s.h.seconds(2);
    int n = s.game->sentence();
    std::vector<std::string> words = s.game->arraySentence;
    std::string built;
    for (size_t w = 0; w < words.size(); ++w) {
        int t = s.nextTile();
        ASSERT_GE(t, 0);
        s.tapTile(t);
        built += words[w] + " ";
        if (w + 1 < words.size()) {
            EXPECT_FALSE(s.tile(t)->activeSelf());
            EXPECT_EQ(s.game->sentenceGameBuildSentence->text(), built);
            EXPECT_EQ(s.clips("GameControllerBuildSentence").back(), s.ui->correctSound->path());
        }
    }
    EXPECT_EQ(s.clipsPlayed("Sounds/key-click"), int(words.size()));
    EXPECT_EQ(s.game->sentenceGameBuildSentence->text(), built);
    EXPECT_EQ(s.clipsPlayed("inst_try_again"), 0);
    EXPECT_EQ(s.shownTiles(), 0);
    ASSERT_TRUE(s.runUntil([&] { return s.game->sentence() != n; }));
    std::vector<std::string> clips = s.clips("GameControllerBuildSentence");
    auto at = std::find(clips.begin(), clips.end(), "Game/MultilangSounds/SPA/inst_correct");
    ASSERT_NE(at, clips.end());
    ASSERT_NE(at + 1, clips.end());
    EXPECT_EQ(*(at + 1), "Game/MultilangSounds/SPA/sentence_" + std::to_string(n));
    EXPECT_EQ(s.game->sentenceGameBuildSentence->text(), "");
    EXPECT_EQ(s.shownTiles(), int(s.game->arraySentence.size()));
    // The instruction is spoken at the start of the game only.
    EXPECT_EQ(s.clipsPlayed("inst_build_sentence"), 1);
    EXPECT_EQ(s.h.errors(), "");
}

TEST(GameControllerBuildSentence, AWordOutOfOrderAsksToTryAgainAndChangesNothing) {
    BuildScene s;
    s.h.seconds(2);
    int wrong = (s.nextTile() + 1) % int(s.game->arraySentence.size());
    s.tapTile(wrong);
    EXPECT_EQ(s.clipsPlayed("ENG/inst_try_again"), 1);
    EXPECT_EQ(s.clipsPlayed("Sounds/key-click"), 1);
    EXPECT_TRUE(s.tile(wrong)->activeSelf());
    EXPECT_EQ(s.game->indexProgressBuildSentences, 0);
    EXPECT_EQ(s.game->sentenceGameBuildSentence->text(), "");
    // Always accepted: at once the right one counts.
    s.tapTile(s.nextTile());
    EXPECT_EQ(s.game->indexProgressBuildSentences, 1);
}

TEST(GameControllerBuildSentence, OfTwoTilesWithTheSameWordOnlyTheOneWhosePositionIsNextCounts) {
    BuildScene s;
    // A small fixture: every sentence is "the cat sees the dog".
    auto& strings = *Model::MultilanguageStrings::instance;
    for (auto& lang : strings.json.laguages)
        for (auto& group : lang.stringsGroups)
            if (group.nameID == "sentences")
                for (auto& text : group.strings) text = "the cat sees [the] dog";
    s.game->nextSentence();
    s.h.seconds(2);
    ASSERT_EQ(s.game->arraySentence, (std::vector<std::string>{"the", "cat", "sees", "the", "dog"}));
    int first = -1, second = -1;
    for (int i = 0; i < 5; ++i) {
        if (s.game->orderBuildSentence[size_t(i)] == 0) first = i;
        if (s.game->orderBuildSentence[size_t(i)] == 3) second = i;
    }
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    EXPECT_EQ(s.word(first), "the");
    EXPECT_EQ(s.word(second), "the");
    s.game->pressWordGameBuildSentence(second);
    EXPECT_EQ(s.clipsPlayed("inst_try_again"), 1);
    EXPECT_EQ(s.game->indexProgressBuildSentences, 0);
    EXPECT_TRUE(s.tile(second)->activeSelf());
    s.game->pressWordGameBuildSentence(first);
    EXPECT_EQ(s.game->indexProgressBuildSentences, 1);
    EXPECT_FALSE(s.tile(first)->activeSelf());
}

TEST(GameControllerBuildSentence, EverySentenceOfEveryLanguageFitsTheTiles) {
    for (int lang : {MultilanguageManager::ENG, MultilanguageManager::SPA, MultilanguageManager::POR}) {
        BuildScene s(lang);
        ASSERT_EQ(int(s.game->wordsBuildSentence.size()), buildsentence::TILES);
        size_t longest = 0;
        for (int n = 0; n < 10; ++n) {
            auto words = GameControllerBuildSentence::words(gamestest::text("sentences", n));
            longest = std::max(longest, words.size());
            EXPECT_LE(words.size(), size_t(buildsentence::TILES)) << lang << "/" << n;
            for (auto& w : words) EXPECT_FALSE(w.empty()) << lang << "/" << n;
        }
        if (lang == MultilanguageManager::ENG) {
            EXPECT_EQ(longest, 7u);
        }
    }
}

TEST(GameControllerBuildSentence, CutsAtSpacesWithoutTheBrackets) {
    using G = GameControllerBuildSentence;
    EXPECT_EQ(G::words("The [cat] drinks milk"), (std::vector<std::string>{"The", "cat", "drinks", "milk"}));
    EXPECT_EQ(G::words("I eat a [banana]"), (std::vector<std::string>{"I", "eat", "a", "banana"}));
    EXPECT_EQ(G::words("a  b"), (std::vector<std::string>{"a", "", "b"}));
}
