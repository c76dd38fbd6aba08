#pragma once
// The scene's table of named sound effects, with optional rate limits and fades.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/source.h"
#include "engine/core/engine.h"

namespace Helpers {

class AudioManager : public eng::Copyable<AudioManager> {
public:
    struct Audio {
        std::string tag;
        std::shared_ptr<eng::AudioClip> clip;
        eng::Ref<eng::AudioSource> audioSource;  // its own source (needed for fades), else mainAudio
        float minTime = 0;                       // > 0: least seconds between two plays
        bool useCustomTime = false;
        std::string customTagTime;               // the entry whose timer is used
        float timeElpse = 0;                     // game time of the last play counted by this timer
    };

    static inline eng::Ref<AudioManager> instance;

    std::vector<Audio> audios;  // set in the scene
    std::map<std::string, size_t> clipsDictionary;  // tag -> position in audios
    std::vector<std::string> clipsTags;
    eng::Ref<eng::AudioSource> mainAudio;
    eng::Ref<eng::AudioSource> backgroundSound;

    // Plays a named sound once, over whatever else plays.
    void PlayClip(const std::string& tag, float vol = 1, float pitch = 1);
    // Starts a named sound on its own source, fading in from silence.
    void PlayFadeAudio(const std::string& tag, float vol, float time, bool loop);
    // Fades a named sound out on its own source and stops it.
    void StopAudioFade(const std::string& tag, float time);

    void awake() override;
    void start() override;
    void onDestroy() override;
    void remapRefs(const eng::CopyMap& m) override {
        for (auto& a : audios) m.remap(a.audioSource);
        m.remap(mainAudio);
        m.remap(backgroundSound);
    }

private:
    Audio* entry(const std::string& tag);
    // The entry and its own source, or a warning and null.
    Audio* fadeEntry(const std::string& tag);
    void buildTable();
    bool built_ = false;
};

}  // namespace Helpers
