#include <gtest/gtest.h>

#include <array>

#include "computer/completesentence/complete_sentence_scene.h"
#include "computer/completesentence/game_controlle_complete_sentence.h"
#include "engine/render/sprite_renderer.h"
#include "keyboard_games_fixture.h"

using Model::MultilanguageManager;
using gamestest::instructionLength;

namespace {

struct CompleteScene : gamestest::GameScene<GameControlleCompleteSentence> {
    explicit CompleteScene(int lang = MultilanguageManager::ENG)
        : GameScene(completesentence::SCENE_NAME, completesentence::buildCompleteSentenceScene, lang) {}
    std::string shown() const { return game->sentenceGameCompleteSentence->text(); }
    std::string option(int k) const { return ui->optionsTextKeyBoard[size_t(k)]->text(); }
    ComputerKey* key(int k) const { return ui->keyboards[4]->child(size_t(k) + 1)->get<ComputerKey>(); }
    void afterQuestion() {
        h.seconds(instructionLength(SoundsLangManager::AUDIO_INST_SELECT_RIGHT_WORD) + 0.05);
        ASSERT_TRUE(game->optionsKeyboardIsActive);
    }
    int right() const { return game->answerOptionCompleteSentence; }
};

}  // namespace

TEST(GameControlleCompleteSentence, ShowsTheAnswerKeysWithTheWordAndTheTwoWrongOnes) {
    CompleteScene s;
    ASSERT_TRUE(s.game && s.ui);
    EXPECT_TRUE(s.ui->devices[0]->activeSelf());
    // The answers are on the Options keyboard: it shows, the alphabet does not.
    EXPECT_TRUE(s.ui->keyboards[4]->activeSelf());
    EXPECT_FALSE(s.ui->keyboards[0]->activeSelf());
    int n = s.game->sentence();
    EXPECT_EQ(n, s.game->orderSentences[1]);
    auto pieces = GameControlleCompleteSentence::cut(gamestest::text("sentences", n));
    EXPECT_EQ(s.shown(), pieces[0] + " " + std::string(pieces[1].size(), '_') + " " + pieces[2]);
    std::string wrong = gamestest::text("optionsGameCompleteSentences", n);
    std::string first = wrong.substr(0, wrong.find(',')), second = wrong.substr(wrong.find(',') + 1);
    std::vector<std::string> others;
    for (int k = 0; k < 3; ++k)
        if (k == s.right()) {
            EXPECT_EQ(s.option(k), pieces[1]);
        } else {
            others.push_back(s.option(k));
        }
    EXPECT_EQ(others, (std::vector<std::string>{first, second}));
    EXPECT_EQ(s.game->imageQuestionGameCompleteSentence->sprite().name, "Pictures/Sentences/" + std::to_string(n));
    EXPECT_EQ(s.clipsPlayed("ENG/inst_select_right_word"), 1);
    EXPECT_EQ(s.h.errors(), "");
}

TEST(GameControlleCompleteSentence, AKeyDuringTheQuestionDoesNothing) {
    CompleteScene s;
    s.tapKey(s.key((s.right() + 1) % 3));
    s.tapKey(s.key(s.right()));
    EXPECT_EQ(s.clipsPlayed("inst_try_again"), 0);
    EXPECT_EQ(s.clipsPlayed("inst_correct"), 0);
    EXPECT_FALSE(s.game->optionsKeyboardIsActive);
    s.afterQuestion();
    s.tapKey(s.key(s.right()));
    EXPECT_EQ(s.clipsPlayed("ENG/inst_correct"), 1);
}

TEST(GameControlleCompleteSentence, AWrongWordAsksToTryAgainThenTheKeysComeBack) {
    CompleteScene s;
    s.afterQuestion();
    s.tapKey(s.key((s.right() + 2) % 3));
    EXPECT_EQ(s.clipsPlayed("ENG/inst_try_again"), 1);
    EXPECT_FALSE(s.game->optionsKeyboardIsActive);
    s.tapKey(s.key(s.right()));
    EXPECT_EQ(s.clipsPlayed("inst_correct"), 0);
    s.h.seconds(instructionLength(SoundsLangManager::AUDIO_INST_TRY_AGAIN));
    EXPECT_TRUE(s.game->optionsKeyboardIsActive);
}

TEST(GameControlleCompleteSentence, TheRightWordFillsTheBlanksInRedThenTheSentenceIsSaidAndTheNextFollows) {
    CompleteScene s(MultilanguageManager::POR);
    s.afterQuestion();
    int n = s.game->sentence();
    auto pieces = s.game->arraySentence;
    s.game->pressKeyGameCompleteSentence(s.right());
    EXPECT_EQ(s.shown(), pieces[0] + " <color=#E55240>" + pieces[1] + " </color>" + pieces[2] + " ");
    // Keys while it is said do nothing.
    s.game->pressKeyGameCompleteSentence((s.right() + 1) % 3);
    EXPECT_EQ(s.clipsPlayed("inst_try_again"), 0);
    ASSERT_TRUE(s.runUntil([&] { return s.game->sentence() != n; }));
    std::vector<std::string> clips = s.clips("GameControlleCompleteSentence");
    ASSERT_GE(clips.size(), 4u);
    EXPECT_EQ(clips[1], "Game/MultilangSounds/POR/inst_correct");
    EXPECT_EQ(clips[2], "Game/MultilangSounds/POR/sentence_" + std::to_string(n));
    EXPECT_EQ(clips[3], "Game/MultilangSounds/POR/inst_select_right_word");
    EXPECT_EQ(s.game->sentence(), s.game->orderSentences[2]);
    EXPECT_FALSE(s.game->optionsKeyboardIsActive);
    s.afterQuestion();
    EXPECT_EQ(s.h.errors(), "");
}

TEST(GameControlleCompleteSentence, BlanksCountCharacters) {
    // "O peixe nada na [água]": four blanks.
    CompleteScene s(MultilanguageManager::POR);
    for (int guard = 0; guard < 200 && s.game->sentence() != 3; ++guard) s.game->initGameCompleteSentences();
    ASSERT_EQ(s.game->sentence(), 3);
    EXPECT_EQ(s.shown(), "O peixe nada na  ____ ");
}

TEST(GameControlleCompleteSentence, TheRightWordLandsOnEachKeyAboutEquallyOften) {
    CompleteScene s;
    std::array<int, 3> count{};
    const int N = 900;
    for (int i = 0; i < N; ++i) {
        s.game->initGameCompleteSentences();
        ++count[size_t(s.right())];
        EXPECT_EQ(s.option(s.right()), s.game->arraySentence[1]);
    }
    for (int c : count) {
        EXPECT_GT(c, N / 3 - 75);
        EXPECT_LT(c, N / 3 + 75);
    }
}

TEST(GameControlleCompleteSentence, TheTenSentencesComeInTheirShuffledOrderAndRepeat) {
    CompleteScene s;
    std::vector<int> seen;
    for (int i = 0; i < 20; ++i) {
        s.afterQuestion();
        seen.push_back(s.game->sentence());
        s.game->pressKeyGameCompleteSentence(s.right());
        int n = s.game->sentence();
        ASSERT_TRUE(s.runUntil([&] { return s.game->sentence() != n || i == 19; }));
    }
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(seen[size_t(i)], s.game->orderSentences[size_t((i + 1) % 10)]);
        EXPECT_EQ(seen[size_t(i + 10)], seen[size_t(i)]);
    }
}

TEST(GameControlleCompleteSentence, CutsAtTheBrackets) {
    using C = GameControlleCompleteSentence;
    EXPECT_EQ(C::cut("The [cat] drinks milk"), (std::array<std::string, 3>{"The ", "cat", " drinks milk"}));
    EXPECT_EQ(C::cut("[Cats] drink"), (std::array<std::string, 3>{"", "Cats", " drink"}));
    EXPECT_EQ(C::cut("I eat a [banana]"), (std::array<std::string, 3>{"I eat a ", "banana", ""}));
}
