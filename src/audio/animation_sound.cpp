#include "audio/animation_sound.h"

void AnimationSound::awake() { animator = object().get<eng::Animator>(); }

void AnimationSound::PlayAnimationSound() {
    if (audiosource) audiosource->play();
    hideTutorial();
}

void AnimationSound::onClickAnimation() {
    if (animator) animator->play("accion");
    hideTutorial();
}

void AnimationSound::hideTutorial() {
    auto* owner = dynamic_cast<TutorialHandOwner*>(gameControllerABC.get());
    if (owner) owner->pressTutoAnimationGameABC();
    else engine().log().warning("AnimationSound " + describe() + ": no alphabet game controller to tell");
}
