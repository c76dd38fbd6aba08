#include <gtest/gtest.h>

#include <vector>

#include "computer/physical_keyboard.h"
#include "computer_fixture.h"
#include "engine/render/mask.h"  // completes SpriteRenderer
#include "engine/render/sprite_renderer.h"

using computertest::ComputerScene;

namespace {

// Times (unscaled) at which a key raised its event.
struct EventLog {
    std::vector<double> times;
    void listen(eng::Engine& e, ComputerKey& key) {
        key.onTouched.add([this, &e] { times.push_back(e.time().unscaledTime); });
    }
};

struct KeyScene : ComputerScene {
    ComputerKey* a;
    EventLog events;
    KeyScene() {
        ui().selectKeyBoard(GameUI::Keyboard::ABC);
        h.frames(1);  // the keys' first frame
        a = &key(GameUI::Keyboard::ABC, 0);
        events.listen(h.engine(), *a);
    }
    eng::Vec3 label() const { return a->textLetter->localPosition(); }
    bool pressedFace() const { return a->face->sprite() == a->spritePressed; }
};

}  // namespace

TEST(ComputerKey, FirstFrameTakesItsPartsFromTheKey) {
    KeyScene s;
    ASSERT_TRUE(s.a->isStart);
    EXPECT_EQ(s.a->textLetter.get(), s.a->object().child(0));
    EXPECT_EQ(s.a->highlight.get(), s.a->object().child(2));
    EXPECT_EQ(s.a->originPosition, s.a->object().child(0)->localPosition());
    EXPECT_TRUE(s.a->face);
    EXPECT_TRUE(s.a->spriteNormal.valid());
    EXPECT_TRUE(s.a->spritePressed.valid());
    EXPECT_FALSE(s.a->spriteNormal == s.a->spritePressed);
}

TEST(ComputerKey, PressSinksTheLabelAndRaisesTheEventLater) {
    KeyScene s;
    eng::Vec3 rest = s.label();
    s.a->highlight->setActive(true);
    double pressedAt = s.h.engine().time().unscaledTime;
    s.a->press();
    EXPECT_NEAR(s.label().y, rest.y + ComputerKey::MOVE_RANGE, 1e-6);
    EXPECT_TRUE(s.pressedFace());
    EXPECT_FALSE(s.a->highlight->activeSelf());
    s.h.seconds(0.1);
    EXPECT_TRUE(s.events.times.empty());
    s.a->release();
    EXPECT_EQ(s.label(), rest);
    EXPECT_FALSE(s.pressedFace());
    s.h.seconds(0.1);
    ASSERT_EQ(s.events.times.size(), 1u);
    EXPECT_NEAR(s.events.times[0] - pressedAt, ComputerKey::TOUCH_EVENT_DELAY, 1.0 / 60 + 1e-9);
}

TEST(ComputerKey, TwoPressesATenthApartGiveTwoEvents) {
    KeyScene s;
    double t0 = s.h.engine().time().unscaledTime;
    s.a->press();
    s.a->release();
    s.h.seconds(0.1);
    double t1 = s.h.engine().time().unscaledTime;
    s.a->press();
    s.a->release();
    s.h.seconds(0.5);
    ASSERT_EQ(s.events.times.size(), 2u);
    EXPECT_NEAR(s.events.times[0] - t0, 0.15, 1.0 / 60 + 1e-9);
    EXPECT_NEAR(s.events.times[1] - t1, 0.15, 1.0 / 60 + 1e-9);
}

TEST(ComputerKey, AKeyHiddenWhileHeldComesBackUp) {
    KeyScene s;
    eng::Vec3 rest = s.label();
    s.a->press();
    s.ui().selectKeyBoard(GameUI::Keyboard::Numbers);
    s.h.frames(1);
    s.ui().selectKeyBoard(GameUI::Keyboard::ABC);
    s.h.frames(1);
    EXPECT_EQ(s.label(), rest);
    EXPECT_FALSE(s.pressedFace());
}

TEST(ComputerKey, PhysicalLetterPressesTheShownAlphabetKey) {
    KeyScene s;
    eng::Vec3 rest = s.label();
    s.h.input().keyDown("a");
    s.h.frames(1);
    EXPECT_NEAR(s.label().y, rest.y + ComputerKey::MOVE_RANGE, 1e-6);
    EXPECT_TRUE(s.pressedFace());
    s.h.seconds(0.1);
    EXPECT_TRUE(s.a->isDown());
    s.h.input().keyUp("a");
    s.h.frames(1);
    EXPECT_EQ(s.label(), rest);
    s.h.seconds(0.2);
    EXPECT_EQ(s.events.times.size(), 1u);

    // Hidden keyboard: nothing.
    s.ui().selectKeyBoard(GameUI::Keyboard::Image);
    s.h.key("a");
    s.h.seconds(0.3);
    EXPECT_EQ(s.events.times.size(), 1u);

    // The old-style alphabet types as well.
    EventLog old;
    old.listen(s.h.engine(), s.key(GameUI::Keyboard::OldABC, 2));
    s.ui().selectKeyBoard(GameUI::Keyboard::OldABC);
    s.h.frames(1);
    s.h.key("c");
    s.h.seconds(0.3);
    EXPECT_EQ(old.times.size(), 1u);
}

TEST(ComputerKey, PhysicalKeyNames) {
    const int abc = int(GameUI::Keyboard::ABC), numbers = int(GameUI::Keyboard::Numbers);
    struct Case {
        int keyboard;
        const char* name;
        int key;
    } cases[] = {
        {abc, "a", 0},      {abc, "z", 25},      {abc, "ç", 2},      {abc, "Ç", 2},       {abc, "ó", 14},
        {abc, "1", -1},     {abc, "space", -1},  {abc, "", -1},      {numbers, "1", 0},   {numbers, "9", 8},
        {numbers, "0", 9},  {numbers, "keypad 3", 2}, {numbers, "a", -1}, {int(GameUI::Keyboard::Image), "a", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(PhysicalKeyboard::keyNumber(c.keyboard, c.name), c.key) << c.name;
}
