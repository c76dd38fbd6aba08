/*
 * Checks the launch sequence from the start scene through the intro video to the menu, above all
 * its timing. Launch builds both scenes and can swap the video for a TestClip of known length. The
 * timing tests take the moment the video starts as t0 and count from there, because getting the
 * video ready may cost some frames. Scene change times come from the engine's trace, so they do
 * not depend on how far a test happens to step.
 */
#include <gtest/gtest.h>

#include "engine/anim/video_player.h"
#include "engine/ui/graphic.h"
#include "localisation/multilanguage_manager.h"
#include "localisation/multilanguage_text.h"
#include "shell/startup/intro.h"
#include "shell/startup/scenes.h"
#include "support/headless.h"

namespace {

// A clip of a given length that draws nothing, and may refuse to get ready.
class TestClip : public eng::VideoSource {
public:
    double seconds;
    // False makes prepare() fail, which keeps the player from ever starting.
    bool ready;
    TestClip(double s, bool r = true) : seconds(s), ready(r) {}
    double length() const override { return seconds; }
    bool prepare(eng::Engine&) override { return ready; }
    void drawFrame(const eng::VideoFrame&, double) override {}
};

// Without a clip the start scene keeps its own video. The language goes to the headless set-up, so
// it is in place before a scene is built.
struct Launch {
    testkit::Headless h;
    explicit Launch(std::shared_ptr<eng::VideoSource> clip = nullptr, std::string lang = "en")
        : h({.lang = std::move(lang)}) {
        h.engine().setBuildList({{"Start",
                                  [clip](eng::Engine& e) {
                                      shell::buildStartScene(e);
                                      // Has to follow buildStartScene(), which creates the player,
                                      // and still comes before the first frame.
                                      if (clip) e.findComponent<eng::VideoPlayer>()->clip = clip;
                                  }},
                                 {"Menu", shell::buildPlaceholderMenu}});
        h.engine().loadSceneNow(0);
    }
    // front() needs at least one player, so call this while the start scene is loaded.
    eng::VideoPlayer* video() { return h.engine().findComponents<eng::VideoPlayer>(true).front(); }
    // Runs until the video plays; its start time.
    double videoStart() {
        // Gives up after 30 frames, half a second, and returns the current time even then. A test
        // that depends on the start should check isPlaying() as well.
        for (int i = 0; i < 30 && !video()->isPlaying(); ++i) h.frames(1);
        return h.engine().time().time;
    }
    double sceneLoadTime(int index) {
        for (auto& r : h.trace().recordsOf("scene"))
            if (r["index"] == index) return r["t"].get<double>();
        // No such record: -1 lies far from any expected time, so a comparison with it fails.
        return -1;
    }
};

}  // namespace

TEST(Launch, MenuLoadsSixAndAQuarterSecondsAfterTheVideoStarts) {
    Launch l;
    double t0 = l.videoStart();
    ASSERT_TRUE(l.video()->isPlaying());
    EXPECT_LT(t0, 0.05);
    // 6.2 s is just short of the 6.25 s at which loading starts; the next half second covers the
    // background load too.
    l.h.seconds(6.2);
    EXPECT_EQ(l.h.engine().activeSceneIndex(), 0);
    l.h.seconds(0.5);
    EXPECT_EQ(l.h.engine().activeSceneIndex(), 1);
    double loadsAt = t0 + 6.25, background = l.h.engine().config().backgroundLoadFrames / 60.0;
    EXPECT_NEAR(l.sceneLoadTime(1), loadsAt + background, 1.5 / 60);
    EXPECT_EQ(l.h.log().count(eng::LogLevel::Error), 0) << l.h.errors();
}

// The clip ends at 2 s and its object is hidden by 2.1 s, yet the menu still waits for 6.25 s: the
// schedule runs from the video's start, not from its end.
TEST(Launch, AVideoThatEndsEarlyIsHiddenAndTheTimingHolds) {
    Launch l(std::make_shared<TestClip>(2.0));
    double t0 = l.videoStart();
    auto* loader = l.h.engine().findComponent<LoadIntro>();
    eng::Ref<eng::Object> video = &l.video()->object();
    l.h.seconds(2.1);
    EXPECT_TRUE(loader->isVideoLoaded);
    EXPECT_FALSE(video->activeSelf());
    l.h.seconds(4.1);  // 6.2 s after the start
    EXPECT_EQ(l.h.engine().activeSceneIndex(), 0);
    l.h.seconds(0.5);
    EXPECT_EQ(l.h.engine().activeSceneIndex(), 1);
    EXPECT_NEAR(l.sceneLoadTime(1), t0 + 6.25 + l.h.engine().config().backgroundLoadFrames / 60.0, 1.5 / 60);
}

TEST(Launch, LoadingLabelTurnsBlackAndCountsDots) {
    // Twenty seconds outlast the test, so the end of the video plays no part in what the label
    // shows.
    Launch l(std::make_shared<TestClip>(20.0));
    double t0 = l.videoStart();
    auto* loader = l.h.engine().findComponent<LoadIntro>();
    eng::Text* label = loader->LoadingText.get();
    ASSERT_NE(label, nullptr);
    l.h.seconds(5.7 - (l.h.engine().time().time - t0));
    EXPECT_FLOAT_EQ(label->color().a, 0);
    // From 5.75 s: "Loading", ".", "..", "..." each 0.2 s, while the colour goes to black in 1 s.
    struct Step {
        // Seconds after t0, chosen inside a step and away from its edges: "Loading" lasts from
        // 5.75 to 5.95 and is read at 5.85.
        double at;
        const char* text;
    } steps[] = {{5.85, "Loading"}, {6.05, "Loading."}, {6.25, "Loading.."}, {6.40, "Loading..."}};
    for (const auto& s : steps) {
        // Steps by what is left to the target time, so rounding to whole frames does not add up
        // from one check to the next.
        l.h.seconds(t0 + s.at - l.h.engine().time().time);
        EXPECT_EQ(label->text(), s.text) << "at " << s.at;
    }
    // 0.65 s of the one-second colour change have passed by now, which leaves ample room above
    // 0.3.
    EXPECT_GT(label->color().a, 0.3f);
    EXPECT_EQ(label->color().r, 0);
}

// The countdown hangs on the video really playing. Ten seconds, well beyond 6.25, bring no change.
TEST(Launch, AVideoThatNeverGetsReadyKeepsTheStartScene) {
    Launch l(std::make_shared<TestClip>(3.0, false));
    l.h.seconds(10);
    EXPECT_EQ(l.h.engine().activeSceneIndex(), 0);
    EXPECT_FALSE(l.video()->isPlaying());
}

// French has no text of its own here and falls back to the English one.
TEST(Launch, PlaceholderMenuSpeaksTheDeviceLanguage) {
    struct Case {
        const char* device;
        const char* text;
    } cases[] = {{"en", "My Computer"}, {"es", "Mi Computadora"}, {"fr", "My Computer"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        Launch l(std::make_shared<TestClip>(1.0), c.device);
        // Enough for the video to start, the 6.25 s wait and the background load.
        l.h.seconds(7);
        ASSERT_EQ(l.h.engine().activeSceneIndex(), 1);
        auto* mt = l.h.engine().findComponent<Model::MultilanguageText>();
        ASSERT_NE(mt, nullptr);
        EXPECT_EQ(mt->shownText(), c.text);
        EXPECT_EQ(l.h.log().count(eng::LogLevel::Error), 0) << l.h.errors();
    }
}
