/*
 * Gives audio tests generated and recorded sounds to play and ways to measure what comes out. Rig
 * builds a temporary resources folder, starts a headless engine on it and captures the output from
 * the beginning; tests add WAV files and sources, step frames and read the capture. The free
 * functions make 16-bit samples on the way in and measure float samples on the way out. Both are
 * interleaved, and the measurements take the output to be stereo.
 */
#pragma once
// Helpers for audio tests: a resources folder of generated WAV files and the committed Ogg
// fixtures, and measurements of the captured output.
#include <cmath>
#include <numbers>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "support/headless.h"

namespace audiotest {

inline const std::string kFixtures = std::string(PLAYDESK_SOURCE_DIR) + "/tests/engine/audio/fixtures";

inline void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // Binary mode matters: text mode on Windows would turn each byte 10 into two bytes and spoil
    // the sound.
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Interleaved 16-bit samples from f(frame, channel) in [-1, 1].
inline std::vector<int16_t> samples(int64_t frames, int channels, const std::function<double(int64_t, int)>& f) {
    // Scales by 32767, so 1 and -1 become 32767 and -32767; values outside that range would not
    // fit into 16 bits.
    std::vector<int16_t> s(size_t(frames * channels));
    for (int64_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) s[size_t(i * channels + c)] = int16_t(std::lround(f(i, c) * 32767.0));
    return s;
}

inline std::vector<int16_t> sine(int64_t frames, int channels, int rate, double hz, double amp = 0.5) {
    // The same value goes to all channels, and the wave starts at zero.
    return samples(frames, channels, [=](int64_t i, int) { return amp * std::sin(2 * std::numbers::pi * hz * double(i) / rate); });
}

// A headless engine whose resources are a fresh folder holding copies of the Ogg fixtures.
class Rig {
public:
    explicit Rig(int fps = 60) : h_(options(fps)) {
        for (const char* name : {"tone-mono-22k.ogg", "tone-stereo-44k.ogg"})
            std::filesystem::copy_file(kFixtures + "/" + name, dir_.path() + "/Sounds/" + name);
        // Capturing starts before a test can play anything, so frame 0 of the output is the start
        // of the test.
        audio().startCapture();
    }
    testkit::Headless& h() { return h_; }
    eng::Engine& engine() { return h_.engine(); }
    eng::Audio& audio() { return h_.engine().system<eng::Audio>(); }
    const std::string& root() const { return dir_.path(); }

    // The path is relative to the resources folder and has no ending, as ".wav" is added here.
    void addWav(const std::string& path, const std::vector<int16_t>& s, int channels, int rate) {
        writeFile(root() + "/" + path + ".wav", eng::audio::encodeWav(s, channels, rate));
    }
    eng::AudioSource* source(const std::string& name, std::shared_ptr<eng::AudioClip> clip = nullptr) {
        auto* s = engine().create(name)->add<eng::AudioSource>();
        s->clip = std::move(clip);
        return s;
    }
    // Frames stepped until the source stops playing (at most `limit`).
    int framesUntilSilent(const eng::AudioSource& s, int limit = 10000) {
        // A source that is not playing gives 0; a result equal to the limit may mean that it is
        // still going.
        int n = 0;
        while (s.isPlaying() && n < limit) {
            h_.frames(1);
            ++n;
        }
        return n;
    }
    const std::vector<float>& out() { return audio().captured(); }

private:
    testkit::HeadlessOptions options(int fps) {
        // Runs while h_ is being initialised, so the folder exists before the constructor's body
        // copies the Ogg files into it.
        std::filesystem::create_directories(dir_.path() + "/Sounds");
        testkit::HeadlessOptions o;
        o.fps = fps;
        o.resourcesDir = dir_.path();
        return o;
    }
    // Must stay above h_: members are initialised in this order and options() needs the folder,
    // which then also outlives the engine.
    testkit::TempDir dir_;
    testkit::Headless h_;
};

// Measurements of interleaved stereo, over frames [from, to).
inline double rms(const std::vector<float>& s, int channel, size_t from = 0, size_t to = SIZE_MAX) {
    // Limits the end to the frames there are, two samples each; an empty range gives 0. A sine of
    // amplitude 0.5 measures about 0.354.
    to = std::min(to, s.size() / 2);
    if (to <= from) return 0;
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += double(s[2 * i + size_t(channel)]) * s[2 * i + size_t(channel)];
    return std::sqrt(sum / double(to - from));
}

inline float peak(const std::vector<float>& s) {
    float p = 0;
    for (float x : s) p = std::max(p, std::fabs(x));
    return p;
}

inline int zeroCrossings(const std::vector<float>& s, int channel, size_t from, size_t to) {
    to = std::min(to, s.size() / 2);
    int n = 0;
    // Begins one frame late because each frame is compared with the one before. Zero counts as
    // positive, so silence gives 0, and a 440 Hz tone gives about 880 per second.
    for (size_t i = from + 1; i < to; ++i)
        if ((s[2 * (i - 1) + size_t(channel)] < 0) != (s[2 * i + size_t(channel)] < 0)) ++n;
    return n;
}

// The last frame that is not silent, or -1.
inline long lastSound(const std::vector<float>& s, float floor = 1e-4f) {
    // Signed, because the search runs backwards and ends below 0 when both channels stay within
    // the floor throughout.
    for (long i = long(s.size() / 2) - 1; i >= 0; --i)
        if (std::fabs(s[size_t(2 * i)]) > floor || std::fabs(s[size_t(2 * i + 1)]) > floor) return i;
    return -1;
}

}  // namespace audiotest
