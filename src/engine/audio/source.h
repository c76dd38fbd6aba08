#pragma once
// A sound source on an object: one clip with volume, pitch, pan, loop and mute, plus one-shot plays
// that overlap it. Its state (playing, position) is advanced by the Audio module on the engine's
// unscaled clock, so "has it ended" is exact on a fixed clock.
#include <memory>
#include <vector>

#include "engine/audio/clip.h"
#include "engine/core/object.h"

namespace eng {

class Audio;

class AudioSource : public Copyable<AudioSource> {
public:
    std::shared_ptr<AudioClip> clip;  // putting another clip on a playing source stops it
    float volume = 1;       // 0..1
    float pitch = 1;        // playback speed, 0..3 (2 = an octave up, twice as fast)
    float panStereo = 0;    // -1 left .. +1 right
    bool loop = false;
    bool mute = false;      // silent, but time goes on
    bool playOnAwake = true;  // plays `clip` when the component becomes enabled

    // Plays `clip` from the start (or from `setTime` given while stopped); restarts it if playing.
    void play();
    // Plays `c` once over whatever else this source plays; follows the source's volume, pitch, pan.
    void playOneShot(std::shared_ptr<AudioClip> c, float volumeScale = 1);
    // Stops the clip and every one-shot.
    void stop();
    void pause();
    void unpause();
    // The clip or a one-shot is sounding (a paused source is not playing).
    bool isPlaying() const;
    bool isPaused() const { return state_.paused; }
    // Position of the clip in seconds; set while stopped it is where the next play starts.
    float time() const;
    void setTime(float seconds);
    int voiceCount() const { return int(state_.voices.size()); }

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    friend class Audio;
    struct Voice {
        std::shared_ptr<AudioClip> clip;
        std::shared_ptr<const audio::Pcm> pcm;  // null for a clip that did not decode: silent, timed
        bool pending = false;  // samples not asked for yet: nobody listened, or decoding ahead
        double position = 0;  // clip frames
        float volumeScale = 1;
        bool oneShot = false;
        bool fresh = true;  // no gains applied yet
        float gainLeft = 0, gainRight = 0;
    };
    // What is playing now; a copy of a source gets its settings only and starts silent.
    struct Playback {
        std::vector<Voice> voices;  // the clip's voice (oneShot false) and the one-shots
        bool paused = false;
        double startAt = 0;  // seconds, where the next play starts
        bool enlisted = false;
        Playback() = default;
        Playback(const Playback&) {}
        Playback& operator=(const Playback&) {
            *this = Playback();
            return *this;
        }
        Playback& operator=(Playback&&) = default;
    };
    void startVoice(std::shared_ptr<AudioClip> c, float volumeScale, bool oneShot, double startSeconds);
    Voice* mainVoice();
    const Voice* mainVoice() const;

    Playback state_;
};

}  // namespace eng
