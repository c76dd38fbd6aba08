#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "computer_fixture.h"
#include "keyboard_games_fixture.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text.h"
#include "localisation/sounds_lang_manager.h"

using computertest::WordsScene;
using gamestest::instructionLength;
using Model::MultilanguageManager;

namespace {

// Waits out the opening instruction.
void afterInstruction(WordsScene& s) {
    s.h.seconds(instructionLength(SoundsLangManager::AUDIO_INST_RIGHT_WORD) + 0.05);
    ASSERT_TRUE(s.game->canUse);
}

// Finishes words until the current word is letter k's.
void goToWord(WordsScene& s, int k) {
    for (int guard = 0; guard < 30 && s.game->indexActualWordGameWords != k; ++guard) {
        s.typeWord();
        s.waitForNextWord();
    }
    ASSERT_EQ(s.game->indexActualWordGameWords, k);
}

}  // namespace

TEST(GameControllerWords, StartsOnTheScreenWithTheAlphabetAndAFirstWord) {
    WordsScene s;
    ASSERT_TRUE(s.game && s.ui);
    EXPECT_TRUE(s.ui->devices[0]->activeSelf());
    EXPECT_FALSE(s.ui->devices[1]->activeSelf());
    EXPECT_TRUE(s.ui->keyboards[0]->activeSelf());
    for (size_t i = 1; i < s.ui->keyboards.size(); ++i) EXPECT_FALSE(s.ui->keyboards[i]->activeSelf());
    EXPECT_FALSE(s.game->canUse);
    EXPECT_TRUE(s.game->keyboardActive);
    EXPECT_EQ(s.clipsPlayed("ENG/inst_right_word"), 1);
    // The shuffled order is a permutation of the letters; the first word is the one after the cursor.
    std::vector<int> sorted = s.game->orderABC;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < 26; ++i) EXPECT_EQ(sorted[size_t(i)], i);
    EXPECT_EQ(s.game->lastIndexWordSelectGameWords, 1);
    int k = s.game->orderABC[1];
    EXPECT_EQ(s.game->indexActualWordGameWords, k);
    EXPECT_EQ(s.game->keyActualLetterGameWords, k);
    std::string word = s.game->wordSelectedGameWords;
    EXPECT_EQ(s.shown(), std::string(GameControllerWords::characters(word).size(), '_'));
    EXPECT_EQ(s.game->imageQuestionGameWords->sprite().name, std::string("Pictures/Words/ENG/") + char('A' + k));
    // The hint blinks once keys work: 1.2 s after the word is shown, or when the instruction ends.
    eng::Object* glow = s.ui->ABCKeys[size_t(k)]->child(2);
    s.h.seconds(1.3);
    EXPECT_FALSE(glow->activeSelf());
    afterInstruction(s);
    EXPECT_TRUE(glow->activeSelf());
    EXPECT_EQ(s.h.errors(), "");
}

TEST(GameControllerWords, TheHintNeverBlinksWhileKeysDoNothing) {
    WordsScene s;
    int k = s.game->keyActualLetterGameWords;
    const double instruction = instructionLength(SoundsLangManager::AUDIO_INST_RIGHT_WORD);
    ASSERT_GT(instruction, 1.3) << "the instruction outlasts the hint's delay";
    for (double t = 0; t < instruction + 0.5; t += 1.0 / 60) {
        s.h.frames(1);
        if (s.ui->isBlinking) {
            EXPECT_TRUE(s.game->canUse) << "blinking at " << t << " s while keys do nothing";
        }
    }
    EXPECT_TRUE(s.ui->isBlinking) << "the hint shows once keys work";
    // The blinking key answers.
    s.type(k);
    EXPECT_EQ(s.game->indexActualLetterGameWords, 1);
}

TEST(GameControllerWords, TheBlanksAreDrawnApart) {
    WordsScene s;
    EXPECT_GT(s.game->textQuestionGameWords->style().letterSpacing, 0.05f);
    // Same text, each blank its own mark: a row of blanks is wider than the same row drawn solid.
    auto& text = s.h.engine().system<eng::TextSystem>();
    eng::TextStyle solid = s.game->textQuestionGameWords->style();
    solid.letterSpacing = 0;
    float spaced = text.measure("_____", s.game->textQuestionGameWords->style(), 0).x;
    float joined = text.measure("_____", solid, 0).x;
    EXPECT_GT(spaced, joined + 4 * 0.05f * solid.fontSize);
}

TEST(GameControllerWords, KeysDuringTheFirstInstructionDoNothing) {
    WordsScene s;
    int expected = s.game->keyActualLetterGameWords;
    s.type(s.wrongKey());
    s.type(expected);
    s.type(s.wrongKey());
    EXPECT_EQ(s.game->indexActualLetterGameWords, 0);
    EXPECT_EQ(s.clipsPlayed("inst_try_again"), 0);
    EXPECT_EQ(s.clipsPlayed("/letter_" + WordsScene::letter(expected)), 0);
    // The key itself still answers: it went down and clicked.
    afterInstruction(s);
    s.type(expected);
    EXPECT_EQ(s.game->indexActualLetterGameWords, 1);
}

TEST(GameControllerWords, QuickWrongKeysGiveOneTryAgainUntilItEnds) {
    WordsScene s;
    afterInstruction(s);
    for (int i = 0; i < 3; ++i) {
        s.h.key(WordsScene::letter(s.wrongKey()));
        s.h.seconds(0.1);
    }
    s.h.seconds(0.2);
    EXPECT_EQ(s.clipsPlayed("ENG/inst_try_again"), 1);
    EXPECT_FALSE(s.game->keyboardActive);
    s.h.seconds(instructionLength(SoundsLangManager::AUDIO_INST_TRY_AGAIN));
    EXPECT_TRUE(s.game->keyboardActive);
    s.type(s.wrongKey());
    EXPECT_EQ(s.clipsPlayed("ENG/inst_try_again"), 2);
    EXPECT_EQ(s.game->indexActualLetterGameWords, 0);
}

TEST(GameControllerWords, RightKeyDuringTryAgainStillCounts) {
    WordsScene s;
    afterInstruction(s);
    s.type(s.wrongKey());
    ASSERT_FALSE(s.game->keyboardActive);
    int expected = s.game->keyActualLetterGameWords;
    s.type(expected);
    EXPECT_EQ(s.game->indexActualLetterGameWords, 1);
    EXPECT_EQ(s.clipsPlayed("ENG/letter_" + WordsScene::letter(expected)), 1);
}

TEST(GameControllerWords, AccentedLettersExpectTheKeyOfTheirBaseLetter) {
    struct Case {
        int lang;
        int word;        // letter of the word
        size_t position;  // of the accented character
        int key;
    } cases[] = {
        {MultilanguageManager::SPA, 11, 2, 14},  // "León": ó -> O
        {MultilanguageManager::SPA, 0, 3, 14},   // "Avión": ó -> O
        {MultilanguageManager::POR, 12, 2, 2},   // "Maçã": ç -> C
        {MultilanguageManager::POR, 12, 3, 0},   // "Maçã": ã -> A
        {MultilanguageManager::POR, 23, 1, 8},   // "Xícara": í -> I
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.lang) + "/" + std::to_string(c.word));
        WordsScene s(c.lang, "en", 20);
        afterInstruction(s);
        goToWord(s, c.word);
        while (s.game->indexActualLetterGameWords < int(c.position)) s.type(s.game->keyActualLetterGameWords);
        EXPECT_EQ(s.game->keyActualLetterGameWords, c.key);
        int before = s.game->indexActualLetterGameWords;
        s.type(c.key);
        EXPECT_EQ(s.game->indexActualLetterGameWords, before + 1);
        EXPECT_EQ(s.h.errors(), "");
    }
    EXPECT_EQ(GameControllerWords::keyOfCharacter(U'ó'), 14);
    EXPECT_EQ(GameControllerWords::keyOfCharacter(U'ç'), 2);
    EXPECT_EQ(GameControllerWords::keyOfCharacter(U'Á'), 0);
    EXPECT_EQ(GameControllerWords::keyOfCharacter(U'z'), 25);
    EXPECT_EQ(GameControllerWords::keyOfCharacter(U'Z'), -1);
    EXPECT_EQ(GameControllerWords::keyOfCharacter(U'ñ'), -1);
}

TEST(GameControllerWords, DisplayAfterTwoOfFiveLetters) {
    WordsScene s(MultilanguageManager::ENG, "en", 20);
    afterInstruction(s);
    for (int guard = 0; guard < 30 && GameControllerWords::characters(s.game->wordSelectedGameWords).size() != 5;
         ++guard) {
        s.typeWord();
        s.waitForNextWord();
    }
    std::string word = s.game->wordSelectedGameWords;
    ASSERT_EQ(word.size(), 5u);
    s.type(s.game->keyActualLetterGameWords);
    s.type(s.game->keyActualLetterGameWords);
    EXPECT_EQ(s.shown(), word.substr(0, 2) + "___");
    // The first character is shown upper-case.
    EXPECT_TRUE(word[0] >= 'A' && word[0] <= 'Z');
}

TEST(GameControllerWords, DisplayKeepsAccentsWhole) {
    WordsScene s;
    s.game->UpdateGameWordsText("Maçã", 3);
    EXPECT_EQ(s.shown(), "Maç_");
    s.game->UpdateGameWordsText("Maçã", 0);
    EXPECT_EQ(s.shown(), "____");
}

TEST(GameControllerWords, TheTwentySixWordsRepeatInTheSameOrder) {
    WordsScene s(MultilanguageManager::ENG, "en", 20);
    afterInstruction(s);
    std::vector<int> seen;
    for (int i = 0; i < 53; ++i) {
        seen.push_back(s.game->indexActualWordGameWords);
        s.typeWord();
        s.waitForNextWord();
    }
    std::set<int> first(seen.begin(), seen.begin() + 26);
    EXPECT_EQ(first.size(), 26u);
    for (int i = 26; i < 53; ++i) EXPECT_EQ(seen[size_t(i)], seen[size_t(i - 26)]) << i;
    EXPECT_EQ(s.h.errors(), "");
}

TEST(GameControllerWords, KeysWhileAWordIsFinishedAreIgnored) {
    WordsScene s(MultilanguageManager::ENG, "en", 20);
    afterInstruction(s);
    int k = s.game->indexActualWordGameWords;
    std::string word = s.game->wordSelectedGameWords;
    s.typeWord();
    ASSERT_FALSE(s.game->canUse);
    EXPECT_EQ(s.game->keyActualLetterGameWords, -1);
    EXPECT_EQ(s.shown(), word);
    int tries = s.clipsPlayed("inst_try_again");
    // Every key, all through the routine, until the next word is asked for.
    for (int i = 0; !s.game->canUse && i < 400; ++i) {
        for (int key = 0; key < 26; ++key) s.game->pressKeyGameWord(key);
        s.h.seconds(0.05);
        if (!s.game->canUse) {
            EXPECT_EQ(s.game->indexActualWordGameWords, k);
            EXPECT_EQ(s.shown(), word);
        }
    }
    EXPECT_EQ(s.clipsPlayed("inst_try_again"), tries);
    ASSERT_TRUE(s.game->canUse);
    EXPECT_NE(s.game->indexActualWordGameWords, k);
    EXPECT_EQ(s.clipsPlayed(std::string("ENG/word_") + char('a' + k)), 1);
}

TEST(GameControllerWords, WordCompleteSaysLastLetterThenWordThenSuccess) {
    WordsScene s(MultilanguageManager::ENG, "en", 20);
    afterInstruction(s);
    int k = s.game->indexActualWordGameWords;
    s.typeWord();
    s.waitForNextWord();
    std::vector<std::string> clips;
    for (auto& r : s.h.trace().recordsOf("clip")) clips.push_back(r.value("clip", ""));
    auto word = std::find(clips.begin(), clips.end(), std::string("Game/MultilangSounds/ENG/word_") + char('a' + k));
    ASSERT_NE(word, clips.end());
    ASSERT_NE(word, clips.begin());
    EXPECT_NE((word - 1)->find("/letter_"), std::string::npos);
    if (s.ui->successSound) {
        auto after = std::find(word, clips.end(), s.ui->successSound->path());
        EXPECT_NE(after, clips.end()) << "the success sound follows the word";
    }
    EXPECT_EQ(s.game->indexActualLetterGameWords, 0);
}

TEST(GameControllerWords, TapsAndTheRealKeyboardTypeAlike) {
    WordsScene s;
    afterInstruction(s);
    ComputerKey* first = s.ui->ABCKeys[size_t(s.game->keyActualLetterGameWords)]->get<ComputerKey>();
    eng::Vec2 at = first->screenPoint();
    s.h.input().touchDown(700, at, 0);
    s.h.frames(1);
    s.h.input().touchUp(700, at);
    s.h.seconds(0.2);
    EXPECT_EQ(s.game->indexActualLetterGameWords, 1);
    s.type(s.game->keyActualLetterGameWords);
    EXPECT_EQ(s.game->indexActualLetterGameWords, 2);
    // A wrong tap asks to try again, as a wrong real key does.
    ComputerKey* wrong = s.ui->ABCKeys[size_t(s.wrongKey())]->get<ComputerKey>();
    s.h.input().touchDown(701, wrong->screenPoint(), 0);
    s.h.frames(1);
    s.h.input().touchUp(701, wrong->screenPoint());
    s.h.seconds(0.2);
    EXPECT_EQ(s.clipsPlayed("inst_try_again"), 1);
}

namespace {

// The built resources with another string table: every entry linked, the table written.
void resourcesWithStrings(const std::string& dir, const std::string& table) {
    namespace fs = std::filesystem;
    const fs::path from = PLAYDESK_RESOURCES_DIR;
    for (auto& e : fs::directory_iterator(from))
        if (e.path().filename() != "Game") fs::create_directory_symlink(e.path(), fs::path(dir) / e.path().filename());
    fs::create_directories(fs::path(dir) / "Game");
    for (auto& e : fs::directory_iterator(from / "Game"))
        if (e.path().filename() != "multilanguage-strings.json") {
            if (e.is_directory()) fs::create_directory_symlink(e.path(), fs::path(dir) / "Game" / e.path().filename());
            else fs::create_symlink(e.path(), fs::path(dir) / "Game" / e.path().filename());
        }
    std::ofstream(fs::path(dir) / "Game" / "multilanguage-strings.json") << table;
}

std::string shippedStrings() {
    std::ifstream f(std::string(PLAYDESK_RESOURCES_DIR) + "/Game/multilanguage-strings.json");
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

}  // namespace

// A broken table: one error that names the file and the fault, then a game that asks nothing and
// says nothing, whatever the child types.
TEST(GameControllerWords, ABrokenStringTableLeavesTheGameWaitingQuietly) {
    for (const char* table : {"{ \"laguages\": [", "[]"}) {
        SCOPED_TRACE(table);
        testkit::TempDir dir;
        resourcesWithStrings(dir.path(), table);
        WordsScene s(Model::MultilanguageManager::ENG, "en", 60, 1280, 720, dir.path());
        s.h.trace().keepInMemory(true);
        EXPECT_TRUE(s.game->waitingForWords);
        EXPECT_EQ(s.h.log().count(eng::LogLevel::Error), 1) << s.h.errors();
        EXPECT_NE(s.h.errors().find("multilanguage-strings.json"), std::string::npos) << s.h.errors();
        EXPECT_EQ(s.h.errors().find("N5Model"), std::string::npos) << s.h.errors();
        EXPECT_EQ(s.h.errors().find("Exception"), std::string::npos) << s.h.errors();
        for (int i = 0; i < 40; ++i) s.type(i % 26);
        s.h.seconds(5);
        EXPECT_EQ(s.shown(), "");
        EXPECT_TRUE(s.game->imageQuestionGameWords->sprite().name.empty());
        EXPECT_EQ(s.clipsPlayed("inst_right_word"), 0);
        EXPECT_EQ(s.clipsPlayed("inst_try_again"), 0);
        EXPECT_EQ(s.h.log().count(eng::LogLevel::Error), 1) << s.h.errors();
    }
}

// A table that lacks the child's language plays its English words, with one line in the log.
TEST(GameControllerWords, ATableWithoutTheLanguagePlaysInEnglish) {
    auto j = nlohmann::json::parse(shippedStrings());
    j["laguages"] = nlohmann::json::array({j["laguages"][0]});
    testkit::TempDir dir;
    resourcesWithStrings(dir.path(), j.dump());
    WordsScene s(Model::MultilanguageManager::SPA, "es", 60, 1280, 720, dir.path());
    EXPECT_FALSE(s.game->waitingForWords);
    int k = s.game->indexActualWordGameWords;
    std::string english = j["laguages"][0]["stringsGroups"][0]["strings"][size_t(k)];
    EXPECT_EQ(s.game->wordSelectedGameWords.size(), english.size());
    EXPECT_EQ(s.h.errors(), "");
    afterInstruction(s);
    s.typeWord();
    s.waitForNextWord();
    EXPECT_NE(s.game->indexActualWordGameWords, k);
    EXPECT_EQ(s.h.errors(), "");
}

// A long game meets every word: the pictures of the words already played are not all held (a long
// run grew by megabytes, one picture per new word).
TEST(GameControllerWords, OnlyThePictureShownIsHeld) {
    WordsScene s;
    afterInstruction(s);
    std::set<int> seen;
    for (int w = 0; w < 8; ++w) {
        seen.insert(s.game->indexActualWordGameWords);
        s.typeWord();
        s.waitForNextWord();
    }
    ASSERT_GE(seen.size(), 8u);
    int held = 0;
    for (auto& slot : s.ui->ImageObjectABC) held += slot.loaded();
    EXPECT_LE(held, 1);
    EXPECT_TRUE(s.game->imageQuestionGameWords->sprite().valid());
    EXPECT_EQ(s.h.errors(), "");
}
