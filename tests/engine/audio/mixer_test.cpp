#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "engine/audio/mixer.h"

using namespace eng::audio;

TEST(AudioMixer, PanGainsAreEqualPower) {
    const float pans[] = {-1, -0.5f, 0, 0.25f, 1, -7, 7};
    for (float pan : pans) {
        SCOPED_TRACE(pan);
        Gains g = panGains(1, pan);
        EXPECT_NEAR(g.left * g.left + g.right * g.right, 2.0, 1e-6);
        EXPECT_GE(g.left, -1e-7);
        EXPECT_GE(g.right, -1e-7);
    }
    EXPECT_NEAR(panGains(1, 0).left, 1, 1e-6);
    EXPECT_NEAR(panGains(1, 0).right, 1, 1e-6);
    EXPECT_NEAR(panGains(1, -1).right, 0, 1e-6);
    EXPECT_NEAR(panGains(0.5f, 1).left, 0, 1e-6);
    EXPECT_GT(panGains(1, -0.5f).left, panGains(1, -0.5f).right);
}

// Half-rate playback lands every other output sample between two clip samples.
TEST(AudioMixer, LinearInterpolation) {
    Pcm pcm;
    pcm.rate = 24000;
    pcm.data = {0, 1000, 2000, 3000};
    VoiceMix v;
    v.pcm = &pcm;
    v.frames = 4;
    v.step = 0.5;
    v.from = v.to = {1, 1};
    std::vector<float> bus(2 * 10, 0.0f);
    VoiceEnd end = mixVoice(bus.data(), 10, v);
    const float expect[] = {0, 500, 1000, 1500, 2000, 2500, 3000, 1500};  // then towards silence
    for (int k = 0; k < 8; ++k) EXPECT_NEAR(bus[size_t(2 * k)] * 32768.0f, expect[k], 0.01f) << k;
    EXPECT_EQ(bus[16], 0.0f);
    EXPECT_TRUE(end.ended);
}

TEST(AudioMixer, LoopWrapsSeamlessly) {
    Pcm pcm;
    pcm.rate = 48000;
    pcm.data = {100, 200, 300};
    VoiceMix v;
    v.pcm = &pcm;
    v.frames = 3;
    v.loop = true;
    v.step = 1;
    v.position = 1;
    v.from = v.to = {1, 1};
    std::vector<float> bus(2 * 7, 0.0f);
    VoiceEnd end = mixVoice(bus.data(), 7, v);
    const float expect[] = {200, 300, 100, 200, 300, 100, 200};
    for (int k = 0; k < 7; ++k) EXPECT_NEAR(bus[size_t(2 * k)] * 32768.0f, expect[k], 0.01f) << k;
    EXPECT_FALSE(end.ended);
    EXPECT_NEAR(end.position, 2, 1e-9);
}

// A volume change ramps over the block instead of jumping.
TEST(AudioMixer, GainRampsAcrossTheBlock) {
    Pcm pcm;
    pcm.rate = 48000;
    pcm.data.assign(100, 16384);
    VoiceMix v;
    v.pcm = &pcm;
    v.frames = 100;
    v.from = {0, 0};
    v.to = {1, 1};
    std::vector<float> bus(2 * 10, 0.0f);
    mixVoice(bus.data(), 10, v);
    for (int k = 1; k < 10; ++k) EXPECT_GT(bus[size_t(2 * k)], bus[size_t(2 * k - 2)]);
    EXPECT_NEAR(bus[18], 0.5f, 1e-4);
}

// A silent voice adds nothing and ends up where an audible one would (looping or not, any pitch).
TEST(AudioMixer, ASilentVoiceMovesOnLikeAnAudibleOne) {
    Pcm pcm;
    pcm.rate = 48000;
    pcm.data.assign(50, 1000);
    struct Case {
        bool loop;
        double position, step;
        int n;
    } cases[] = {{true, 3, 1, 120}, {true, 49.5, 0.7, 33}, {false, 10, 1, 20}, {false, 10, 1.5, 40}, {false, 48.9, 1, 1}};
    for (const Case& c : cases) {
        VoiceMix v;
        v.pcm = &pcm;
        v.frames = 50;
        v.loop = c.loop;
        v.position = c.position;
        v.step = c.step;
        v.from = v.to = {1, 1};
        std::vector<float> bus(size_t(2 * c.n), 0.0f);
        VoiceEnd audible = mixVoice(bus.data(), c.n, v);
        v.from = v.to = {0, 0};
        std::vector<float> quiet(size_t(2 * c.n), 0.0f);
        VoiceEnd silent = mixVoice(quiet.data(), c.n, v);
        EXPECT_EQ(silent.ended, audible.ended) << c.position;
        EXPECT_NEAR(silent.position, audible.position, 1e-9) << c.position;
        for (float x : quiet) EXPECT_EQ(x, 0.0f);
    }
}

TEST(AudioMixer, LimiterPassesQuietAndHoldsLoud) {
    Limiter lim;
    std::vector<float> quiet(2 * 480);
    for (size_t i = 0; i < quiet.size(); ++i) quiet[i] = 0.5f * float(std::sin(double(i) * 0.05));
    auto copy = quiet;
    lim.process(quiet.data(), 480);
    EXPECT_EQ(quiet, copy);

    std::vector<float> loud(2 * 4800);
    for (size_t i = 0; i < loud.size(); ++i) loud[i] = 6.0f * float(std::sin(double(i / 2) * 0.05));
    loud[100] = NAN;
    lim.process(loud.data(), 4800);
    for (float x : loud) {
        ASSERT_TRUE(std::isfinite(x));
        EXPECT_LE(std::fabs(x), 0.89f + 1e-6f);
    }
    EXPECT_GT(std::fabs(loud[2 * 4000 + 0]) + std::fabs(loud[2 * 4031]), 0.1f);
}
