#include <gtest/gtest.h>

#include <string>

#include "support/headless.h"

using namespace eng;

namespace {

// "D" down, "H" held, "U" up, "-" nothing, for the frame just run.
std::string state(Input& in) {
    std::string s;
    if (in.pointerPressed()) s += "D";
    if (in.pointerHeld()) s += "H";
    if (in.pointerReleased()) s += "U";
    return s.empty() ? "-" : s;
}

}  // namespace

TEST(PointerButton, AFingerIsTheButtonAsTheMouseIs) {
    struct Case {
        const char* name;
        bool mouse;
    } cases[] = {{"finger", false}, {"mouse", true}};
    for (auto& c : cases) {
        testkit::Headless h;
        auto down = [&](Vec2 p) { c.mouse ? h.input().mouseButton(0, true, p) : h.input().touchDown(5, p); };
        auto up = [&](Vec2 p) { c.mouse ? h.input().mouseButton(0, false, p) : h.input().touchUp(5, p); };
        std::string seen;
        h.frames(1);
        seen += state(h.input()) + " ";
        down({100, 200});
        h.frames(1);
        seen += state(h.input()) + " ";
        EXPECT_EQ(h.input().pointerPosition(), Vec2(100, 200)) << c.name;
        h.frames(2);
        seen += state(h.input()) + " ";
        c.mouse ? h.input().mouseMove({300, 50}) : h.input().touchMove(5, {300, 50});
        h.frames(1);
        EXPECT_EQ(h.input().pointerPosition(), Vec2(300, 50)) << c.name;
        up({310, 60});
        h.frames(1);
        seen += state(h.input()) + " ";
        EXPECT_EQ(h.input().pointerPosition(), Vec2(310, 60)) << c.name;
        h.frames(1);
        seen += state(h.input());
        EXPECT_EQ(seen, "- DH H U -") << c.name;
    }
}

TEST(PointerButton, ATapWithinOneFrameIsDownThenUp) {
    for (bool mouse : {false, true}) {
        testkit::Headless h;
        if (mouse) {
            h.input().mouseButton(0, true, {10, 10});
            h.input().mouseButton(0, false, {10, 10});
        } else {
            h.input().touchDown(1, {10, 10});
            h.input().touchUp(1, {10, 10});
        }
        h.frames(1);
        EXPECT_EQ(state(h.input()), "DH") << mouse;
        h.frames(1);
        EXPECT_EQ(state(h.input()), "U") << mouse;
    }
}

TEST(PointerButton, DownWithTheFirstFingerUpWithTheLast) {
    testkit::Headless h;
    h.input().touchDown(1, {10, 10});
    h.frames(1);
    EXPECT_EQ(state(h.input()), "DH");
    h.input().touchDown(2, {500, 500});
    h.frames(1);
    EXPECT_EQ(state(h.input()), "H");  // a second finger is no new press
    h.input().touchUp(1, {10, 10});
    h.frames(1);
    EXPECT_EQ(state(h.input()), "H");
    EXPECT_EQ(h.input().pointerPosition(), Vec2(500, 500));  // the finger still down
    h.input().mouseButton(0, true, {7, 7});
    h.input().touchUp(2, {500, 500});
    h.frames(1);
    EXPECT_EQ(state(h.input()), "H");  // the mouse holds it now
    h.input().mouseButton(0, false, {7, 7});
    h.frames(1);
    EXPECT_EQ(state(h.input()), "U");
}

TEST(PointerButton, ACancelledTouchLetsGoAndOtherButtonsDoNotCount) {
    testkit::Headless h;
    h.input().touchDown(1, {10, 10});
    h.frames(2);
    h.input().touchCancel(1);
    h.frames(1);
    EXPECT_EQ(state(h.input()), "U");
    h.input().mouseButton(1, true, {10, 10});
    h.frames(1);
    EXPECT_EQ(state(h.input()), "-");
}
