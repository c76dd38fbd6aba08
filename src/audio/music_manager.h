#pragma once
// The background music of the whole run, with a switch kept in the preferences and fades.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/source.h"
#include "engine/core/engine.h"

namespace Model {

class MusicManager : public eng::Copyable<MusicManager> {
public:
    static inline const std::string MUSIC_KEY = "music_model_config";
    static inline eng::Ref<MusicManager> instance;

    eng::Ref<eng::AudioSource> sound;
    std::shared_ptr<eng::AudioClip> defaultTrack;
    std::vector<std::shared_ptr<eng::AudioClip>> tracks;  // set in the scene
    float volume = 1;

    void Play(float fadeDuration);
    void Stop(float fadeDuration);
    void playDefaultTrack(float fadeDuration);
    void playTrack(int index, float fadeDuration);
    int totalTracks() const { return int(tracks.size()) + 1; }
    void setVolume(float v);
    void mute(bool active);
    // Stores the switch, enables or disables the source and, when enabling, plays.
    void enabled(bool isEnabled);
    bool isEnabled() const;

    void awake() override;
    void onDestroy() override;
    void remapRefs(const eng::CopyMap& m) override { m.remap(sound); }

private:
    eng::Routine fadePlay(float d);
    eng::Routine fadeStop(float d);
    void putTrack(std::shared_ptr<eng::AudioClip> clip);
};

}  // namespace Model
