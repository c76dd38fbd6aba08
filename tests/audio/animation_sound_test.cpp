#include <gtest/gtest.h>

#include "audio/animation_sound.h"
#include "engine/audio/audio.h"
#include "support/headless.h"

namespace {

class FakeAlphabetGame : public eng::Component, public TutorialHandOwner {
public:
    int hidden = 0;
    void pressTutoAnimationGameABC() override { ++hidden; }
};

}  // namespace

TEST(AnimationSound, HandPlaysItsSoundOrAnimationAndHidesTheTutorial) {
    testkit::Headless h;
    auto* game = h.engine().create("Game")->add<FakeAlphabetGame>();
    eng::Object* hand = h.engine().create("Hand");
    auto* animator = hand->add<eng::Animator>();
    auto* source = hand->add<eng::AudioSource>();
    source->playOnAwake = false;
    source->clip = eng::AudioClip::tone("hand", 700, 1);
    auto* as = hand->add<AnimationSound>();
    as->audiosource = source;
    as->gameControllerABC = game;
    h.frames(1);
    EXPECT_EQ(as->animator.get(), animator);
    as->PlayAnimationSound();
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(game->hidden, 1);
    as->onClickAnimation();
    EXPECT_EQ(game->hidden, 2);
}

TEST(AnimationSound, WithoutAControllerItWarns) {
    testkit::Headless h;
    auto* as = h.engine().create("Hand")->add<AnimationSound>();
    h.frames(1);
    as->PlayAnimationSound();
    as->onClickAnimation();
    EXPECT_EQ(h.log().count(eng::LogLevel::Warning), 2);
}
