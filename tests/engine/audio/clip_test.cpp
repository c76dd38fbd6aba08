#include <gtest/gtest.h>

#include <filesystem>

#include "engine/audio/audio.h"
#include "engine/audio/audio_testing.h"
#include "engine/core/resources.h"

using namespace eng;
using audiotest::Rig;

namespace {

struct FormatCase {
    const char* path;
    int channels;
    int rate;
    int64_t frames;
};

}  // namespace

// Every format we play tells its length from the header alone; nothing is decoded at load.
TEST(AudioClip, LengthFromTheHeaderWithoutDecoding) {
    Rig r;
    r.addWav("Sounds/mono-22k", audiotest::sine(11025, 1, 22050, 440), 1, 22050);
    r.addWav("Sounds/stereo-44k", audiotest::sine(11025, 2, 44100, 440), 2, 44100);
    r.addWav("Sounds/mono-8k", audiotest::sine(4000, 1, 8000, 440), 1, 8000);
    const FormatCase cases[] = {
        {"Sounds/mono-22k", 1, 22050, 11025},
        {"Sounds/stereo-44k", 2, 44100, 11025},
        {"Sounds/mono-8k", 1, 8000, 4000},
        {"Sounds/tone-mono-22k", 1, 22050, 11025},     // Ogg, 0.5 s
        {"Sounds/tone-stereo-44k", 2, 44100, 33075},   // Ogg, 0.75 s
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto clip = r.audio().load(c.path);
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->channels(), c.channels);
        EXPECT_EQ(clip->frequency(), c.rate);
        EXPECT_EQ(clip->samples(), c.frames);
        EXPECT_DOUBLE_EQ(clip->length(), double(c.frames) / c.rate);
        EXPECT_FALSE(clip->isDecoded());
        EXPECT_EQ(clip->decodeCount(), 0);
    }
    EXPECT_EQ(r.audio().decodedBytes(), 0u);
    EXPECT_EQ(r.h().log().count(LogLevel::Warning), 0);
}

// The header read from the first and last pages gives what the decoder's own opening gives, for
// every clip the game ships and the test clips.
TEST(AudioClip, QuickHeaderAgreesWithTheDecoder) {
    int checked = 0;
    for (const std::string& root : {std::string(PLAYDESK_RESOURCES_DIR), audiotest::kFixtures}) {
        if (!std::filesystem::exists(root)) continue;
        for (auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            if (entry.path().extension() != ".ogg") continue;
            SCOPED_TRACE(entry.path().string());
            auto bytes = Resources::readFile(entry.path().string());
            ASSERT_TRUE(bytes);
            std::string quickError, fullError;
            auto quick = audio::probeOgg(*bytes, quickError);
            auto full = audio::probeOggFully(*bytes, fullError);
            ASSERT_EQ(bool(quick), bool(full)) << quickError << fullError;
            if (!full) continue;
            EXPECT_EQ(quick->channels, full->channels);
            EXPECT_EQ(quick->rate, full->rate);
            EXPECT_EQ(quick->frames, full->frames);
            ++checked;
        }
    }
    EXPECT_GT(checked, 2);
}

TEST(AudioClip, NameIsTheLastPartOfThePath) {
    Rig r;
    auto clip = r.audio().load("Sounds/tone-mono-22k");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->path(), "Sounds/tone-mono-22k");
    EXPECT_EQ(clip->name(), "tone-mono-22k");
}

TEST(AudioClip, SharedByPath) {
    Rig r;
    auto a = r.audio().load("Sounds/tone-mono-22k");
    auto b = r.audio().load("Sounds/tone-mono-22k");
    ASSERT_TRUE(a);
    EXPECT_EQ(a.get(), b.get());
    EXPECT_NE(a.get(), r.audio().load("Sounds/tone-stereo-44k").get());
}

TEST(AudioClip, DecodedOnFirstPlayOnly) {
    Rig r;
    auto clip = r.audio().load("Sounds/tone-stereo-44k");
    ASSERT_TRUE(clip);
    auto* s = r.source("player", clip);
    s->play();
    EXPECT_TRUE(clip->isDecoded());
    EXPECT_EQ(clip->decodeCount(), 1);
    EXPECT_EQ(r.audio().decodedBytes(), clip->decodedBytes());
    EXPECT_EQ(clip->decodedBytes(), size_t(clip->samples() * clip->channels()) * sizeof(int16_t));
    r.h().frames(60);
    s->play();
    s->playOneShot(clip);
    EXPECT_EQ(clip->decodeCount(), 1);
}

// The whole voice catalogue loaded at once holds its compressed bytes, not its samples.
TEST(AudioClip, HundredsOfLoadedClipsHoldNoSamples) {
    Rig r;
    for (int i = 0; i < 600; ++i)
        std::filesystem::copy_file(r.root() + "/Sounds/tone-mono-22k.ogg",
                                   r.root() + "/Sounds/voice" + std::to_string(i) + ".ogg");
    std::vector<std::shared_ptr<AudioClip>> held;
    for (int i = 0; i < 600; ++i) held.push_back(r.audio().load("Sounds/voice" + std::to_string(i)));
    for (auto& c : held) {
        ASSERT_TRUE(c);
        EXPECT_NEAR(c->length(), 0.5, 1e-9);
    }
    EXPECT_EQ(r.audio().decodedBytes(), 0u);
    size_t file = std::filesystem::file_size(r.root() + "/Sounds/tone-mono-22k.ogg");
    EXPECT_EQ(r.audio().encodedBytes(), 600 * file);
}

// The decoded-sample budget drops the least recently played clip that is not sounding, and a
// dropped clip decodes again when next played.
TEST(AudioClip, BudgetDropsLeastRecentlyPlayed) {
    Rig r;
    const int64_t frames = 4800;  // 0.1 s at 48 kHz, 9600 bytes decoded
    for (int i = 0; i < 4; ++i) r.addWav("Sounds/c" + std::to_string(i), audiotest::sine(frames, 1, 48000, 440), 1, 48000);
    r.audio().setDecodedBudget(2 * frames * sizeof(int16_t));
    std::vector<std::shared_ptr<AudioClip>> c;
    for (int i = 0; i < 4; ++i) c.push_back(r.audio().load("Sounds/c" + std::to_string(i)));
    auto* s = r.source("player");
    for (int i = 0; i < 3; ++i) {
        s->clip = c[size_t(i)];
        s->play();
        r.framesUntilSilent(*s);
    }
    EXPECT_FALSE(c[0]->isDecoded());
    EXPECT_TRUE(c[1]->isDecoded());
    EXPECT_TRUE(c[2]->isDecoded());
    EXPECT_LE(r.audio().decodedBytes(), r.audio().decodedBudget());

    // Playing c1 again makes c2 the oldest.
    s->clip = c[1];
    s->play();
    r.framesUntilSilent(*s);
    s->clip = c[3];
    s->play();
    EXPECT_TRUE(c[1]->isDecoded());
    EXPECT_FALSE(c[2]->isDecoded());
    r.framesUntilSilent(*s);

    s->clip = c[0];
    s->play();
    EXPECT_TRUE(c[0]->isDecoded());
    EXPECT_EQ(c[0]->decodeCount(), 2);
    EXPECT_TRUE(s->isPlaying());
}

TEST(AudioClip, SoundingClipIsNeverDropped) {
    Rig r;
    const int64_t frames = 4800;
    for (int i = 0; i < 3; ++i) r.addWav("Sounds/c" + std::to_string(i), audiotest::sine(frames, 1, 48000, 440), 1, 48000);
    r.audio().setDecodedBudget(frames * sizeof(int16_t));  // room for one
    auto looping = r.source("music", r.audio().load("Sounds/c0"));
    looping->loop = true;
    looping->play();
    auto* fx = r.source("fx");
    fx->playOneShot(r.audio().load("Sounds/c1"));
    fx->playOneShot(r.audio().load("Sounds/c2"));
    r.h().frames(30);
    EXPECT_TRUE(looping->isPlaying());
    EXPECT_TRUE(looping->clip->isDecoded());
    // Once the one-shots are over, the budget is honoured again at the next decode.
    r.audio().setDecodedBudget(frames * sizeof(int16_t));
    EXPECT_LE(r.audio().decodedBytes(), frames * sizeof(int16_t));
    EXPECT_TRUE(looping->clip->isDecoded());
}

TEST(AudioClip, MissingClipIsEmptyWithAWarning) {
    Rig r;
    EXPECT_EQ(r.audio().load("Sounds/nothing-here"), nullptr);
    EXPECT_TRUE(r.h().log().contains("Sounds/nothing-here", LogLevel::Warning));
    EXPECT_EQ(r.audio().load("../outside"), nullptr);
    // A source given no clip plays nothing and does not fail.
    auto* s = r.source("player");
    s->play();
    EXPECT_FALSE(s->isPlaying());
    r.h().frames(2);
    EXPECT_EQ(r.h().errors(), "");
}

// Broken files give a warning naming the clip and no clip; the app goes on.
TEST(AudioClip, BrokenFilesAreRefused) {
    Rig r;
    auto wav = eng::audio::encodeWav(audiotest::sine(1000, 1, 22050, 440), 1, 22050);
    auto eightBit = wav;
    eightBit[34] = 8;  // bits per sample
    auto floatWav = wav;
    floatWav[20] = 3;  // IEEE float format
    auto sixChannels = wav;
    sixChannels[22] = 6;
    auto noData = std::vector<uint8_t>(wav.begin(), wav.begin() + 36);
    std::ifstream in(audiotest::kFixtures + "/tone-mono-22k.ogg", std::ios::binary);
    std::vector<uint8_t> ogg((std::istreambuf_iterator<char>(in)), {});
    auto oggHeadOnly = std::vector<uint8_t>(ogg.begin(), ogg.begin() + 40);
    auto garbageOgg = ogg;
    for (size_t i = 4; i < garbageOgg.size(); ++i) garbageOgg[i] = uint8_t(i * 31);
    const std::pair<const char*, std::vector<uint8_t>> cases[] = {
        {"Sounds/empty.wav", {}},
        {"Sounds/text.ogg", std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o'}},
        {"Sounds/eight-bit.wav", eightBit},
        {"Sounds/float.wav", floatWav},
        {"Sounds/six-channels.wav", sixChannels},
        {"Sounds/no-data.wav", noData},
        {"Sounds/ogg-head-only.ogg", oggHeadOnly},
        {"Sounds/garbage.ogg", garbageOgg},
    };
    for (const auto& [file, bytes] : cases) {
        SCOPED_TRACE(file);
        audiotest::writeFile(r.root() + "/" + file, bytes);
        std::string path = std::string(file).substr(0, std::string(file).size() - 4);
        r.h().log().clear();
        EXPECT_EQ(r.audio().load(path), nullptr);
        EXPECT_TRUE(r.h().log().contains(path, LogLevel::Warning));
    }
}

// A WAV whose header promises more than the file holds plays what is there, for the length it has.
TEST(AudioClip, TruncatedWavPlaysWhatItHas) {
    Rig r;
    auto wav = eng::audio::encodeWav(audiotest::sine(2000, 1, 48000, 440), 1, 48000);
    wav.resize(44 + 1000 * 2);
    audiotest::writeFile(r.root() + "/Sounds/short.wav", wav);
    auto clip = r.audio().load("Sounds/short");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->samples(), 1000);
}

// A clip cut short is asked for again at every scene and decoded again after the budget dropped it:
// it is logged once, and so is a clip that is not there.
TEST(AudioClip, ABrokenClipIsLoggedOncePerCause) {
    Rig r;
    auto whole = eng::Resources::readFile(r.root() + "/Sounds/tone-mono-22k.ogg");
    ASSERT_TRUE(whole);
    whole->resize(whole->size() * 2 / 3);
    audiotest::writeFile(r.root() + "/Sounds/cut.ogg", *whole);
    r.audio().setDecodedBudget(0);
    r.h().log().clear();
    for (int round = 0; round < 3; ++round) {
        auto clip = r.audio().load("Sounds/cut");
        if (clip) {
            auto* s = r.source("player" + std::to_string(round), clip);
            s->play();
            r.framesUntilSilent(*s);
        }
        EXPECT_EQ(r.audio().load("Sounds/none"), nullptr);
    }
    int cut = 0, none = 0;
    for (auto& e : r.h().log().entries()) {
        cut += e.text.find("Sounds/cut") != std::string::npos;
        none += e.text.find("Sounds/none") != std::string::npos;
    }
    EXPECT_EQ(cut, 1);
    EXPECT_EQ(none, 1);
}

TEST(AudioClip, RuntimeClipsAreResident) {
    Rig r;
    auto tone = AudioClip::tone("beep", 440, 0.25f, 0.5f, 48000);
    EXPECT_TRUE(tone->isRuntime());
    EXPECT_TRUE(tone->isDecoded());
    EXPECT_EQ(tone->samples(), 12000);
    EXPECT_DOUBLE_EQ(tone->length(), 0.25);
    r.audio().setDecodedBudget(0);
    auto* s = r.source("player", tone);
    s->play();
    r.framesUntilSilent(*s);
    EXPECT_TRUE(tone->isDecoded());
    EXPECT_EQ(r.audio().decodedBytes(), 0u);  // not the budget's to drop

    std::vector<float> stereo = {0.5f, -0.5f, 2.0f, -3.0f, 0.1f};  // odd count: the last half frame goes
    auto made = AudioClip::fromSamples("made", stereo, 2, 8000);
    EXPECT_EQ(made->channels(), 2);
    EXPECT_EQ(made->samples(), 2);
}

// A clip kept by a long-lived owner outlives the engine that loaded it and plays in the next one.
TEST(AudioClip, OutlivesItsEngine) {
    std::shared_ptr<AudioClip> kept;
    {
        Rig r;
        kept = r.audio().load("Sounds/tone-mono-22k");
        r.source("p", kept)->play();
        r.h().frames(2);
    }
    ASSERT_TRUE(kept);
    EXPECT_TRUE(kept->isDecoded());
    Rig again;
    auto* s = again.source("p", kept);
    s->play();
    EXPECT_EQ(again.audio().decodedBytes(), kept->decodedBytes());
    EXPECT_EQ(again.framesUntilSilent(*s), 30);
    s->clip.reset();
    kept.reset();
    EXPECT_EQ(again.audio().decodedBytes(), 0u);
}

// Decoded samples are the file's: a 48 kHz WAV played straight through comes out unchanged.
TEST(AudioClip, WavSamplesComeOutExactly) {
    Rig r;
    auto ramp = audiotest::samples(4800, 2, [](int64_t i, int c) { return (c ? -0.4 : 0.4) * double(i % 100) / 100.0; });
    r.addWav("Sounds/ramp", ramp, 2, 48000);
    r.source("p", r.audio().load("Sounds/ramp"))->play();
    r.h().frames(10);
    const auto& out = r.out();
    ASSERT_GE(out.size(), 2u * 4800);
    for (size_t i = 0; i < 4800; i += 37) {
        EXPECT_NEAR(out[2 * i], ramp[2 * i] / 32768.0, 1e-4) << i;
        EXPECT_NEAR(out[2 * i + 1], ramp[2 * i + 1] / 32768.0, 1e-4) << i;
    }
    EXPECT_EQ(audiotest::lastSound(out), 4799 - 0);
}

// The Ogg fixture decodes to its 330 Hz tone.
TEST(AudioClip, OggDecodesToItsTone) {
    Rig r;
    auto clip = r.audio().load("Sounds/tone-mono-22k");
    r.source("p", clip)->play();
    r.h().frames(30);
    const auto& out = r.out();
    int crossings = audiotest::zeroCrossings(out, 0, 2400, 21600);  // 0.05 s .. 0.45 s
    EXPECT_NEAR(crossings, 2 * 330 * 0.4, 6);
    EXPECT_NEAR(audiotest::rms(out, 0, 2400, 21600), 0.5 / std::sqrt(2.0), 0.03);
}

TEST(AudioCapture, SavesAsWavThatLoadsBack) {
    Rig r;
    r.source("p", AudioClip::tone("t", 440, 0.2f))->play();
    r.h().frames(30);
    ASSERT_TRUE(r.audio().saveCapture(r.root() + "/Sounds/capture.wav"));
    auto back = r.audio().load("Sounds/capture");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->channels(), 2);
    EXPECT_EQ(back->frequency(), 48000);
    EXPECT_EQ(back->samples(), 30 * 800);
}

// Where nobody listens (no device, no capture) nothing is decoded or mixed, yet the sounds keep
// exactly the time they keep where someone does.
TEST(AudioClip, NobodyListeningDecodesNothingAndKeepsTime) {
    Rig heard;
    testkit::HeadlessOptions o;
    o.resourcesDir = heard.root();
    testkit::Headless unheard(o);
    Audio& quiet = unheard.engine().system<Audio>();
    struct Run {
        std::shared_ptr<AudioClip> shot, music;
        AudioSource *fx, *loop;
    };
    auto start = [](Engine& e, Audio& a) {
        Run r{a.load("Sounds/tone-stereo-44k"), a.load("Sounds/tone-mono-22k"), nullptr, nullptr};
        r.fx = e.create("fx")->add<AudioSource>();
        r.fx->playOnAwake = false;
        r.fx->playOneShot(r.shot);
        r.loop = e.create("music")->add<AudioSource>();
        r.loop->clip = r.music;
        r.loop->loop = true;
        r.loop->pitch = 1.3f;
        r.loop->play();
        return r;
    };
    Run a = start(heard.engine(), heard.audio());
    Run b = start(unheard.engine(), quiet);
    EXPECT_TRUE(a.shot->isDecoded());
    EXPECT_FALSE(b.shot->isDecoded());
    for (int f = 0; f < 100; ++f) {
        SCOPED_TRACE(f);
        heard.h().frames(1);
        unheard.frames(1);
        ASSERT_EQ(a.fx->isPlaying(), b.fx->isPlaying());
        ASSERT_EQ(a.loop->time(), b.loop->time());
    }
    EXPECT_FALSE(b.fx->isPlaying());
    EXPECT_EQ(b.shot->decodeCount(), 0);
    EXPECT_EQ(b.music->decodeCount(), 0);
    EXPECT_EQ(quiet.decodedBytes(), 0u);
}

// With a sound device a clip decodes on a worker while the game goes on; the next mix takes its
// samples, which are the very ones a decode in the frame of the play gives.
TEST(AudioClip, DecodedBesideTheGameWithADevice) {
    Rig sync;
    sync.h().frames(1);
    sync.audio().clearCapture();
    auto clip = sync.audio().load("Sounds/tone-stereo-44k");
    sync.source("p", clip)->play();
    sync.h().frames(45);

    EngineConfig config;
    config.headless = false;
    config.echoLog = false;
    config.resourcesDir = sync.root();
    Engine engine(config);
    Audio& audio = engine.system<Audio>();
    engine.stepFrames(1);  // the device opens after the first frame
    ASSERT_TRUE(audio.deviceOpen());
    audio.startCapture();
    auto aside = audio.load("Sounds/tone-stereo-44k");
    auto* s = engine.create("p")->add<AudioSource>();
    s->clip = aside;
    s->play();
    EXPECT_TRUE(s->isPlaying());
    EXPECT_FALSE(aside->isDecoded());  // taken at the next mix
    engine.stepFrames(45);
    EXPECT_TRUE(aside->isDecoded());
    EXPECT_EQ(aside->decodeCount(), 1);
    EXPECT_EQ(audio.decodedBytes(), aside->decodedBytes());
    ASSERT_EQ(audio.captured().size(), sync.out().size());
    EXPECT_EQ(audio.captured(), sync.out());
    EXPECT_GT(audiotest::peak(audio.captured()), 0.1f);
    EXPECT_EQ(engine.log().count(LogLevel::Warning), 0);
}
