#include <gtest/gtest.h>

#include <algorithm>

#include "computer/letters/game_controller_letters.h"
#include "computer/letters/letters_scene.h"
#include "engine/render/sprite_renderer.h"
#include "keyboard_games_fixture.h"
#include "shell/helpers/tools.h"

using Model::MultilanguageManager;
using gamestest::instructionLength;

namespace {

struct LettersScene : gamestest::GameScene<GameControllerLetters> {
    explicit LettersScene(int lang = MultilanguageManager::ENG, int fps = 60)
        : GameScene(letters::SCENE_NAME, letters::buildLettersScene, lang, "en", fps) {}
    int asked() const { return game->keyGameLettersFirstLetter; }
    int wrongKey() const { return (asked() + 3) % 26; }
    void type(int key) {
        h.key(std::string(1, char('a' + key)));
        h.seconds(0.2);
    }
    std::string shown() const { return game->textQuestionGameLetter->text(); }
    eng::Object* glow(int key) const { return ui->ABCKeys[size_t(key)]->child(2); }
};

}  // namespace

TEST(GameControllerLetters, StartsWithABlankFirstLetterOnTheScreen) {
    LettersScene s;
    ASSERT_TRUE(s.game && s.ui);
    EXPECT_TRUE(s.ui->devices[0]->activeSelf());
    EXPECT_TRUE(s.ui->keyboards[0]->activeSelf());
    for (size_t i = 1; i < s.ui->keyboards.size(); ++i) EXPECT_FALSE(s.ui->keyboards[i]->activeSelf());
    // The instruction plays on the computer's channel; keys are accepted at once.
    EXPECT_EQ(s.clipsPlayed("ENG/inst_right_letter"), 1);
    EXPECT_EQ(s.h.trace().recordsOf("clip").front().value("object", ""), "GameUI");
    EXPECT_TRUE(s.game->abcKeyboardIsActive);
    std::vector<int> sorted = s.game->orderABC;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < 26; ++i) EXPECT_EQ(sorted[size_t(i)], i);
    int k = s.game->orderABC[1];
    EXPECT_EQ(s.asked(), k);
    std::string word = Helpers::Tools::FirstLetterToUpper(gamestest::text("wordsABC", k));
    EXPECT_EQ(s.game->wordGameLettersSelected, word);
    EXPECT_EQ(s.shown(), "<color=#E55240>_</color>" + word.substr(1));
    EXPECT_EQ(s.game->imageQuestionGameLetter->sprite().name, std::string("Pictures/Words/ENG/") + char('A' + k));
    EXPECT_EQ(s.h.errors(), "");
}

TEST(GameControllerLetters, TheAskedKeyBlinksAfterTwoAndAHalfSeconds) {
    LettersScene s;
    s.h.seconds(2.4);
    EXPECT_FALSE(s.glow(s.asked())->activeSelf());
    s.h.seconds(0.2);
    EXPECT_TRUE(s.glow(s.asked())->activeSelf());
    EXPECT_TRUE(s.ui->isBlinking);
}

TEST(GameControllerLetters, TheRightKeyBeforeTheHintMeansNoKeyBlinks) {
    LettersScene s;
    s.h.seconds(1.0);
    int k = s.asked();
    s.type(k);
    EXPECT_FALSE(s.game->abcKeyboardIsActive);
    for (int i = 0; i < 60; ++i) {
        s.h.seconds(0.05);
        for (int key = 0; key < 26; ++key) ASSERT_FALSE(s.glow(key)->activeSelf()) << key;
    }
    EXPECT_FALSE(s.ui->isBlinking);
}

TEST(GameControllerLetters, AWrongKeyThenTheRightKeyDuringTryAgainIsIgnoredAndCountsAfterIt) {
    LettersScene s;
    int k = s.asked();
    s.type(s.wrongKey());
    EXPECT_EQ(s.clipsPlayed("ENG/inst_try_again"), 1);
    EXPECT_FALSE(s.game->abcKeyboardIsActive);
    s.type(k);
    EXPECT_EQ(s.asked(), k);
    EXPECT_EQ(s.shown(), "<color=#E55240>_</color>" + s.game->wordGameLettersSelected.substr(1));
    EXPECT_EQ(s.clipsPlayed("ENG/letter_" + std::string(1, char('a' + k))), 0);
    // More wrong keys while the clip plays give no second one.
    s.type(s.wrongKey());
    EXPECT_EQ(s.clipsPlayed("ENG/inst_try_again"), 1);
    s.h.seconds(instructionLength(SoundsLangManager::AUDIO_INST_TRY_AGAIN));
    ASSERT_TRUE(s.game->abcKeyboardIsActive);
    s.type(k);
    EXPECT_EQ(s.shown(), "<color=#E55240>" + s.game->wordGameLettersSelected.substr(0, 1) + "</color>" +
                             s.game->wordGameLettersSelected.substr(1));
    EXPECT_EQ(s.clipsPlayed("ENG/letter_" + std::string(1, char('a' + k))), 1);
}

TEST(GameControllerLetters, AFoundWordSaysLetterThenWordThenPraisesAndTheNextFollows) {
    LettersScene s(MultilanguageManager::SPA);
    int k = s.asked();
    std::string word = s.game->wordGameLettersSelected;
    s.type(k);
    EXPECT_EQ(s.shown(), "<color=#E55240>" + word.substr(0, 1) + "</color>" + word.substr(1));
    // Keys while the word is finished do nothing.
    s.type(s.wrongKey());
    EXPECT_EQ(s.clipsPlayed("inst_try_again"), 0);
    ASSERT_TRUE(s.runUntil([&] { return s.game->abcKeyboardIsActive; }));
    EXPECT_NE(s.asked(), k);
    EXPECT_EQ(s.game->orderABC[2], s.asked());
    std::vector<std::string> clips = s.clips("GameControllerLetters");
    std::string letter(1, char('a' + k));
    auto at = std::find(clips.begin(), clips.end(), "Game/MultilangSounds/SPA/letter_" + letter);
    ASSERT_NE(at, clips.end());
    ASSERT_LT(at + 2, clips.end());
    EXPECT_EQ(*(at + 1), "Game/MultilangSounds/SPA/word_" + letter);
    EXPECT_EQ(*(at + 2), s.ui->successSound->path());
    EXPECT_EQ(s.h.errors(), "");
}

TEST(GameControllerLetters, TheHighlightWrapsAWholeFirstCharacter) {
    LettersScene s;
    s.game->UpdateGameLetterText("Água");
    EXPECT_EQ(s.shown(), "<color=#E55240>Á</color>gua");
    s.game->UpdateGameLetterText("_gua");
    EXPECT_EQ(s.shown(), "<color=#E55240>_</color>gua");
}
