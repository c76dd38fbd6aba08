#include <gtest/gtest.h>

#include "audio/music_manager.h"
#include "engine/audio/audio.h"
#include "support/headless.h"

using Model::MusicManager;

namespace {

// A scene with the music object as a scene would hold it.
void musicScene(eng::Engine& e) {
    eng::Object* o = e.create("Music");
    auto* s = o->add<eng::AudioSource>();
    s->clip = eng::AudioClip::tone("theme", 440, 20);
    s->volume = 0.6f;
    s->playOnAwake = true;
    o->add<MusicManager>();
}

struct MusicRun {
    testkit::Headless h;
    MusicRun() { boot(); }
    void boot() {
        h.engine().setBuildList({{"Start", musicScene}, {"Other", musicScene}});
        h.engine().loadSceneNow(0);
        h.frames(1);
    }
    MusicManager& music() { return *MusicManager::instance; }
};

}  // namespace

TEST(MusicManager, PlaysByDefaultAndSurvivesScenesAsTheOnlyOne) {
    MusicRun r;
    ASSERT_TRUE(MusicManager::instance);
    MusicManager* first = MusicManager::instance.get();
    EXPECT_TRUE(r.music().sound->isPlaying());
    EXPECT_TRUE(r.music().sound->loop);
    EXPECT_FLOAT_EQ(r.music().volume, 0.6f);
    EXPECT_EQ(r.music().defaultTrack->name(), "theme");
    r.h.engine().loadScene(1);
    r.h.frames(2);
    EXPECT_EQ(MusicManager::instance.get(), first);
    EXPECT_EQ(r.h.engine().findComponents<MusicManager>().size(), 1u);
    EXPECT_TRUE(first->sound->isPlaying());
}

TEST(MusicManager, SwitchedOffStaysSilentAfterARestartUntilEnabled) {
    MusicRun r;
    r.music().enabled(false);
    EXPECT_FALSE(r.music().isEnabled());
    EXPECT_FALSE(r.music().sound->isPlaying());
    r.h.frames(1);
    r.h.restart();
    r.boot();
    ASSERT_TRUE(MusicManager::instance);
    EXPECT_EQ(r.h.engine().prefs().getInt("music_model_config", -1), 0);
    EXPECT_FALSE(r.music().isEnabled());
    r.music().Play(0);
    r.music().Play(0.5f);
    r.h.seconds(1);
    EXPECT_FALSE(r.music().sound->isPlaying());
    r.music().enabled(true);
    EXPECT_TRUE(r.music().sound->isPlaying());
    EXPECT_EQ(r.h.engine().prefs().getInt("music_model_config", -1), 1);
}

TEST(MusicManager, FadeOutThenFadeInEndsAtTheRememberedVolume) {
    MusicRun r;
    auto& m = r.music();
    // The fade takes its first step at once, then one per frame of 1/60 s.
    m.Stop(0.5f);
    r.h.seconds(0.25);
    EXPECT_NEAR(m.sound->volume, 0.6f * (1 - (16 / 60.0f) / 0.5f), 1e-4);
    r.h.seconds(0.5);
    EXPECT_FALSE(m.sound->isPlaying());
    EXPECT_FLOAT_EQ(m.sound->volume, 0.6f);
    m.Play(0.5f);
    r.h.frames(1);
    EXPECT_TRUE(m.sound->isPlaying());
    EXPECT_NEAR(m.sound->volume, 0.6f * (2 / 60.0f) / 0.5f, 1e-4);
    r.h.seconds(0.25);
    EXPECT_NEAR(m.sound->volume, 0.6f * (17 / 60.0f) / 0.5f, 1e-4);
    r.h.seconds(0.5);
    EXPECT_FLOAT_EQ(m.sound->volume, 0.6f);
    EXPECT_TRUE(m.sound->isPlaying());
}

TEST(MusicManager, StopAndPlayAtOnceAndIgnoredWhenNothingToDo) {
    MusicRun r;
    auto& m = r.music();
    m.Play(0.5f);  // already playing: nothing, the volume stays
    r.h.frames(1);
    EXPECT_FLOAT_EQ(m.sound->volume, 0.6f);
    m.Stop(0);
    EXPECT_FALSE(m.sound->isPlaying());
    m.Stop(0.5f);  // not playing: nothing
    r.h.frames(2);
    EXPECT_FLOAT_EQ(m.sound->volume, 0.6f);
    m.Play(0);
    EXPECT_TRUE(m.sound->isPlaying());
}

TEST(MusicManager, TracksVolumeAndMute) {
    MusicRun r;
    auto& m = r.music();
    auto second = eng::AudioClip::tone("second", 220, 5);
    m.tracks = {second};
    EXPECT_EQ(m.totalTracks(), 2);
    m.playTrack(0, 0);
    EXPECT_EQ(m.sound->clip, second);
    EXPECT_TRUE(m.sound->isPlaying());
    m.playTrack(5, 0);
    EXPECT_EQ(m.sound->clip, m.defaultTrack);
    EXPECT_TRUE(m.sound->isPlaying());
    m.setVolume(0.2f);
    EXPECT_FLOAT_EQ(m.sound->volume, 0.2f);
    EXPECT_FLOAT_EQ(m.volume, 0.2f);
    m.mute(true);
    EXPECT_TRUE(m.sound->mute);
}

TEST(MusicManager, WithoutASourceItSaysSoAndDoesNothing) {
    testkit::Headless h;
    h.engine().create("Music")->add<MusicManager>();
    EXPECT_TRUE(h.log().contains("Require a AudioSource component", eng::LogLevel::Error));
    MusicManager::instance->Play(0.5f);
    MusicManager::instance->enabled(false);
    h.frames(3);
    EXPECT_FALSE(MusicManager::instance->isEnabled());
}
