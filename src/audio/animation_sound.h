#pragma once
// Sound and animation hooks of the alphabet game's tutorial hand.
#include "engine/anim/animator.h"
#include "engine/audio/source.h"
#include "engine/core/engine.h"

// What the hand needs from the alphabet game's controller: hiding its tutorial object.
class TutorialHandOwner {
public:
    virtual ~TutorialHandOwner() = default;
    virtual void pressTutoAnimationGameABC() = 0;
};

class AnimationSound : public eng::Copyable<AnimationSound> {
public:
    eng::Ref<eng::AudioSource> audiosource;
    // The alphabet game's controller (a component that is a TutorialHandOwner).
    eng::Ref<eng::Component> gameControllerABC;
    eng::Ref<eng::Animator> animator;

    // Called by the hand's animation.
    void PlayAnimationSound();
    // Called by a tap on the hand.
    void onClickAnimation();

    void awake() override;
    void remapRefs(const eng::CopyMap& m) override {
        m.remap(audiosource);
        m.remap(gameControllerABC);
        m.remap(animator);
    }

private:
    void hideTutorial();
};
