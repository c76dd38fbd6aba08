#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <numbers>

#include "engine/audio/audio.h"
#include "engine/audio/audio_testing.h"

using namespace eng;
using audiotest::Rig;

namespace {

struct EndCase {
    int fps;
    float seconds;
    int rate;
    float pitch;
    int frames;  // frames stepped until the source is no longer playing
};

}  // namespace

// A clip of known length stops playing on the frame its length (over the pitch) has passed, at
// any frame rate and clip rate.
TEST(AudioSource, StopsPlayingOnTheRightFrame) {
    const EndCase cases[] = {
        {60, 0.5f, 48000, 1, 30},
        {60, 0.5f, 22050, 1, 30},
        {60, 0.5f, 44100, 2, 15},  // pitch 2 halves the time
        {60, 0.5f, 22050, 0.5f, 60},
        {30, 1.0f, 48000, 1, 30},
        {50, 0.3f, 16000, 1, 15},
        {60, 0.51f, 48000, 1, 31},  // ends part-way into frame 31
        {60, 0.25f, 32000, 3, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fps << " fps, " << c.seconds << " s at " << c.rate << " Hz, pitch " << c.pitch);
        Rig r(c.fps);
        auto* s = r.source("player", AudioClip::tone("t", 440, c.seconds, 0.5f, c.rate));
        s->pitch = c.pitch;
        r.h().frames(3);
        s->play();
        EXPECT_TRUE(s->isPlaying());
        EXPECT_EQ(r.framesUntilSilent(*s), c.frames);
    }
}

TEST(AudioSource, TimeFollowsTheClock) {
    Rig r;
    auto* s = r.source("player", AudioClip::tone("t", 440, 1.0f));
    s->play();
    r.h().frames(15);
    EXPECT_NEAR(s->time(), 0.25f, 1e-6);
    s->pitch = 2;
    r.h().frames(15);
    EXPECT_NEAR(s->time(), 0.75f, 1e-6);
    s->setTime(0.1f);
    r.h().frames(6);
    EXPECT_NEAR(s->time(), 0.3f, 1e-6);
}

// Set while stopped, the time is where the next play starts.
TEST(AudioSource, PlayStartsAtTheTimeSet) {
    Rig r;
    auto* s = r.source("player", AudioClip::tone("t", 440, 0.5f));
    s->setTime(0.25f);
    EXPECT_FLOAT_EQ(s->time(), 0.25f);
    s->play();
    EXPECT_EQ(r.framesUntilSilent(*s), 15);
    EXPECT_FLOAT_EQ(s->time(), 0.0f);
    s->play();
    EXPECT_EQ(r.framesUntilSilent(*s), 30);
}

TEST(AudioSource, PitchTwoDoublesTheFrequency) {
    Rig r;
    auto* s = r.source("player", AudioClip::tone("t", 500, 1.0f, 0.5f, 22050));
    s->pitch = 2;
    s->play();
    r.h().frames(40);
    const auto& out = r.out();
    EXPECT_NEAR(audiotest::zeroCrossings(out, 0, 2400, 21600), 2 * 1000 * 0.4, 4);
    EXPECT_NEAR(double(audiotest::lastSound(out)), 24000, 10);  // half a second of output
}

TEST(AudioSource, LoopsUntilToldNotTo) {
    Rig r;
    auto* s = r.source("player", AudioClip::tone("t", 440, 0.5f));
    s->loop = true;
    s->play();
    r.h().frames(100);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 100.0 / 60 - 1.5, 1e-5);
    s->loop = false;  // finishes the current pass
    EXPECT_EQ(r.framesUntilSilent(*s), 20);
}

// Pan moves energy between the channels; a centred sound keeps its level on both.
TEST(AudioSource, PanMovesEnergyBetweenChannels) {
    struct Case {
        float pan;
        double left, right;  // RMS as a share of the tone's own RMS
    };
    const Case cases[] = {
        {0, 1, 1},
        {-1, std::sqrt(2.0), 0},
        {1, 0, std::sqrt(2.0)},
        {-0.5f, std::sqrt(2.0) * std::cos(std::numbers::pi / 8), std::sqrt(2.0) * std::sin(std::numbers::pi / 8)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pan);
        Rig r;
        auto* s = r.source("player", AudioClip::tone("t", 440, 0.5f, 0.3f));
        s->panStereo = c.pan;
        s->play();
        r.h().frames(30);
        const double tone = 0.3 / std::sqrt(2.0);
        EXPECT_NEAR(audiotest::rms(r.out(), 0, 1000, 23000) / tone, c.left, 0.01);
        EXPECT_NEAR(audiotest::rms(r.out(), 1, 1000, 23000) / tone, c.right, 0.01);
    }
}

TEST(AudioSource, StereoClipKeepsItsChannels) {
    Rig r;
    std::vector<float> s(2 * 4800);
    for (size_t i = 0; i < 4800; ++i) s[2 * i] = 0.25f;  // left only
    r.source("p", AudioClip::fromSamples("left", s, 2, 48000))->play();
    r.h().frames(6);
    EXPECT_NEAR(audiotest::rms(r.out(), 0, 100, 4700), 0.25, 1e-3);
    EXPECT_NEAR(audiotest::rms(r.out(), 1, 100, 4700), 0.0, 1e-6);
}

TEST(AudioSource, VolumeMuteAndMaster) {
    struct Case {
        float volume;
        bool mute;
        float master;
        double level;
    };
    const Case cases[] = {{1, false, 1, 1}, {0.5f, false, 1, 0.5}, {1, true, 1, 0}, {1, false, 0.25f, 0.25}, {3, false, 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.volume << " " << c.mute << " " << c.master);
        Rig r;
        r.audio().setMasterVolume(c.master);
        auto* s = r.source("player", AudioClip::tone("t", 440, 0.5f, 0.4f));
        s->volume = c.volume;
        s->mute = c.mute;
        s->play();
        EXPECT_EQ(r.framesUntilSilent(*s), 30);  // muted sounds keep time
        EXPECT_NEAR(audiotest::rms(r.out(), 0, 1000, 23000), c.level * 0.4 / std::sqrt(2.0), 1e-3);
    }
}

// One-shots overlap the clip and each other; stop ends them all.
TEST(AudioSource, OneShotsOverlap) {
    Rig r;
    auto main = AudioClip::tone("main", 440, 0.5f);
    auto* s = r.source("player", main);
    s->play();
    auto shot = AudioClip::tone("shot", 660, 1.0f);
    s->playOneShot(shot, 0.5f);
    s->playOneShot(shot, 0.5f);
    EXPECT_EQ(s->voiceCount(), 3);
    EXPECT_EQ(s->clip, main);
    r.h().frames(30);
    EXPECT_EQ(s->voiceCount(), 2);  // the clip ended, the shots go on
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(r.framesUntilSilent(*s), 30);
    s->playOneShot(shot);
    s->play();
    s->stop();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->voiceCount(), 0);
}

// Many sources together, every one at full scale, never clip; random taps piling up one-shots
// neither crash nor grow without bound.
TEST(AudioSource, ManySourcesDoNotClip) {
    Rig r;
    std::vector<AudioSource*> sources;
    for (int i = 0; i < 64; ++i) {
        auto* s = r.source("s" + std::to_string(i), AudioClip::tone("t", 200.0f + 37.0f * float(i), 1.0f, 1.0f));
        s->loop = true;
        s->panStereo = float(i % 3) - 1.0f;
        s->play();
        sources.push_back(s);
    }
    auto tap = AudioClip::tone("tap", 900, 0.3f, 1.0f);
    for (int i = 0; i < 200; ++i) sources[0]->playOneShot(tap);
    EXPECT_LE(sources[0]->voiceCount(), 17);
    r.h().frames(60);
    const auto& out = r.out();
    EXPECT_LE(audiotest::peak(out), 0.9f);
    EXPECT_GT(audiotest::rms(out, 0, 24000, 48000), 0.1);  // still loud, not silenced
    for (float x : out) ASSERT_TRUE(std::isfinite(x));
    EXPECT_EQ(r.audio().playingSources(), 64);
}

TEST(AudioSource, PauseHoldsThePlace) {
    Rig r;
    auto* s = r.source("player", AudioClip::tone("t", 440, 0.5f));
    s->play();
    r.h().frames(10);
    s->pause();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(s->isPaused());
    size_t before = r.out().size();
    r.h().frames(20);
    EXPECT_NEAR(s->time(), 10.0 / 60, 1e-6);
    EXPECT_NEAR(audiotest::rms(r.out(), 0, before / 2, SIZE_MAX), 0.0, 1e-9);
    s->unpause();
    EXPECT_EQ(r.framesUntilSilent(*s), 20);
}

// The whole mixer pauses (the app went to the background, or asked): sources hold their place.
TEST(AudioMixer, PausedByTheAppAndOnRequest) {
    Rig r;
    auto* s = r.source("player", AudioClip::tone("t", 440, 0.5f));
    s->play();
    r.h().frames(10);
    r.audio().setPaused(true);
    r.h().frames(20);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 10.0 / 60, 1e-6);
    r.audio().setPaused(false);
    r.h().frames(5);

    SDL_Event ev{};
    ev.type = SDL_APP_WILLENTERBACKGROUND;
    SDL_PushEvent(&ev);
    EXPECT_TRUE(r.audio().paused());
    r.h().frames(20);
    EXPECT_NEAR(s->time(), 15.0 / 60, 1e-6);
    ev.type = SDL_APP_DIDENTERFOREGROUND;
    SDL_PushEvent(&ev);
    EXPECT_FALSE(r.audio().paused());
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    EXPECT_EQ(r.framesUntilSilent(*s), 15);
    // The capture holds silence for the paused time: it stays aligned with the clock.
    EXPECT_EQ(r.out().size(), size_t(2 * 800 * (10 + 20 + 5 + 20 + 15)));
}

TEST(AudioSource, PlayOnAwakeAndTrace) {
    Rig r;
    auto clip = r.audio().load("Sounds/tone-mono-22k");
    r.h().frames(6);
    r.engine().beginBuild();
    Object* o = r.engine().create("Jingle");
    auto* s = o->add<AudioSource>();
    s->clip = clip;
    Object* quiet = r.engine().create("Quiet");
    auto* q = quiet->add<AudioSource>();
    q->clip = clip;
    q->playOnAwake = false;
    r.engine().endBuild();
    EXPECT_TRUE(s->isPlaying());
    EXPECT_FALSE(q->isPlaying());
    q->playOneShot(clip);
    auto clips = r.h().trace().recordsOf("clip");
    ASSERT_EQ(clips.size(), 2u);
    EXPECT_EQ(clips[0]["object"], "Jingle");
    EXPECT_EQ(clips[0]["clip"], "Sounds/tone-mono-22k");
    EXPECT_DOUBLE_EQ(clips[0]["t"].get<double>(), 0.1);
    EXPECT_EQ(clips[1]["object"], "Quiet");
}

// Disabling or destroying stops the sound; a copy gets the settings, not what plays.
TEST(AudioSource, EndsWithItsObject) {
    Rig r;
    auto clip = AudioClip::tone("t", 440, 2.0f);
    auto* s = r.source("a", clip);
    s->play();
    s->setEnabled(false);
    EXPECT_FALSE(s->isPlaying());
    s->setEnabled(true);  // plays on awake again, as on activation
    EXPECT_TRUE(s->isPlaying());
    s->object().setActive(false);
    EXPECT_FALSE(s->isPlaying());
    s->play();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(r.h().log().contains("disabled audio source", LogLevel::Warning));

    auto* b = r.source("b", clip);
    b->volume = 0.3f;
    b->playOnAwake = false;
    b->play();
    Object* copy = r.engine().instantiate(b->object());
    auto* bc = copy->get<AudioSource>();
    ASSERT_TRUE(bc);
    EXPECT_FLOAT_EQ(bc->volume, 0.3f);
    EXPECT_FALSE(bc->isPlaying());
    r.engine().destroy(&b->object());
    r.h().frames(2);
    EXPECT_EQ(r.audio().playingSources(), 0);
    bc->play();
    r.h().frames(2);
    EXPECT_EQ(r.audio().playingSources(), 1);
    EXPECT_EQ(r.h().errors(), "");
}

// A clip that cannot decode plays as silence of its length, so waits on it still end.
TEST(AudioSource, UndecodableClipKeepsTime) {
    Rig r;
    // The file goes away between loading and the first play.
    auto wav = eng::audio::encodeWav(audiotest::sine(24000, 1, 48000, 440), 1, 48000);
    audiotest::writeFile(r.root() + "/Sounds/vanishing.wav", wav);
    auto gone = r.audio().load("Sounds/vanishing");
    ASSERT_TRUE(gone);
    std::filesystem::remove(r.root() + "/Sounds/vanishing.wav");
    auto* s = r.source("p", gone);
    s->play();
    EXPECT_TRUE(r.h().log().contains("Sounds/vanishing", LogLevel::Warning));
    EXPECT_EQ(r.framesUntilSilent(*s), 30);
    EXPECT_EQ(audiotest::lastSound(r.out()), -1);
    s->play();
    EXPECT_EQ(gone->decodeCount(), 1);  // not retried
}

// Without a sound card the app runs silently with one warning; with a device it queues sound.
TEST(AudioDevice, NoSoundCardMeansOneWarning) {
    struct Case {
        const char* driver;
        bool opens;
    };
    const Case cases[] = {{"no-such-driver", false}, {"dummy", true}};
    const char* was = std::getenv("SDL_AUDIODRIVER");
    std::string saved = was ? was : "";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.driver);
        SDL_setenv("SDL_AUDIODRIVER", c.driver, 1);
        EngineConfig config;
        config.headless = false;
        config.echoLog = false;
        Engine engine(config);
        Audio& audio = engine.system<Audio>();
        // Opened once the first frame is shown, so that probing does not hold that frame back.
        EXPECT_FALSE(audio.deviceOpen());
        engine.stepFrames(1);
        EXPECT_EQ(audio.deviceOpen(), c.opens);
        EXPECT_EQ(engine.log().count(LogLevel::Warning), c.opens ? 0 : 1);
        audio.startCapture();
        auto* s = engine.create("p")->add<AudioSource>();
        s->clip = AudioClip::tone("t", 440, 0.5f);
        s->play();
        engine.stepFrames(40);
        EXPECT_FALSE(s->isPlaying());
        EXPECT_GT(audiotest::peak(audio.captured()), 0.1f);
        EXPECT_EQ(engine.log().count(LogLevel::Warning), c.opens ? 0 : 1);
        EXPECT_EQ(engine.log().count(LogLevel::Error), 0);
    }
    if (was) SDL_setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
}

// Putting another clip on a playing source stops the old clip; its one-shots go on.
TEST(AudioSource, NewClipStopsTheOldOne) {
    Rig r;
    auto* s = r.source("player", AudioClip::tone("a", 440, 1.0f));
    s->play();
    s->playOneShot(AudioClip::tone("shot", 660, 0.5f));
    r.h().frames(3);
    s->clip = AudioClip::tone("b", 550, 1.0f);
    EXPECT_TRUE(s->isPlaying());  // the one-shot
    EXPECT_FLOAT_EQ(s->time(), 0.0f);
    r.h().frames(1);
    EXPECT_EQ(s->voiceCount(), 1);
    EXPECT_EQ(r.framesUntilSilent(*s), 26);
    s->play();
    EXPECT_EQ(r.framesUntilSilent(*s), 60);
}
