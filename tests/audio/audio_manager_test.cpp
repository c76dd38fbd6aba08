#include <gtest/gtest.h>

#include "audio/audio_manager.h"
#include "engine/audio/audio.h"
#include "support/headless.h"

using Helpers::AudioManager;

namespace {

struct Table {
    testkit::Headless h;
    AudioManager* am = nullptr;
    eng::AudioSource* main = nullptr;
    Table() {
        eng::Object* o = h.engine().create("Sounds");
        main = o->add<eng::AudioSource>();
        main->playOnAwake = false;
        am = o->add<AudioManager>();
        auto clip = [](const char* n) { return eng::AudioClip::tone(n, 500, 3); };
        am->audios = {
            {.tag = "tap", .clip = clip("tap")},
            {.tag = "a", .clip = clip("a"), .minTime = 1, .useCustomTime = true, .customTagTime = "shared"},
            {.tag = "b", .clip = clip("b"), .minTime = 1, .useCustomTime = true, .customTagTime = "shared"},
            {.tag = "shared", .clip = clip("shared")},
            {.tag = "own", .clip = clip("own"), .minTime = 0.5f},
        };
        h.frames(1);
    }
    int plays(const std::string& clip) {
        int n = 0;
        for (auto& r : h.trace().recordsOf("clip"))
            if (r["clip"] == clip) ++n;
        return n;
    }
};

}  // namespace

TEST(AudioManager, TableBuiltOnTheFirstFrame) {
    Table t;
    EXPECT_EQ(t.am->clipsTags, (std::vector<std::string>{"tap", "a", "b", "shared", "own"}));
    EXPECT_EQ(t.am->mainAudio.get(), t.main);
    EXPECT_EQ(AudioManager::instance.get(), t.am);
}

TEST(AudioManager, PlayClipOverWhateverPlaysWithVolumeAndPitch) {
    Table t;
    t.am->PlayClip("tap", 0.5f, 1.5f);
    t.am->PlayClip("tap", 0.5f, 1.5f);
    EXPECT_EQ(t.plays("tap"), 2);
    EXPECT_EQ(t.main->voiceCount(), 2);
    EXPECT_FLOAT_EQ(t.main->pitch, 1.5f);
}

TEST(AudioManager, TwoSoundsSharingOneTimerShareOneRateLimit) {
    Table t;
    t.h.seconds(2);
    t.am->PlayClip("a");
    EXPECT_EQ(t.plays("a"), 1);
    t.h.seconds(0.5);
    t.am->PlayClip("b");  // within a second of "a": nothing
    t.am->PlayClip("a");
    EXPECT_EQ(t.plays("b") + t.plays("a"), 1);
    t.h.seconds(0.6);
    t.am->PlayClip("b");
    EXPECT_EQ(t.plays("b"), 1);
    t.am->PlayClip("a");
    EXPECT_EQ(t.plays("a"), 1);
    t.am->PlayClip("shared");  // the timer's own entry has no limit
    EXPECT_EQ(t.plays("shared"), 1);
}

TEST(AudioManager, OwnRateLimit) {
    Table t;
    t.h.seconds(1);
    t.am->PlayClip("own");
    t.am->PlayClip("own");
    t.h.seconds(0.55);
    t.am->PlayClip("own");
    EXPECT_EQ(t.plays("own"), 2);
}

TEST(AudioManager, UnknownTagsAndMissingSourcesAreWarnings) {
    Table t;
    t.am->PlayClip("nothing");
    EXPECT_TRUE(t.h.log().contains("Error clip no encontradonothing", eng::LogLevel::Warning));
    t.am->PlayFadeAudio("tap", 1, 0.5f, true);
    EXPECT_TRUE(t.h.log().contains("Error se necesita un AudioSource", eng::LogLevel::Warning));
    t.am->StopAudioFade("nothing", 0.5f);
    EXPECT_EQ(t.h.log().count(eng::LogLevel::Warning), 3);
    EXPECT_EQ(t.h.log().count(eng::LogLevel::Error), 0);
}

TEST(AudioManager, OnePerSceneAndClearedWithIt) {
    testkit::Headless h;
    h.engine().setBuildList({{"A",
                              [](eng::Engine& e) {
                                  e.create("First")->add<AudioManager>();
                                  e.create("Second")->add<AudioManager>();
                              }},
                             {"B", [](eng::Engine&) {}}});
    h.engine().loadSceneNow(0);
    h.frames(1);
    ASSERT_TRUE(AudioManager::instance);
    EXPECT_EQ(AudioManager::instance->object().name, "First");
    EXPECT_EQ(h.engine().find("Second"), nullptr);
    h.engine().loadScene(1);
    h.frames(1);
    EXPECT_FALSE(AudioManager::instance);
}

TEST(AudioManager, FadeInAndOutOnTheSoundsOwnSource) {
    Table t;
    eng::Object* o = t.h.engine().create("Engine sound");
    auto* own = o->add<eng::AudioSource>();
    own->playOnAwake = false;
    t.am->audios.push_back({.tag = "motor", .clip = eng::AudioClip::tone("motor", 100, 2), .audioSource = own});
    t.am->clipsDictionary["motor"] = t.am->audios.size() - 1;
    t.am->PlayFadeAudio("motor", 0.8f, 0.5f, true);
    EXPECT_TRUE(own->isPlaying());
    EXPECT_TRUE(own->loop);
    EXPECT_EQ(own->volume, 0.0f);
    t.h.seconds(0.25);
    EXPECT_GT(own->volume, 0.1f);
    EXPECT_LT(own->volume, 0.8f);
    t.h.seconds(0.3);
    EXPECT_FLOAT_EQ(own->volume, 0.8f);
    t.am->StopAudioFade("motor", 0.5f);
    t.h.seconds(0.25);
    EXPECT_TRUE(own->isPlaying());
    EXPECT_LT(own->volume, 0.8f);
    t.am->PlayFadeAudio("motor", 0.6f, 0.5f, false);  // cancels the fade out
    t.h.seconds(0.6);
    EXPECT_TRUE(own->isPlaying());
    EXPECT_FLOAT_EQ(own->volume, 0.6f);
    t.am->StopAudioFade("motor", 0.5f);
    t.h.seconds(0.6);
    EXPECT_FALSE(own->isPlaying());
    EXPECT_EQ(own->volume, 0.0f);
}
