#include "audio/audio_manager.h"

#include "engine/tween/tween.h"

namespace Helpers {

void AudioManager::awake() {
    if (instance && instance.get() != this) {
        engine().destroy(&object());
        return;
    }
    instance = this;
}

void AudioManager::onDestroy() {
    if (instance.get() == this) instance = nullptr;
}

void AudioManager::start() { buildTable(); }

void AudioManager::buildTable() {
    if (built_) return;
    built_ = true;
    mainAudio = object().get<eng::AudioSource>();
    for (size_t i = 0; i < audios.size(); ++i) {
        if (!clipsDictionary.emplace(audios[i].tag, i).second) {
            engine().log().warning("AudioManager: tag \"" + audios[i].tag + "\" twice; the first is used");
            continue;
        }
        clipsTags.push_back(audios[i].tag);
    }
}

AudioManager::Audio* AudioManager::entry(const std::string& tag) {
    buildTable();
    auto it = clipsDictionary.find(tag);
    if (it == clipsDictionary.end()) {
        engine().log().warning("Error clip no encontrado" + tag);
        return nullptr;
    }
    return &audios[it->second];
}

void AudioManager::PlayClip(const std::string& tag, float vol, float pitch) {
    Audio* a = entry(tag);
    if (!a) return;
    eng::AudioSource* source = a->audioSource ? a->audioSource.get() : mainAudio.get();
    if (!source) {
        engine().log().warning("Error se necesita un AudioSource");
        return;
    }
    if (a->minTime > 0) {
        Audio* timer = a;
        if (a->useCustomTime) {
            auto it = clipsDictionary.find(a->customTagTime);
            if (it != clipsDictionary.end()) timer = &audios[it->second];
            else engine().log().warning("AudioManager: customTagTime \"" + a->customTagTime + "\" names no sound");
        }
        float now = float(engine().time().time);
        if (!(a->minTime < now - timer->timeElpse)) return;
        timer->timeElpse = now;
    }
    source->pitch = pitch;
    source->playOneShot(a->clip, vol);
}

AudioManager::Audio* AudioManager::fadeEntry(const std::string& tag) {
    Audio* a = entry(tag);
    if (!a) return nullptr;
    if (!a->audioSource) {
        engine().log().warning("Error se necesita un AudioSource");
        return nullptr;
    }
    return a;
}

}  // namespace Helpers

namespace Helpers {

namespace {

// Fades a source's volume; the source is the tween's target, so killing its tweens cancels it.
eng::Tween fadeVolume(eng::Engine& e, eng::AudioSource* s, float to, float time) {
    eng::Ref<eng::AudioSource> ref(s);
    return eng::tween::to<float>(
        e, static_cast<eng::Component*>(s), [ref] { return ref ? ref->volume : 0.0f; },
        [ref](float v) {
            if (ref) ref->volume = v;
        },
        to, time);
}

}  // namespace

void AudioManager::PlayFadeAudio(const std::string& tag, float vol, float time, bool loop) {
    Audio* a = fadeEntry(tag);
    if (!a) return;
    eng::AudioSource* s = a->audioSource.get();
    s->clip = a->clip;
    s->volume = 0;
    s->loop = loop;
    eng::tween::kill(static_cast<eng::Component*>(s));
    fadeVolume(engine(), s, vol, time);
    s->play();
}

void AudioManager::StopAudioFade(const std::string& tag, float time) {
    Audio* a = fadeEntry(tag);
    if (!a) return;
    eng::AudioSource* s = a->audioSource.get();
    s->clip = a->clip;
    eng::tween::kill(static_cast<eng::Component*>(s));
    eng::Ref<eng::AudioSource> ref(s);
    fadeVolume(engine(), s, 0, time).onComplete([ref] {
        if (ref) ref->stop();
    });
}

}  // namespace Helpers
