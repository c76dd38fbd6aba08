#include <gtest/gtest.h>

#include <cmath>

#include "computer_fixture.h"
#include "engine/audio/source.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text.h"
#include "engine/tween/tween.h"
#include "shell/game_data.h"

using computertest::ComputerScene;
using Model::MultilanguageManager;

namespace {

std::vector<bool> shownKeyboards(GameUI& ui) {
    std::vector<bool> out;
    for (auto& k : ui.keyboards) out.push_back(k->activeSelf());
    return out;
}

bool highlightOn(GameUI& ui, int key) { return ui.ABCKeys[size_t(key)]->child(2)->activeSelf(); }

}  // namespace

TEST(GameUI, BuilderMakesDevicesKeyboardsAndKeysInEnumerationOrder) {
    ComputerScene s;
    GameUI& ui = s.ui();
    ASSERT_EQ(ui.devices.size(), 3u);
    ASSERT_EQ(ui.keyboards.size(), 6u);
    ASSERT_EQ(ui.ABCKeys.size(), 26u);
    EXPECT_EQ(ui.devices[0]->name, "DeviceScreen");
    EXPECT_EQ(ui.devices[1]->name, "DeviceTablet");
    EXPECT_EQ(ui.devices[2]->name, "DeviceOldScreen");
    const char* boards[] = {"KeyboardABC", "KeyboardImage", "KeyboardGame", "KeyboardNumbers", "KeyboardOptions",
                            "KeyboardOldABC"};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(ui.keyboards[size_t(i)]->name, boards[i]);
    for (int i = 0; i < 26; ++i) {
        eng::Object& key = *ui.ABCKeys[size_t(i)];
        ASSERT_GE(key.childCount(), 3);
        EXPECT_EQ(key.child(0)->get<eng::TextLabel>()->text(), std::string(1, char('A' + i)));
        EXPECT_EQ(key.child(2)->name, "Highlight");
        EXPECT_FALSE(key.child(2)->activeSelf());
        EXPECT_TRUE(key.isChildOf(ui.keyboards[0].get()));
    }
    EXPECT_EQ(ui.optionsTextKeyBoard.size(), 3u);
    EXPECT_EQ(ui.gameKeyboardKeys.size(), size_t(computer::GAME_KEYS));
    EXPECT_EQ(s.pc.keyboard(GameUI::Keyboard::Image).keys.size(), size_t(GameData::IMAGE_KEYS_LENGTH));
    EXPECT_EQ(s.pc.keyboard(GameUI::Keyboard::OldABC).keys.size(), 26u);
    // Nothing is shown until a game chooses.
    for (auto& d : ui.devices) EXPECT_FALSE(d->activeSelf());
    for (bool shown : shownKeyboards(ui)) EXPECT_FALSE(shown);
    EXPECT_TRUE(ui.computerBackground);
    EXPECT_EQ(s.h.errors(), "");
}

TEST(GameUI, SelectKeyBoardShowsOneAllOrNone) {
    ComputerScene s;
    GameUI& ui = s.ui();
    std::vector<bool> none(6, false), all(6, true);
    struct Case {
        int id;
        std::vector<bool> shown;
    } cases[] = {
        {0, {true, false, false, false, false, false}}, {3, {false, false, false, true, false, false}},
        {5, {false, false, false, false, false, true}}, {int(GameUI::Keyboard::None), none},
        {int(GameUI::Keyboard::All), all},              {8, none},
        {-1, none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        ui.selectKeyBoardId(int(GameUI::Keyboard::All));
        ui.selectKeyBoardId(c.id);
        EXPECT_EQ(shownKeyboards(ui), c.shown);
    }
    ui.selectKeyBoard(GameUI::Keyboard::All);
    EXPECT_EQ(shownKeyboards(ui), all);
    ui.selectKeyBoard(GameUI::Keyboard::None);
    EXPECT_EQ(shownKeyboards(ui), none);
}

TEST(GameUI, SelectDeviceShowsOnlyThatDeviceAndDeactivateHidesEverything) {
    ComputerScene s;
    GameUI& ui = s.ui();
    ui.selectKeyBoard(GameUI::Keyboard::ABC);
    for (int d = 0; d < 3; ++d) {
        ui.selectDeviceId(d);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(ui.devices[size_t(i)]->activeSelf(), i == d);
    }
    ui.selectDevice(GameUI::Device::Tablet);
    EXPECT_TRUE(ui.devices[1]->activeSelf());
    ui.deactivateDevice();
    for (auto& d : ui.devices) EXPECT_FALSE(d->activeSelf());
    for (bool shown : shownKeyboards(ui)) EXPECT_FALSE(shown);
    // A device that does not exist: logged, nothing shown, no crash.
    ui.selectDeviceId(3);
    for (auto& d : ui.devices) EXPECT_FALSE(d->activeSelf());
    EXPECT_NE(s.h.errors().find("no device 3"), std::string::npos);
}

TEST(GameUI, HighlightsOnlyWhileTheAlphabetKeyboardIsShown) {
    ComputerScene s;
    GameUI& ui = s.ui();
    ui.selectKeyBoard(GameUI::Keyboard::Numbers);
    ui.highLightKey(4, true);
    EXPECT_FALSE(highlightOn(ui, 4));
    ui.selectKeyBoard(GameUI::Keyboard::ABC);
    ui.highLightKey(4, true);
    ui.highLightKey(7, true);
    EXPECT_TRUE(highlightOn(ui, 4));
    ui.resetHighLightKeyboardComplete();
    EXPECT_FALSE(highlightOn(ui, 4));
    EXPECT_FALSE(highlightOn(ui, 7));
    EXPECT_FALSE(ui.isBlinking);
}

TEST(GameUI, BlinkIsHalfASecondOnAndOff) {
    ComputerScene s;
    GameUI& ui = s.ui();
    ui.selectKeyBoard(GameUI::Keyboard::ABC);
    ui.highLightBlinkKey(9, true);
    s.h.frames(1);
    EXPECT_TRUE(highlightOn(ui, 9));
    s.h.seconds(0.4);
    EXPECT_TRUE(highlightOn(ui, 9));
    s.h.seconds(0.2);  // 0.6 s: off half
    EXPECT_FALSE(highlightOn(ui, 9));
    s.h.seconds(0.5);  // 1.1 s: on again
    EXPECT_TRUE(highlightOn(ui, 9));
}

TEST(GameUI, BlinkStoppedInItsOnHalfEndsDarkWithinOneSecond) {
    ComputerScene s;
    GameUI& ui = s.ui();
    ui.selectKeyBoard(GameUI::Keyboard::ABC);
    ui.highLightBlinkKey(3, true);
    s.h.seconds(0.2);
    ASSERT_TRUE(highlightOn(ui, 3));
    ui.highLightBlinkKey(3, false);
    s.h.seconds(1.0);
    EXPECT_FALSE(highlightOn(ui, 3));
    EXPECT_FALSE(ui.isRoutineRunning("blinkKey"));
    // And it stays dark.
    s.h.seconds(1.5);
    EXPECT_FALSE(highlightOn(ui, 3));
}

TEST(GameUI, OneFalseStopsEveryBlink) {
    ComputerScene s;
    GameUI& ui = s.ui();
    ui.selectKeyBoard(GameUI::Keyboard::ABC);
    ui.highLightBlinkKey(1, true);
    ui.highLightBlinkKey(2, true);
    s.h.seconds(0.1);
    EXPECT_TRUE(highlightOn(ui, 1));
    EXPECT_TRUE(highlightOn(ui, 2));
    ui.highLightBlinkKey(1, false);
    s.h.seconds(1.05);
    EXPECT_FALSE(highlightOn(ui, 1));
    EXPECT_FALSE(highlightOn(ui, 2));
    EXPECT_FALSE(ui.isRoutineRunning("blinkKey"));
}

TEST(GameUI, PicturesFollowTheAppLanguageNotTheDevice) {
    struct Case {
        const char* device;
        int app;
        const char* folder;
    } cases[] = {
        {"es", MultilanguageManager::ENG, "ENG"},  // Spanish device, English chosen in the app
        {"pt", MultilanguageManager::ENG, "ENG"},  // the usual Portuguese device: the app starts in English
        {"en", MultilanguageManager::SPA, "SPA"},
        {"es", MultilanguageManager::POR, "POR"},
        {"pt", MultilanguageManager::POR, "POR"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.device) + " device, app language " + std::to_string(c.app));
        ComputerScene s(c.device, c.app);
        ASSERT_EQ(MultilanguageManager::instance->LANG, c.app);
        EXPECT_EQ(s.ui().language, c.device);
        for (int k : {0, 12, 25}) {
            eng::Sprite picture = s.ui().getImageObjectABC(k);
            EXPECT_TRUE(picture.valid());
            EXPECT_EQ(picture.name, std::string("Pictures/Words/") + c.folder + "/" + char('A' + k));
        }
        // A language change in the app is followed at once.
        MultilanguageManager::instance->changeLanguage(MultilanguageManager::SPA);
        EXPECT_EQ(s.ui().getImageObjectABC(3).name, "Pictures/Words/SPA/D");
    }
}

TEST(GameUI, LetterPicturesLoadOnlyWhenAskedFor) {
    ComputerScene s;
    for (auto& slot : s.ui().ImageObjectABC_POR) EXPECT_FALSE(slot.loaded());
    // Loaded when asked for; what shows it holds it from then on, not the slot.
    EXPECT_TRUE(s.ui().getImageObjectABC(2).valid());
    EXPECT_FALSE(s.ui().ImageObjectABC[2].loaded());
    EXPECT_FALSE(s.ui().ImageObjectABC[3].loaded());
    EXPECT_FALSE(s.ui().getImageObjectABC(26).valid());
    EXPECT_NE(s.h.errors().find("no picture 26"), std::string::npos);
}

TEST(GameUI, NoneAfterARockingPictureLeavesItUprightAndStill) {
    ComputerScene s;
    eng::Object* pic = s.h.engine().create("Picture");
    pic->setLocalPosition({1, 2, 0});
    s.ui().addAnimation(pic, GameData::ROTAION);
    s.h.seconds(0.7);
    ASSERT_GT(std::abs(pic->localEuler().z), 1.0f);
    s.ui().addAnimation(pic, GameData::NONE);
    s.h.seconds(1.3);
    float z = pic->localEuler().z;
    EXPECT_NEAR(std::remainder(z, 360.0f), 0.0f, 1e-4);
    EXPECT_EQ(pic->localScale(), eng::Vec3::one());
    EXPECT_EQ(pic->localPosition(), (eng::Vec3{1, 2, 0}));
    EXPECT_FALSE(eng::tween::isTweening(pic));
}

TEST(GameUI, AnimationKindsMoveAsDescribed) {
    ComputerScene s;
    eng::Object* pic = s.h.engine().create("Picture");
    // Pulse: towards 1.1 in 2 s and back.
    s.ui().addAnimation(pic, GameData::SCALE);
    s.h.seconds(2.0);
    EXPECT_NEAR(pic->localScale().x, 1.1f, 0.01f);
    s.h.seconds(2.0);
    EXPECT_NEAR(pic->localScale().x, 1.0f, 0.01f);
    // Rock: from -20 to +20 degrees.
    s.ui().addAnimation(pic, GameData::ROTAION);
    EXPECT_NEAR(std::remainder(pic->localEuler().z, 360.0f), -20.0f, 0.01f);
    EXPECT_EQ(pic->localScale(), eng::Vec3::one());
    s.h.seconds(2.0);
    EXPECT_NEAR(std::remainder(pic->localEuler().z, 360.0f), 20.0f, 0.5f);
    // Slide: 0.5 left of where it rests, then 1 to the right of that, at even speed.
    s.ui().addAnimation(pic, GameData::TRANSITION);
    EXPECT_NEAR(std::remainder(pic->localEuler().z, 360.0f), 0.0f, 1e-4);
    EXPECT_NEAR(pic->localPosition().x, -0.5f, 1e-4);
    s.h.seconds(1.0);
    EXPECT_NEAR(pic->localPosition().x, 0.0f, 0.02f);
    s.h.seconds(1.0);
    EXPECT_NEAR(pic->localPosition().x, 0.5f, 0.02f);
}

TEST(GameUI, SlidesStoppedPartWayDoNotWanderOff) {
    ComputerScene s;
    eng::Object* pic = s.h.engine().create("Picture");
    pic->setLocalPosition({2, 0, 0});
    for (int i = 0; i < 10; ++i) {
        s.ui().addAnimation(pic, GameData::TRANSITION);
        s.h.seconds(0.3 + 0.17 * i);
    }
    s.ui().addAnimation(pic, GameData::NONE);
    EXPECT_EQ(pic->localPosition(), (eng::Vec3{2, 0, 0}));
}

TEST(GameUI, PopInGrowsFromNothingAfterItsDelay) {
    ComputerScene s;
    eng::Object* pic = s.h.engine().create("Picture");
    auto* r = pic->add<eng::SpriteRenderer>();
    s.ui().animateImageIn(r, 0.5f);
    EXPECT_EQ(pic->localScale(), (eng::Vec3{0, 0, 0}));
    s.h.seconds(0.45);
    EXPECT_NEAR(pic->localScale().x, 0.0f, 1e-4);
    s.h.seconds(0.85);
    EXPECT_NEAR(pic->localScale().x, 1.0f, 1e-4);
}

TEST(GameUI, OptionsAndGameKeyFaces) {
    ComputerScene s;
    GameUI& ui = s.ui();
    ui.updateOptionsKeyBoard({"cat", "dog", "sun", "extra"});
    EXPECT_EQ(ui.optionsTextKeyBoard[0]->text(), "cat");
    EXPECT_EQ(ui.optionsTextKeyBoard[2]->text(), "sun");
    ui.updateOptionsKeyBoard({"only", "two"});
    EXPECT_EQ(ui.optionsTextKeyBoard[0]->text(), "cat");
    EXPECT_NE(s.h.errors().find("three texts"), std::string::npos);

    ui.showTextGameKeyboard(false);
    for (auto& k : ui.gameKeyboardKeys) {
        EXPECT_FALSE(k->child(0)->activeSelf());
        EXPECT_TRUE(k->child(1)->activeSelf());
    }
    ui.showTextGameKeyboard(true);
    for (auto& k : ui.gameKeyboardKeys) {
        EXPECT_TRUE(k->child(0)->activeSelf());
        EXPECT_FALSE(k->child(1)->activeSelf());
    }
}

TEST(GameUI, OneSourceForItsSoundsEachCuttingOffTheLast) {
    ComputerScene s;
    GameUI& ui = s.ui();
    ASSERT_TRUE(ui.audioSource);
    ASSERT_TRUE(ui.espArticleAudio.size() == 2 && ui.espArticleAudio[1] && ui.successSound);
    float article = ui.playEspArticleAudio(1);
    EXPECT_FLOAT_EQ(article, float(ui.espArticleAudio[1]->length()));
    EXPECT_GT(article, 0.0f);
    EXPECT_EQ(ui.audioSource->clip, ui.espArticleAudio[1]);
    EXPECT_FLOAT_EQ(ui.playAudio(ui.successSound), float(ui.successSound->length()));
    s.h.frames(1);
    EXPECT_EQ(ui.audioSource->voiceCount(), 1);  // the article was cut off
    EXPECT_EQ(ui.audioSource->clip, ui.successSound);
    EXPECT_EQ(ui.playEspArticleAudio(2), 0.0f);
    EXPECT_NE(s.h.errors().find("no article 2"), std::string::npos);
}
