#include <gtest/gtest.h>

#include "computer/listening/game_controller_sounds.h"
#include "computer/listening/listening_scene.h"
#include "engine/render/sprite_renderer.h"
#include "keyboard_games_fixture.h"

using Model::MultilanguageManager;
using gamestest::instructionLength;

namespace {

const char* const kThings[] = {"piano", "guitar", "trumpet", "violin", "drum",
                               "bell",  "telephone", "bird", "xylophone", "helicopter"};

struct ListeningScene : gamestest::GameScene<GameControllerSounds> {
    explicit ListeningScene(int lang = MultilanguageManager::ENG, uint32_t seed = 1)
        : GameScene(listening::SCENE_NAME, listening::buildListeningScene, lang, "en", 60, seed) {}
    ComputerKey* key(int k) const { return game->imageKeys[size_t(k)]->get<ComputerKey>(); }
    std::string keyPicture(int k) const {
        return game->imageKeys[size_t(k)]->child(0)->get<eng::SpriteRenderer>()->sprite().name;
    }
    void untilKeysActive() { ASSERT_TRUE(runUntil([&] { return game->imageKeyboardIsActive; })); }
    int wrongKey() const { return (game->indexKeyAnswer + 1) % 4; }
};

}  // namespace

TEST(GameControllerSounds, AsksOnTheScreenWithThePictureKeysAfterTheInstruction) {
    ListeningScene s;
    ASSERT_TRUE(s.game && s.ui);
    EXPECT_TRUE(s.ui->devices[0]->activeSelf());
    EXPECT_TRUE(s.ui->keyboards[1]->activeSelf());
    EXPECT_FALSE(s.ui->keyboards[0]->activeSelf());
    EXPECT_FALSE(s.game->imageKeyboardIsActive);
    int thing = s.game->indexWordSelect;
    EXPECT_EQ(s.game->orderWordsGameSounds[size_t(s.game->indexKeyAnswer)], thing);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(s.keyPicture(k), std::string("Pictures/Things/") + kThings[s.game->orderWordsGameSounds[size_t(k)]]);
    EXPECT_EQ(s.game->textQuestionGameSounds->text(), gamestest::text("wordsGameSounds", thing));
    EXPECT_EQ(s.clipsPlayed("ENG/inst_right_img"), 1);
    // Keys are off while the instruction and the name are said, and on while the sound plays.
    s.untilKeysActive();
    std::vector<std::string> clips = s.clips("GameControllerSounds");
    ASSERT_EQ(clips.size(), 3u);
    EXPECT_EQ(clips[1], std::string("Game/MultilangSounds/ENG/thing_") + kThings[thing]);
    EXPECT_EQ(clips[2], std::string("Sounds/Things/") + kThings[thing]);
    EXPECT_EQ(s.h.errors(), "");
}

TEST(GameControllerSounds, AKeyWhileTheQuestionIsSpokenDoesNothing) {
    ListeningScene s;
    s.tapKey(s.key(s.wrongKey()));
    s.tapKey(s.key(s.game->indexKeyAnswer));
    EXPECT_EQ(s.clipsPlayed("inst_try_again"), 0);
    EXPECT_EQ(s.clipsPlayed("inst_correct"), 0);
}

TEST(GameControllerSounds, QuickWrongKeysGiveOneTryAgainAndTheRightKeyDuringItStillCounts) {
    ListeningScene s;
    s.untilKeysActive();
    for (int i = 0; i < 3; ++i) s.game->pressImageKeyGameSounds(s.wrongKey());
    s.h.seconds(0.1);
    s.game->pressImageKeyGameSounds(s.wrongKey());
    EXPECT_EQ(s.clipsPlayed("ENG/inst_try_again"), 1);
    EXPECT_TRUE(s.game->imageKeyboardIsActive);
    s.game->pressImageKeyGameSounds(s.game->indexKeyAnswer);
    EXPECT_EQ(s.clipsPlayed("ENG/inst_correct"), 1);
    EXPECT_FALSE(s.game->imageKeyboardIsActive);
    // After the clip a wrong key may ask again.
    s.untilKeysActive();
    s.h.seconds(instructionLength(SoundsLangManager::AUDIO_INST_TRY_AGAIN));
    EXPECT_TRUE(s.game->Cantry);
    s.game->pressImageKeyGameSounds(s.wrongKey());
    EXPECT_EQ(s.clipsPlayed("ENG/inst_try_again"), 2);
}

TEST(GameControllerSounds, ARightKeyIsPraisedAndTheNextThingIsAsked) {
    ListeningScene s(MultilanguageManager::POR);
    s.untilKeysActive();
    int thing = s.game->indexWordSelect;
    s.tapKey(s.key(s.game->indexKeyAnswer));
    EXPECT_EQ(s.clips("GameControllerSounds").back(), "Game/MultilangSounds/POR/inst_correct");
    s.h.seconds(instructionLength(SoundsLangManager::AUDIO_INST_CORRECT) + 0.55);
    EXPECT_NE(s.game->indexWordSelect, thing);
    EXPECT_EQ(s.clips("GameControllerSounds").back(),
              std::string("Game/MultilangSounds/POR/thing_") + kThings[s.game->indexWordSelect]);
    EXPECT_EQ(s.game->textQuestionGameSounds->text(), gamestest::text("wordsGameSounds", s.game->indexWordSelect));
    EXPECT_EQ(s.clipsPlayed("inst_right_img"), 1);
    EXPECT_EQ(s.h.errors(), "");
}

TEST(GameControllerSounds, TheSameThingIsNeverAskedTwiceInARow) {
    for (uint32_t seed : {1u, 2u, 3u}) {
        ListeningScene s(MultilanguageManager::ENG, seed);
        int last = s.game->indexWordSelect;
        EXPECT_NE(last, 0);  // the one "before" the first question
        for (int q = 0; q < 40; ++q) {
            s.untilKeysActive();
            s.game->pressImageKeyGameSounds(s.game->indexKeyAnswer);
            ASSERT_TRUE(s.runUntil([&] { return s.clipsPlayed("thing_" + std::string(kThings[s.game->indexWordSelect])) > 0 &&
                                                 s.game->lastIndexWordSelectGameSounds != last; }));
            EXPECT_NE(s.game->indexWordSelect, last) << q;
            EXPECT_EQ(s.game->orderWordsGameSounds[size_t(s.game->indexKeyAnswer)], s.game->indexWordSelect);
            last = s.game->indexWordSelect;
        }
    }
}
