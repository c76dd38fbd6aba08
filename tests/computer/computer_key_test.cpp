#include <gtest/gtest.h>

#include <vector>

#include "computer/physical_keyboard.h"
#include "computer_fixture.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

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
    void down(eng::Vec2 at, int finger = 0) { h.input().touchDown(500 + finger, at, finger); }
    void up(eng::Vec2 at, int finger = 0) { h.input().touchUp(500 + finger, at); }
    // An interface element over the whole screen, as a dialog would lie over the keyboard.
    eng::Object* cover() {
        eng::Object* layer = h.engine().create("Dialog");
        layer->add<eng::Canvas>();
        eng::Object* panel = h.engine().create("Panel", layer);
        auto* rt = panel->add<eng::RectTransform>();
        rt->setAnchors({0, 0}, {1, 1});
        rt->setSizeDelta({0, 0});
        panel->add<eng::Image>();
        return layer;
    }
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
        {int(GameUI::Keyboard::Game), "1", 0}, {int(GameUI::Keyboard::Game), "keypad 3", 2},
        {int(GameUI::Keyboard::Game), "0", -1}, {int(GameUI::Keyboard::Game), "a", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(PhysicalKeyboard::keyNumber(c.keyboard, c.name), c.key) << c.name;
}

TEST(ComputerKey, ATapPressesAndReleasesLikeTheRealKey) {
    KeyScene s;
    eng::Vec3 rest = s.label();
    eng::Vec2 at = s.a->screenPoint();
    s.down(at);
    s.h.frames(1);
    EXPECT_NEAR(s.label().y, rest.y + ComputerKey::MOVE_RANGE, 1e-6);
    EXPECT_TRUE(s.pressedFace());
    s.up(at);
    s.h.frames(1);
    EXPECT_EQ(s.label(), rest);
    EXPECT_FALSE(s.pressedFace());
    s.h.seconds(0.2);
    ASSERT_EQ(s.events.times.size(), 1u);

    // The physical key gives the same event, the same look and the same click.
    int clicks = int(s.h.trace().recordsOf("clip").size());
    s.h.key("a");
    s.h.seconds(0.2);
    EXPECT_EQ(s.events.times.size(), 2u);
    if (s.a->clickSound) {
        EXPECT_EQ(int(s.h.trace().recordsOf("clip").size()), clicks + 1);
    }
    // Another key's place presses that key only.
    s.down(s.key(GameUI::Keyboard::ABC, 1).screenPoint());
    s.h.frames(1);
    EXPECT_EQ(s.label(), rest);
}

TEST(ComputerKey, AKeyUnderAnInterfaceElementNeitherSinksNorFires) {
    KeyScene s;
    eng::Vec3 rest = s.label();
    eng::Vec2 at = s.a->screenPoint();
    s.cover();
    s.down(at);
    s.h.frames(1);
    EXPECT_EQ(s.label(), rest);
    EXPECT_FALSE(s.pressedFace());
    s.up(at);
    s.h.seconds(0.3);
    EXPECT_TRUE(s.events.times.empty());
    // Nor does the real key: it presses as a finger would, at the key's place.
    s.h.key("a");
    s.h.seconds(0.3);
    EXPECT_TRUE(s.events.times.empty());
}

TEST(ComputerKey, AReleaseOverAnInterfaceElementLeavesTheKeyDown) {
    KeyScene s;
    eng::Vec3 rest = s.label();
    eng::Vec2 at = s.a->screenPoint();
    s.down(at);
    s.h.frames(1);
    eng::Object* dialog = s.cover();
    s.up(at);
    s.h.seconds(0.3);
    EXPECT_EQ(s.events.times.size(), 1u);  // the press counted
    EXPECT_NEAR(s.label().y, rest.y + ComputerKey::MOVE_RANGE, 1e-6);
    // A later release away from the interface brings it up.
    dialog->setActive(false);
    s.down(at);
    s.h.frames(1);
    s.up(at);
    s.h.frames(1);
    EXPECT_EQ(s.label(), rest);
}
