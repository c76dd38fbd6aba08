#include <gtest/gtest.h>

#include "computer/abc/abc_scene.h"
#include "computer/abc/game_controller_abc.h"
#include "engine/anim/animator.h"
#include "engine/render/sprite_renderer.h"
#include "keyboard_games_fixture.h"

using Model::MultilanguageManager;

namespace {

struct ABCScene : gamestest::GameScene<GameControllerABC> {
    explicit ABCScene(int lang = MultilanguageManager::ENG, const std::string& device = "en")
        : GameScene(abc::SCENE_NAME, abc::buildABCScene, lang, device) {}
    void type(int key) {
        h.key(std::string(1, char('a' + key)));
        h.seconds(0.2);
    }
    bool prompt() const { return game->pressKeyAnimation->activeSelf(); }
    bool hint() const { return game->pressTutoAnimationGameABC->activeSelf(); }
    int shownThings() const {
        int n = 0;
        for (auto* set : {&ui->AnimationObjectABC, &ui->AnimationObjectABC_ESP, &ui->AnimationObjectABC_POR})
            for (auto& t : *set) n += t->activeSelf() ? 1 : 0;
        return n;
    }
};

}  // namespace

TEST(GameControllerABC, StartsOnTheOldScreenWithThePromptSpoken) {
    ABCScene s;
    ASSERT_TRUE(s.game && s.ui);
    EXPECT_TRUE(s.ui->devices[2]->activeSelf());
    EXPECT_FALSE(s.ui->devices[0]->activeSelf());
    EXPECT_TRUE(s.ui->keyboards[0]->activeSelf());
    EXPECT_TRUE(s.prompt());
    EXPECT_FALSE(s.hint());
    EXPECT_GE(s.clipsPlayed("ENG/inst_touch_btn"), 1);
    EXPECT_EQ(s.shownThings(), 0);
    // 26 things per language, none of their pictures loaded before it is shown.
    ASSERT_EQ(s.ui->AnimationObjectABC.size(), 26u);
    ASSERT_EQ(s.ui->AnimationObjectABC_ESP.size(), 26u);
    ASSERT_EQ(s.ui->AnimationObjectABC_POR.size(), 26u);
    for (auto* p : s.h.engine().findComponents<LazyPicture>(true)) EXPECT_FALSE(p->picture.loaded());
    EXPECT_EQ(s.h.errors(), "");
}

TEST(GameControllerABC, AKeyShowsTheThingOfTheAppLanguageWithItsWordAndVoice) {
    // The device speaks English; the app is in Spanish.
    ABCScene s(MultilanguageManager::SPA, "en");
    s.type(11);
    EXPECT_FALSE(s.prompt());
    EXPECT_EQ(s.shownThings(), 1);
    eng::Object* thing = s.ui->AnimationObjectABC_ESP[11].get();
    EXPECT_TRUE(thing->activeSelf());
    EXPECT_EQ(thing->get<eng::SpriteRenderer>()->sprite().name, "Pictures/Words/SPA/L");
    EXPECT_TRUE(thing->get<eng::Animator>()->isInState("normal"));
    EXPECT_EQ(s.game->textSampleGameABC->text(), "<color=#E55240>L</color>eón");
    EXPECT_EQ(s.clipsPlayed("SPA/word_l"), 1);
    // The next key hides it and shows its own.
    s.type(0);
    EXPECT_FALSE(thing->activeSelf());
    EXPECT_TRUE(s.ui->AnimationObjectABC_ESP[0]->activeSelf());
    EXPECT_EQ(s.shownThings(), 1);
    EXPECT_EQ(s.game->textSampleGameABC->text(), "<color=#E55240>A</color>vión");
    EXPECT_EQ(s.h.errors(), "");
}

TEST(GameControllerABC, TheHintShowsWithEveryThingButFAndTheYOfEnglishAndSpanish) {
    struct Case {
        int lang, key;
        bool hint;
    } cases[] = {
        {MultilanguageManager::ENG, 5, false}, {MultilanguageManager::SPA, 5, false},
        {MultilanguageManager::POR, 5, false}, {MultilanguageManager::ENG, 24, false},
        {MultilanguageManager::SPA, 24, false}, {MultilanguageManager::POR, 24, true},
        {MultilanguageManager::ENG, 6, true},  {MultilanguageManager::POR, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.lang) + "/" + std::to_string(c.key));
        ABCScene s(c.lang);
        s.type(c.key);
        EXPECT_EQ(s.hint(), c.hint);
    }
}

TEST(GameControllerABC, ThePromptAndItsVoiceComeBackAfterTheLastKeyAndTheVoiceRepeats) {
    ABCScene s;
    s.h.seconds(1);
    s.type(2);
    int spoken = s.clipsPlayed("ENG/inst_touch_btn");
    // Keys keep it away: 5.5 s after the last one.
    s.h.seconds(4.0);
    s.type(3);  // its event came 0.05 s ago
    s.h.seconds(5.4);
    EXPECT_FALSE(s.prompt());
    EXPECT_EQ(s.clipsPlayed("ENG/inst_touch_btn"), spoken);
    s.h.seconds(0.1);
    EXPECT_TRUE(s.prompt());
    EXPECT_EQ(s.clipsPlayed("ENG/inst_touch_btn"), spoken + 1);
    s.h.seconds(6.4);
    EXPECT_EQ(s.clipsPlayed("ENG/inst_touch_btn"), spoken + 1);
    s.h.seconds(0.2);
    EXPECT_EQ(s.clipsPlayed("ENG/inst_touch_btn"), spoken + 2);
    s.h.seconds(6.5);
    EXPECT_EQ(s.clipsPlayed("ENG/inst_touch_btn"), spoken + 3);
    // A key stops the repeats.
    s.type(4);
    s.h.seconds(5.0);
    EXPECT_EQ(s.clipsPlayed("ENG/inst_touch_btn"), spoken + 3);
}
