#include "audio/music_manager.h"

namespace Model {

namespace {
constexpr const char* kFade = "musicFade";
}

void MusicManager::awake() {
    if (instance && instance.get() != this) {
        engine().destroy(&object());
        return;
    }
    instance = this;
    object().keepAcrossScenes();
    sound = object().get<eng::AudioSource>();
    if (!sound) {
        engine().log().error("Require a AudioSource component");
        return;
    }
    if (sound->clip) defaultTrack = sound->clip;
    sound->loop = true;
    if (sound->playOnAwake && sound->clip && !sound->isPlaying() && sound->isActiveAndEnabled()) sound->play();
    volume = sound->volume;
    sound->setEnabled(engine().prefs().getInt(MUSIC_KEY, 1) == 1);
}

void MusicManager::onDestroy() {
    if (instance.get() == this) instance = nullptr;
}

void MusicManager::Play(float fadeDuration) {
    // Switched off: the source is disabled and stays silent.
    if (!sound || !sound->isActiveAndEnabled() || sound->isPlaying()) return;
    if (fadeDuration != 0) {
        stopRoutines(kFade);
        startRoutine(fadePlay(fadeDuration), kFade);
    } else {
        sound->play();
    }
}

void MusicManager::Stop(float fadeDuration) {
    if (!sound || !sound->isPlaying()) return;
    if (fadeDuration != 0) {
        stopRoutines(kFade);
        startRoutine(fadeStop(fadeDuration), kFade);
    } else {
        sound->stop();
    }
}

eng::Routine MusicManager::fadePlay(float d) {
    float target = sound->volume;
    sound->play();
    float elapsed = 0;
    for (;;) {
        elapsed += engine().time().deltaTime;
        if (elapsed >= d) break;
        sound->volume = target * elapsed / d;
        co_await eng::nextFrame();
    }
    sound->volume = volume;
}

eng::Routine MusicManager::fadeStop(float d) {
    float start = sound->volume;
    float elapsed = 0;
    for (;;) {
        elapsed += engine().time().deltaTime;
        if (elapsed >= d) break;
        sound->volume = start * (1 - elapsed / d);
        co_await eng::nextFrame();
    }
    sound->stop();
    sound->volume = volume;
}

void MusicManager::putTrack(std::shared_ptr<eng::AudioClip> clip) {
    if (!sound) return;
    // A new clip replaces the one playing, as putting a clip on a playing source stops it.
    if (sound->clip != clip) {
        stopRoutines(kFade);
        sound->stop();
        sound->volume = volume;
    }
    sound->clip = std::move(clip);
}

void MusicManager::playDefaultTrack(float fadeDuration) {
    putTrack(defaultTrack);
    Play(fadeDuration);
}

void MusicManager::playTrack(int index, float fadeDuration) {
    if (index < 0 || size_t(index) >= tracks.size()) {
        playDefaultTrack(fadeDuration);
        return;
    }
    putTrack(tracks[size_t(index)]);
    Play(fadeDuration);
}

void MusicManager::setVolume(float v) {
    volume = v;
    if (sound) sound->volume = v;
}

void MusicManager::mute(bool active) {
    if (sound) sound->mute = active;
}

void MusicManager::enabled(bool isEnabled_) {
    engine().prefs().setInt(MUSIC_KEY, isEnabled_ ? 1 : 0);
    if (!sound) return;
    sound->setEnabled(isEnabled_);
    if (isEnabled_ && !sound->isPlaying()) sound->play();
}

bool MusicManager::isEnabled() const { return sound && sound->enabled(); }

}  // namespace Model
