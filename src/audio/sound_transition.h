#pragma once
// A sound that survives a scene change and removes its object when it has ended.
#include <memory>

#include "engine/audio/source.h"
#include "engine/core/engine.h"

class SoundTransition : public eng::Copyable<SoundTransition> {
public:
    std::shared_ptr<eng::AudioClip> sound;  // set in the scene
    eng::Ref<eng::AudioSource> soundSource;
    bool isInit = false;

    void setSound(std::shared_ptr<eng::AudioClip> clip);
    // Plays the sound and keeps the object across the next scene change.
    void playSound();

    void start() override;
    void update() override;
    bool wantsFrames() const override { return isInit; }
    void remapRefs(const eng::CopyMap& m) override { m.remap(soundSource); }

private:
    void putOnSource(std::shared_ptr<eng::AudioClip> clip);
};
