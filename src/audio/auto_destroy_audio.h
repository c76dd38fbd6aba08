#pragma once
// A sound that goes on after the object that started it has gone (a bursting balloon, a firework):
// it plays on an object of its own, which removes itself when the sound has ended.
#include <memory>

#include "engine/audio/source.h"
#include "engine/core/engine.h"

class AutoDestroyAudioObject : public eng::Component {
public:
    eng::Ref<eng::AudioSource> audioSource;
    bool isPlay = false;

    // Puts the clip on the source and names the object after it ("none" without one).
    void setAudioSource(std::shared_ptr<eng::AudioClip> clip);
    void Play();

    void awake() override;
    void update() override;
    bool wantsFrames() const override { return isPlay; }
};

class AutoDestroyAudio : public eng::Copyable<AutoDestroyAudio> {
public:
    std::shared_ptr<eng::AudioClip> audioClip;  // set in the scene
    eng::Ref<eng::Object> gameObjectAudio;
    eng::Ref<AutoDestroyAudioObject> autoDestroyAudioObject;

    void Play();
    // Removes the detached player now, if it is still there.
    void destroy();

    void start() override;
    void remapRefs(const eng::CopyMap&) override {
        // A copy makes a player of its own.
        gameObjectAudio = nullptr;
        autoDestroyAudioObject = nullptr;
    }

private:
    void makePlayer();
};
