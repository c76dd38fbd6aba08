#include <cmath>
#include <numbers>
#include <vector>

#include "app/demo/demo_parts.h"
#include "engine/audio/audio.h"

namespace demo {

namespace {

// A soft bell: a note and its octave, a quick rise and a long fade.
std::shared_ptr<eng::AudioClip> chime() {
    const int rate = 48000;
    const double seconds = 1.6, hz = 523.25;  // C5
    std::vector<float> s(size_t(seconds * rate));
    for (size_t i = 0; i < s.size(); ++i) {
        double t = double(i) / rate;
        double env = std::min(1.0, t / 0.01) * std::exp(-3.0 * t) * std::min(1.0, (seconds - t) / 0.05);
        double w = 2 * std::numbers::pi * hz * t;
        s[i] = float(0.25 * env * (std::sin(w) + 0.3 * std::sin(2 * w)));
    }
    return eng::AudioClip::fromSamples("demo/chime", s, 1, rate);
}

}  // namespace

void addSoundDemo(eng::Engine& engine) {
    auto* source = engine.create("Chime")->add<eng::AudioSource>();
    source->clip = chime();
    source->volume = 0.8f;
    source->playOnAwake = true;  // the scene builder runs inside a build: the clip is set by then
}

}  // namespace demo
