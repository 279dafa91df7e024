// The mixer that the device callback runs: voices add up, mono feeds both sides, the sum is
// clamped, loops wrap, the pause holds every cursor, and clips at other rates are stepped through.
#include <gtest/gtest.h>

#include "platform/audio/audio_mixer.h"

namespace {
using namespace engine;

std::vector<float> mix(AudioMixer& m, int frames) {
    std::vector<float> out(2 * frames, 99.0f);  // garbage that mix must overwrite
    m.mix(out.data(), frames);
    return out;
}

constexpr float kHalf = 16384.0f / 32768.0f;

TEST(AudioMixer, VoicesAddUpAndClamp) {
    AudioMixer m;
    auto mono = makeClip("mono", 1, {16384, 16384, -16384});
    auto stereo = makeClip("stereo", 2, {16384, -16384, 32767, 0});
    ASSERT_TRUE(m.start(1, mono, 1.0f, false));
    ASSERT_TRUE(m.start(2, stereo, 0.5f, false));
    const auto out = mix(m, 4);
    // Left, right per frame: mono on both sides plus the stereo at half volume; then the stereo
    // clip has ended; then both have.
    const std::vector<float> expected = {kHalf + kHalf / 2,
                                         kHalf - kHalf / 2,
                                         kHalf + 0.5f * 32767 / 32768,
                                         kHalf,
                                         -kHalf,
                                         -kHalf,
                                         0.0f,
                                         0.0f};
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(out[i], expected[i], 1e-4f) << i;
    EXPECT_EQ(m.activeVoices(), 0);

    auto loud = makeClip("loud", 1, {30000, -30000});
    m.start(3, loud, 1.0f, false);
    m.start(4, loud, 1.0f, false);
    EXPECT_EQ(mix(m, 2), (std::vector<float>{1.0f, 1.0f, -1.0f, -1.0f}));
}

TEST(AudioMixer, LoopsWrapUntilChangedAndStopCuts) {
    AudioMixer m;
    auto clip = makeClip("c", 1, {16384, 0});
    m.start(1, clip, 1.0f, true);
    auto out = mix(m, 4);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(out[2 * i], i % 2 == 0 ? kHalf : 0.0f) << i;
    m.change(1, 0.5f, false);
    out = mix(m, 3);  // one more pass, at half volume, then it ends
    EXPECT_EQ(out, (std::vector<float>{kHalf / 2, kHalf / 2, 0.0f, 0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(m.activeVoices(), 0);

    m.start(2, clip, 1.0f, true);
    m.stop(2);
    EXPECT_EQ(mix(m, 1)[0], 0.0f);
}

TEST(AudioMixer, PauseHoldsTheCursors) {
    AudioMixer m;
    auto clip = makeClip("ramp", 1, {1000, 2000, 3000, 4000});
    m.start(1, clip, 1.0f, false);
    mix(m, 1);
    m.setPaused(true);
    EXPECT_EQ(mix(m, 3), std::vector<float>(6, 0.0f));
    m.setPaused(false);
    const auto out = mix(m, 3);
    EXPECT_NEAR(out[0], 2000.0f / 32768, 1e-6f);
    EXPECT_NEAR(out[4], 4000.0f / 32768, 1e-6f);
}

TEST(AudioMixer, ASoundPastTheVoiceLimitIsDropped) {
    AudioMixer m;
    auto clip = makeClip("c", 1, {1, 2, 3});
    for (int i = 0; i < AudioMixer::kMaxVoices; ++i) ASSERT_TRUE(m.start(i + 1, clip, 1.0f, false));
    EXPECT_FALSE(m.start(100, clip, 1.0f, false));
    mix(m, 3);  // all end, so their places are free again
    m.releaseFinished();
    EXPECT_TRUE(m.start(101, clip, 1.0f, false));
}

TEST(AudioMixer, ClipsAtOtherRatesAreInterpolatedAndLastTheirDuration) {
    struct Case {
        const char* what;
        int channels;
        std::vector<std::int16_t> samples;
        int rate;
        bool loop;
        std::vector<float> left, right;  // in sample units; after them the voice has ended
    };
    const std::vector<Case> cases = {
        {"half rate, the last frame held",
         1,
         {0, 1000, 2000},
         22050,
         false,
         {0, 500, 1000, 1500, 2000, 2000},
         {0, 500, 1000, 1500, 2000, 2000}},
        {"a quarter, stereo",
         2,
         {100, -100, 500, -500},
         11025,
         false,
         {100, 200, 300, 400, 500, 500, 500, 500},
         {-100, -200, -300, -400, -500, -500, -500, -500}},
        {"a loop leads back into its first frame",
         1,
         {0, 1000},
         22050,
         true,
         {0, 500, 1000, 500, 0, 500, 1000, 500},
         {0, 500, 1000, 500, 0, 500, 1000, 500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AudioMixer m;
        m.start(1, makeClip("c", c.channels, c.samples, c.rate), 1.0f, c.loop);
        const int n = static_cast<int>(c.left.size());
        const auto out = mix(m, n + 1);
        for (int i = 0; i < n; ++i) {
            EXPECT_NEAR(out[2 * i], c.left[i] / 32768, 1e-6f) << i;
            EXPECT_NEAR(out[2 * i + 1], c.right[i] / 32768, 1e-6f) << i;
        }
        EXPECT_EQ(m.activeVoices(), c.loop ? 1 : 0);
        if (!c.loop) {
            EXPECT_EQ(out[2 * n], 0.0f);
        }
    }

    // Faster than the mix: 48 frames at 48 kHz last a millisecond, 44.1 mixed frames.
    AudioMixer m;
    m.start(1, makeClip("fast", 1, std::vector<std::int16_t>(48, 100), 48000), 1.0f, false);
    mix(m, 44);
    EXPECT_EQ(m.activeVoices(), 1);
    mix(m, 1);
    EXPECT_EQ(m.activeVoices(), 0);
}

}  // namespace
