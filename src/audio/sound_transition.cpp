#include "audio/sound_transition.h"

void SoundTransition::putOnSource(std::shared_ptr<eng::AudioClip> clip) {
    if (!soundSource) {
        auto* s = object().add<eng::AudioSource>();
        s->playOnAwake = false;
        soundSource = s;
    }
    soundSource->clip = std::move(clip);
}

void SoundTransition::start() {
    isInit = false;
    if (sound) putOnSource(sound);
}

void SoundTransition::setSound(std::shared_ptr<eng::AudioClip> clip) {
    putOnSource(clip);
    sound = std::move(clip);
}

void SoundTransition::playSound() {
    if (!sound) return;
    if (!soundSource) putOnSource(sound);
    soundSource->play();
    isInit = true;
    // Only this object survives, not the tree it hangs in.
    if (object().parent()) object().setParent(nullptr, true);
    object().keepAcrossScenes();
}

void SoundTransition::update() {
    if (isInit && (!soundSource || !soundSource->isPlaying())) engine().destroy(&object());
}
