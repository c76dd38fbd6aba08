#include "audio/auto_destroy_audio.h"

void AutoDestroyAudioObject::awake() {
    audioSource = object().get<eng::AudioSource>();
    if (!audioSource) {
        auto* s = object().add<eng::AudioSource>();
        s->playOnAwake = false;
        audioSource = s;
    }
}

void AutoDestroyAudioObject::setAudioSource(std::shared_ptr<eng::AudioClip> clip) {
    object().name = clip ? clip->name() : "none";
    audioSource->clip = std::move(clip);
}

void AutoDestroyAudioObject::Play() {
    audioSource->play();
    isPlay = true;
}

void AutoDestroyAudioObject::update() {
    if (isPlay && (!audioSource || !audioSource->isPlaying())) engine().destroy(&object());
}

void AutoDestroyAudio::start() {
    if (!gameObjectAudio) makePlayer();
}

void AutoDestroyAudio::makePlayer() {
    // No parent: the player does not go with its creator.
    eng::Object* o = engine().create("none");
    auto* player = o->add<AutoDestroyAudioObject>();
    player->setAudioSource(audioClip);
    gameObjectAudio = o;
    autoDestroyAudioObject = player;
}

void AutoDestroyAudio::Play() {
    // A sound asked for before the first frame (a balloon that bursts at once) still plays.
    if (!gameObjectAudio) makePlayer();
    if (autoDestroyAudioObject) autoDestroyAudioObject->Play();
}

void AutoDestroyAudio::destroy() {
    if (gameObjectAudio) engine().destroy(gameObjectAudio.get());
}
