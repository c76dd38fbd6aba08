#include <gtest/gtest.h>

#include "engine/input/script.h"
#include "support/headless.h"

using namespace eng;

TEST(InputScript, FeedsTouchPhasesKeysAndBackAtTheirTimes) {
    testkit::Headless h({.width = 1000, .height = 500});
    InputScript script;
    std::string err;
    ASSERT_TRUE(script.parse(R"({"t":0.1,"touch":{"id":2,"phase":"began","x":0.25,"y":0.1}}
{"t":0.2,"touch":{"id":2,"phase":"moved","x":0.5,"y":0.5}}
{"t":0.3,"touch":{"id":2,"phase":"ended","x":0.5,"y":0.5}}
{"t":0.4,"key":"A"}
{"t":0.5,"back":true}
)",
                             err))
        << err;
    script.attach(h.engine(), h.input());
    std::vector<std::string> seen;
    struct Watch : Component {
        std::vector<std::string>* out;
        void update() override {
            auto& in = engine().system<Input>();
            for (auto& t : in.touches())
                out->push_back(std::to_string(t.fingerId) + touchPhaseName(t.phase) + "@" +
                               std::to_string(int(t.position.x)) + "," + std::to_string(int(t.position.y)));
            if (in.keyPressed("a")) out->push_back("key a");
            if (in.backPressed()) out->push_back("back");
        }
    };
    h.engine().create("w")->add<Watch>()->out = &seen;
    h.seconds(0.6);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), "2began@250,450");  // y from the top, turned to pixels from the bottom
    EXPECT_NE(std::find(seen.begin(), seen.end(), "2moved@500,250"), seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(), "2ended@500,250"), seen.end());
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "key a"), 1);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "back"), 1);
}

TEST(InputScript, BadLinesAreNamed) {
    const char* cases[] = {
        "not json",
        R"({"touch":{"id":0,"phase":"began"}})",
        R"({"t":1,"touch":{"id":0,"phase":"wiggle"}})",
        R"({"t":1})",
        R"({"t":-1,"key":"a"})",
    };
    for (const char* c : cases) {
        InputScript s;
        std::string err;
        EXPECT_FALSE(s.parse(std::string("{\"t\":0,\"key\":\"b\"}\n") + c, err)) << c;
        EXPECT_NE(err.find("line 2"), std::string::npos) << err;
    }
}

// A bad line says what a good one looks like, not what the JSON library thought of it.
TEST(InputScript, BadLinesShowTheExpectedForm) {
    struct Case {
        const char* line;
        const char* says;
    } cases[] = {
        {"not json", "line 1: not JSON; expected {\"t\":SECONDS"},
        {"[1,2]", "line 1: expected {\"t\":SECONDS"},
        {R"({"touch":{"id":0,"phase":"began"}})", R"(line 1: expected {"t":SECONDS,"touch":{"id":0,"phase":"began")"},
        {R"({"t":"soon","key":"a"})", R"(line 1: expected {"t":SECONDS,"key":"a"})"},
        {R"({"t":1,"key":5})", R"(line 1: expected {"t":SECONDS,"key":"a"})"},
        {R"({"t":1,"mouse":{"x":0.5}})", R"(line 1: expected {"t":SECONDS,"mouse":{"phase":"down")"},
        {R"({"t":1,"touch":{"id":"one","phase":"began"}})", R"(line 1: expected {"t":SECONDS,"touch")"},
    };
    for (const Case& c : cases) {
        InputScript s;
        std::string err;
        EXPECT_FALSE(s.parse(c.line, err)) << c.line;
        EXPECT_EQ(err.rfind(c.says, 0), 0u) << c.line << " -> " << err;
        EXPECT_EQ(err.find("json.exception"), std::string::npos) << err;
    }
}

// Numbers that do not fit the field they go into are refused before any conversion.
TEST(InputScript, OutOfRangeNumbersAreRefusedByName) {
    struct Case {
        const char* line;
        const char* says;
    } cases[] = {
        {R"({"t":1,"touch":{"id":1e37,"phase":"began"}})", "finger id"},
        {R"({"t":1,"touch":{"id":-5,"phase":"began"}})", "finger id"},
        {R"({"t":1,"touch":{"id":1.5,"phase":"began"}})", "finger id"},
        {R"({"t":1,"touch":{"id":"two","phase":"began"}})", "finger id"},
        {R"({"t":1,"touch":{"id":0,"phase":"began","x":1e300}})", "x"},
        {R"({"t":1,"mouse":{"phase":"down","y":-1e39}})", "y"},
    };
    for (auto& c : cases) {
        InputScript s;
        std::string err;
        EXPECT_FALSE(s.parse(c.line, err)) << c.line;
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
        EXPECT_NE(err.find("line 1"), std::string::npos) << err;
    }
    InputScript ok;
    std::string err;
    EXPECT_TRUE(ok.parse(R"({"t":1,"touch":{"id":31,"phase":"began","x":1,"y":0}})", err)) << err;
}

TEST(Input, TouchThatBeginsAndEndsInOneFrameShowsBothPhases) {
    testkit::Headless h;
    h.touchDown(0, 0.5f, 0.5f);
    h.touchUp(0, 0.5f, 0.5f);
    h.frames(1);
    ASSERT_EQ(h.input().touchCount(), 1);
    EXPECT_EQ(h.input().touches()[0].phase, TouchPhase::Began);
    h.frames(1);
    ASSERT_EQ(h.input().touchCount(), 1);
    EXPECT_EQ(h.input().touches()[0].phase, TouchPhase::Ended);
    h.frames(1);
    EXPECT_EQ(h.input().touchCount(), 0);
}

TEST(Input, TwoFingersGetTheirOwnIdsAndMouseClickSpansFrames) {
    testkit::Headless h;
    h.input().touchDown(77, {10, 10});
    h.input().touchDown(78, {20, 20});
    h.input().mouseButton(0, true, {5, 5});
    h.input().mouseButton(0, false, {5, 5});
    h.frames(1);
    ASSERT_EQ(h.input().touchCount(), 2);
    EXPECT_EQ(h.input().touches()[0].fingerId, 0);
    EXPECT_EQ(h.input().touches()[1].fingerId, 1);
    EXPECT_TRUE(h.input().mousePressed(0));
    EXPECT_FALSE(h.input().mouseReleased(0));
    h.frames(1);
    EXPECT_TRUE(h.input().mouseReleased(0));
    EXPECT_FALSE(h.input().mouseHeld(0));
    EXPECT_EQ(h.input().touches()[0].phase, TouchPhase::Stationary);
}
