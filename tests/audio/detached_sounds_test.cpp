#include <gtest/gtest.h>

#include "audio/auto_destroy_audio.h"
#include "audio/sound_transition.h"
#include "engine/audio/audio.h"
#include "support/headless.h"

TEST(AutoDestroyAudio, OutlivesItsCreatorThenRemovesItself) {
    testkit::Headless h;
    eng::Object* balloon = h.engine().create("Balloon");
    auto* burst = balloon->add<AutoDestroyAudio>();
    burst->audioClip = eng::AudioClip::tone("pop", 600, 0.5f);
    h.frames(1);
    ASSERT_TRUE(burst->gameObjectAudio);
    eng::Ref<eng::Object> player = burst->gameObjectAudio;
    EXPECT_EQ(player->name, "pop");
    EXPECT_EQ(player->parent(), nullptr);
    burst->Play();
    h.engine().destroy(balloon);
    h.frames(1);
    ASSERT_TRUE(player);
    EXPECT_TRUE(player->get<AutoDestroyAudioObject>()->audioSource->isPlaying());
    h.seconds(0.3);
    EXPECT_TRUE(player);
    h.seconds(0.4);
    EXPECT_FALSE(player);
    EXPECT_EQ(h.engine().liveObjectCount(), 0);
}

TEST(AutoDestroyAudio, PlayBeforeTheFirstFrameAndDestroyAtOnce) {
    testkit::Headless h;
    auto* burst = h.engine().create("Firework")->add<AutoDestroyAudio>();
    burst->Play();  // no clip: the player is named "none" and goes when nothing sounds
    ASSERT_TRUE(burst->gameObjectAudio);
    EXPECT_EQ(burst->gameObjectAudio->name, "none");
    h.frames(2);
    EXPECT_FALSE(burst->gameObjectAudio);

    auto* second = h.engine().create("Firework2")->add<AutoDestroyAudio>();
    second->audioClip = eng::AudioClip::tone("bang", 300, 2);
    h.frames(1);
    second->Play();
    eng::Ref<eng::Object> player = second->gameObjectAudio;
    second->destroy();
    h.frames(1);
    EXPECT_FALSE(player);
    second->destroy();  // gone already: nothing
    h.frames(1);
}

TEST(SoundTransition, SurvivesASceneChangeThenRemovesItself) {
    testkit::Headless h;
    eng::Ref<eng::Object> holder;
    h.engine().setBuildList({{"A",
                              [&](eng::Engine& e) {
                                  eng::Object* parent = e.create("Panel");
                                  eng::Object* o = e.create("Chime", parent);
                                  o->add<SoundTransition>()->sound = eng::AudioClip::tone("chime", 800, 1);
                                  holder = o;
                              }},
                             {"B", [](eng::Engine&) {}}});
    h.engine().loadSceneNow(0);
    h.frames(1);
    auto* t = holder->get<SoundTransition>();
    EXPECT_FALSE(t->isInit);
    ASSERT_TRUE(t->soundSource);
    EXPECT_FALSE(t->soundSource->isPlaying());
    t->playSound();
    h.engine().loadScene(1);
    h.frames(2);
    ASSERT_TRUE(holder);
    EXPECT_EQ(h.engine().find("Panel"), nullptr);  // only the sound went along
    EXPECT_TRUE(holder->get<SoundTransition>()->soundSource->isPlaying());
    h.seconds(1.1);
    EXPECT_FALSE(holder);
}

TEST(SoundTransition, SetSoundOnAnEmptyOne) {
    testkit::Headless h;
    eng::Object* o = h.engine().create("Chime");
    auto* t = o->add<SoundTransition>();
    h.frames(1);
    EXPECT_FALSE(t->soundSource);
    t->playSound();  // no sound: nothing
    EXPECT_FALSE(t->isInit);
    t->setSound(eng::AudioClip::tone("chime", 800, 0.2f));
    EXPECT_FALSE(t->soundSource->isPlaying());
    t->playSound();
    EXPECT_TRUE(t->isInit);
    eng::Ref<eng::Object> ref = o;
    h.seconds(0.3);
    EXPECT_FALSE(ref);
}
