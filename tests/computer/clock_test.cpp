#include <gtest/gtest.h>

#include "computer/clock/alarm_clock.h"
#include "computer/clock/clock.h"
#include "computer/clock/clock_scene.h"
#include "computer/clock/game_controller_clock.h"
#include "computer_fixture.h"
#include "engine/render/text.h"
#include "localisation/sounds_lang_manager.h"

using Model::MultilanguageManager;
using Target = GameControllerClock::Target;

namespace {

struct ClockScene {
    testkit::Headless h;
    GameControllerClock* game = nullptr;

    explicit ClockScene(int appLang = MultilanguageManager::ENG, int fps = 30) : h(computertest::options("en", fps)) {
        h.engine().prefs().setInt("LENGUAGE", appLang);
        h.engine().setBuildList({{clockgame::SCENE_NAME, clockgame::buildClockScene}});
        h.engine().loadSceneNow(0);
        game = h.engine().findComponent<GameControllerClock>();
        h.frames(1);
    }
    int clipsPlayed(const std::string& name) { return computertest::clipsEndingWith(h.trace(), name); }
    void waitUntil(const std::function<bool()>& done, double limit = 30) {
        for (double t = 0; t < limit && !done(); t += 0.02) h.seconds(0.02);
    }
    void waitLive() {
        waitUntil([&] { return game->clockIsActive; });
        ASSERT_TRUE(game->clockIsActive);
    }
    // One press and the hour it makes pass.
    void passHour() {
        int before = game->hourADD;
        game->addOneHour();
        waitUntil([&] { return game->hourADD != before; }, 5);
    }
    std::string shown() { return game->digitalClock->text(); }
};

}  // namespace

TEST(GameControllerClock, TargetsFromTheHour) {
    struct Case {
        int hour, drawn;
        Target want;
    } cases[] = {
        {6, 3, {9, 9, SoundsLangManager::AUDIO_INST_IN_THE_MORNING}},
        {6, 4, {10, 10, SoundsLangManager::AUDIO_INST_IN_THE_MORNING}},
        {9, 3, {12, 12, SoundsLangManager::AUDIO_INST_IN_THE_AFTERNOON}},
        {9, 4, {14, 2, SoundsLangManager::AUDIO_INST_IN_THE_AFTERNOON}},
        {16, 3, {19, 7, SoundsLangManager::AUDIO_INST_IN_THE_AFTERNOON}},
        {16, 4, {20, 8, SoundsLangManager::AUDIO_INST_AT_NIGHT}},
        {20, 4, {24, 12, SoundsLangManager::AUDIO_INST_AT_NIGHT}},
        {21, 4, {2, 2, SoundsLangManager::AUDIO_INST_IN_THE_MORNING}},
    };
    for (const auto& c : cases) {
        Target t = GameControllerClock::targetFrom(c.hour, c.drawn);
        EXPECT_EQ(t.finalHour, c.want.finalHour) << c.hour << "+" << c.drawn;
        EXPECT_EQ(t.hourObjective, c.want.hourObjective) << c.hour << "+" << c.drawn;
        EXPECT_EQ(t.dayPeriod, c.want.dayPeriod) << c.hour << "+" << c.drawn;
    }
    // From 22 on, always 2 in the morning.
    for (int hour = 22; hour <= 24; ++hour)
        for (int drawn : {3, 4}) {
            Target t = GameControllerClock::targetFrom(hour, drawn);
            EXPECT_EQ(t.finalHour, 2);
            EXPECT_EQ(t.dayPeriod, SoundsLangManager::AUDIO_INST_IN_THE_MORNING);
        }
}

TEST(GameControllerClock, NoonReadsPmMidnightAm) {
    EXPECT_EQ(GameControllerClock::fullHourText(12, 12), "12:00 PM");
    EXPECT_EQ(GameControllerClock::fullHourText(12, 24), "12:00 AM");
    EXPECT_EQ(GameControllerClock::fullHourText(1, 1), "01:00 AM");
    EXPECT_EQ(GameControllerClock::fullHourText(9, 9), "09:00 AM");
    // While midnight's minutes pass, still AM; noon's, PM.
    EXPECT_EQ(GameControllerClock::passingText(12, 5, 24), "12:05  AM");
    EXPECT_EQ(GameControllerClock::passingText(12, 55, 12), "12:55  PM");
    EXPECT_EQ(GameControllerClock::passingText(7, 5, 7), "07:05  AM");
    EXPECT_EQ(GameControllerClock::passingText(11, 30, 23), "11:30  PM");
}

TEST(GameControllerClock, StartsAtSixAskingNineOrTenInTheMorningAndRingsThere) {
    ClockScene s;
    ASSERT_TRUE(s.game);
    EXPECT_EQ(s.shown(), "06:00 AM");
    EXPECT_TRUE(s.game->finalHour == 9 || s.game->finalHour == 10);
    EXPECT_EQ(s.game->DayPeriod, SoundsLangManager::AUDIO_INST_IN_THE_MORNING);
    for (auto& kb : s.game->gameUI->keyboards) EXPECT_FALSE(kb->activeSelf());
    EXPECT_FALSE(s.game->button->activeSelf());
    // Presses before the question has been asked do nothing.
    s.game->addOneHour();
    s.h.seconds(0.5);
    EXPECT_EQ(s.game->hourADD, 6);
    s.waitLive();
    EXPECT_TRUE(s.game->button->activeSelf());
    EXPECT_EQ(s.clipsPlayed("/inst_set_clock"), 1);
    EXPECT_EQ(s.clipsPlayed("/number_" + std::to_string(s.game->hourObjective)), 1);
    EXPECT_EQ(s.clipsPlayed("/inst_in_the_morning"), 1);
    int target = s.game->finalHour;
    while (s.game->hourADD < target) {
        s.passHour();
        if (s.game->hourADD < target) {
            EXPECT_TRUE(s.game->clockIsActive);
            EXPECT_EQ(s.shown(), GameControllerClock::passingText(s.game->displayHour, 0, s.game->hourADD));
        }
    }
    EXPECT_EQ(s.shown(), GameControllerClock::fullHourText(target, target));
    EXPECT_EQ(s.clipsPlayed("Sounds/alarm"), 1);
    EXPECT_EQ(s.game->ring->state(), "ring");
    EXPECT_FALSE(s.game->clockIsActive);
    // "ring" plays once and comes back to "normal"; praise, then the next target 2 or 3 hours on.
    s.h.seconds(AlarmClock::RING_TIME + 0.2);
    EXPECT_EQ(s.game->ring->state(), "normal");
    s.waitUntil([&] { return s.clipsPlayed("/inst_set_clock") == 2; });
    EXPECT_EQ(s.clipsPlayed("/inst_correct"), 1);
    int ahead = s.game->finalHour - target;
    EXPECT_GE(ahead, 2) << s.game->finalHour;  // from the hour before the one shown; 13 becomes 14
    EXPECT_LE(ahead, 4) << s.game->finalHour;
    EXPECT_EQ(s.h.errors(), "");
}

TEST(GameControllerClock, AroundTheClockMidnightThenOneAm) {
    ClockScene s(MultilanguageManager::POR);
    s.waitLive();
    std::vector<std::string> fullHours;
    // Press whenever the button is live until the clock has gone past midnight.
    for (int guard = 0; guard < 400 && !(s.game->hourADD == 1 && !fullHours.empty()); ++guard) {
        s.waitLive();
        int before = s.game->hourADD;
        s.passHour();
        if (s.game->hourADD == 12 || s.game->hourADD == 24 || s.game->hourADD == 1)
            fullHours.push_back(std::to_string(s.game->hourADD) + " " + s.shown());
        ASSERT_NE(s.game->hourADD, before);
        if (s.game->hourADD == 1) break;
    }
    ASSERT_GE(fullHours.size(), 3u);
    auto has = [&](const std::string& s2) { return std::find(fullHours.begin(), fullHours.end(), s2) != fullHours.end(); };
    EXPECT_TRUE(has("12 12:00  PM") || has("12 12:00 PM"));
    EXPECT_TRUE(has("24 12:00  AM") || has("24 12:00 AM"));
    EXPECT_TRUE(has("1 01:00  AM") || has("1 01:00 AM"));
    // Before midnight the clock asked for two in the morning: "duas", the hour's own word.
    EXPECT_GE(s.clipsPlayed("POR/hour_2"), 1);
    EXPECT_EQ(s.clipsPlayed("POR/number_2"), 0);
    EXPECT_EQ(s.h.errors(), "");
}

TEST(GameControllerClock, APressInTheWaitHoldsTheQuestionBackUntilTheHourHasPassed) {
    ClockScene s;
    s.waitLive();
    s.h.seconds(3);
    s.game->addOneHour();
    s.h.seconds(1);
    EXPECT_EQ(s.game->hourADD, 7);
    // The wait starts again after the hour: no question until 6 s after it.
    s.h.seconds(4.5);
    EXPECT_EQ(s.clipsPlayed("/inst_set_clock"), 1);
    s.h.seconds(1.5);
    EXPECT_EQ(s.clipsPlayed("/inst_set_clock"), 2);
}

TEST(GameControllerClock, AQuestionEndingDuringAnHourRestartsItAtMinuteZero) {
    ClockScene s(MultilanguageManager::ENG, 60);
    s.waitLive();
    // The repeated question, pressed into just before it ends.
    s.waitUntil([&] { return s.clipsPlayed("/inst_set_clock") == 2; });
    auto period = SoundsLangManager::instance->getSoundInstructions(s.game->DayPeriod);
    s.waitUntil([&] { return s.clipsPlayed("/inst_in_the_morning") == 2; });
    s.h.seconds(period->length() - 0.1);
    ASSERT_TRUE(s.game->clockIsActive);
    s.game->addOneHour();
    s.h.seconds(0.3);
    // The question ended mid-hour: the hour stopped where it was, the button is live again.
    EXPECT_EQ(s.game->hourADD, 6);
    EXPECT_TRUE(s.game->clockIsActive);
    EXPECT_GT(s.game->minutesADD, 0);
    s.game->addOneHour();
    s.h.frames(1);
    EXPECT_LE(s.game->minutesADD, 2 * GameControllerClock::TIME_PROGRESS);
    s.h.seconds(0.5);
    EXPECT_EQ(s.game->hourADD, 7);
}

TEST(GameControllerClock, PortugueseSaysDuasForTwo) {
    {
        ClockScene s(MultilanguageManager::POR);
        s.game->hourObjective = 2;
        ASSERT_TRUE(s.game->hourClip());
        EXPECT_EQ(s.game->hourClip()->path(), "Game/MultilangSounds/POR/hour_2");
        s.game->hourObjective = 10;
        EXPECT_EQ(s.game->hourClip()->path(), "Game/MultilangSounds/POR/number_10");
    }
    ClockScene e(MultilanguageManager::ENG);
    e.game->hourObjective = 2;
    EXPECT_EQ(e.game->hourClip()->path(), "Game/MultilangSounds/ENG/hour_2");
}

TEST(AnalogueClock, DragsMapToHoursAndMinutesReportedOnce) {
    ClockScene s;
    auto all = s.h.engine().findComponents<Clock>(true);
    Clock* clock = all.empty() ? nullptr : all[0];
    ASSERT_TRUE(clock);
    EXPECT_FALSE(clock->object().activeInHierarchy());
    std::vector<int> hours, minutes;
    clock->addChangeHourCallback([&](int h) { hours.push_back(h); });
    clock->addChangeMinutesCallback([&](int m) { minutes.push_back(m); });
    eng::Vec2 c = clock->origin->position().xy();
    clock->touchMoved(c + eng::Vec2{0, 2});
    clock->touchMoved(c + eng::Vec2{0.1f, 2});  // the same place: not reported again
    clock->touchMoved(c + eng::Vec2{2, 0});
    EXPECT_EQ(hours, (std::vector<int>{12, 3}));
    clock->changeToMinutes();
    clock->touchMoved(c + eng::Vec2{0, 2});  // blocked until the finger is lifted
    EXPECT_TRUE(minutes.empty());
    clock->touchEnded();
    clock->touchMoved(c + eng::Vec2{0, 2});
    clock->touchMoved(c + eng::Vec2{2, 0});
    clock->touchMoved(c + eng::Vec2{-2, 0});
    EXPECT_EQ(minutes, (std::vector<int>{0, 15, 45}));
    EXPECT_EQ(Clock::place(-10), 12);
    EXPECT_EQ(Clock::place(16), 1);
}
