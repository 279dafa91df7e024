// The WAV reader: the formats the game's sounds come in, read into 16-bit samples at the file's
// rate, and an error naming the file for everything else.
#include "platform/audio/wav.h"

#include <gtest/gtest.h>

#include "audio_test_support.h"

namespace {
using namespace engine;
using audio_test::makeWav;
using audio_test::pcm16;
using audio_test::WavSpec;

struct GoodCase {
    const char* what;
    WavSpec format;
    int channels;
    std::vector<std::int16_t> samples;
    int rate = 44100;
};

// Sets just what the cases vary; the other WavSpec members keep their defaults, so a test that
// needs an unusual header changes the returned value.
WavSpec format(std::uint16_t channels, std::uint16_t bits, std::vector<std::uint8_t> data,
               std::uint32_t rate = 44100) {
    WavSpec s;
    s.channels = channels;
    s.bits = bits;
    s.rate = rate;
    s.data = std::move(data);
    return s;
}

TEST(WavDecode, ReadsPcmIntoMixingFormat) {
    WavSpec extensible = format(2, 16, pcm16({7, -7}));
    extensible.extensible = true;
    WavSpec padded = format(1, 16, pcm16({5}));
    padded.junkFirst = true;
    const std::vector<GoodCase> cases = {
        {"16-bit mono",
         format(1, 16, pcm16({0, 1000, -1000, 32767, -32768})),
         1,
         {0, 1000, -1000, 32767, -32768}},
        {"16-bit stereo", format(2, 16, pcm16({100, -100, 200, -200})), 2, {100, -100, 200, -200}},
        // 8-bit WAV is unsigned around 128.
        {"8-bit mono", format(1, 8, {128, 255, 0}), 1, {0, 32512, -32768}},
        {"8-bit stereo", format(2, 8, {0, 255, 128, 128}), 2, {-32768, 32512, 0, 0}},
        {"22050 Hz keeps its rate",
         format(1, 16, pcm16({0, 1000, 2000, 3000}), 22050),
         1,
         {0, 1000, 2000, 3000},
         22050},
        {"extensible header", extensible, 2, {7, -7}},
        {"odd chunk before fmt", padded, 1, {5}},
        {"partial last frame dropped", format(1, 16, {1, 0, 9}), 1, {1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        auto clip = decodeWav(makeWav(c.format), "sounds/x.wav", error);
        ASSERT_TRUE(clip) << error;
        EXPECT_EQ(clip->name, "sounds/x.wav");
        EXPECT_EQ(clip->channels, c.channels);
        EXPECT_EQ(clip->samples, c.samples);
        EXPECT_EQ(clip->rate, c.rate);
    }
}

TEST(WavDecode, TheDurationFollowsTheFilesRate) {
    std::string error;
    auto clip =
        decodeWav(makeWav(format(2, 16, pcm16(std::vector<std::int16_t>(2 * 8000, 3)), 8000)),
                  "a.wav", error);
    ASSERT_TRUE(clip) << error;
    EXPECT_NEAR(clip->duration(), 1.0, 1e-4);
    EXPECT_EQ(clip->frames(), 8000);
}

TEST(WavDecode, BadFilesAreRefusedNamingTheFile) {
    // Starts from a readable mono 16-bit file and lets the caller spoil it, so the error can be
    // put down to that change alone.
    const auto withSpec = [](auto change) {
        WavSpec s = format(1, 16, pcm16({1, 2, 3, 4}));
        change(s);
        return makeWav(s);
    };
    // Longer than the 12 bytes of a RIFF header, so it has to be refused for its content and not
    // for its length.
    const std::string text = "just some text, long enough to look like a header";
    std::vector<std::uint8_t> avi = withSpec([](WavSpec&) {});
    // Bytes 8 to 11 of a RIFF file name its kind. Replacing them leaves a well-formed RIFF file
    // that is not WAVE.
    std::copy_n("AVI ", 4, avi.begin() + 8);
    const std::vector<std::pair<std::vector<std::uint8_t>, std::string>> cases = {
        {{}, "not a RIFF WAVE file"},
        {{text.begin(), text.end()}, "not a RIFF WAVE file"},
        {avi, "not a RIFF WAVE file"},
        {withSpec([](WavSpec& s) { s.cut = 3; }), "truncated"},
        {withSpec([](WavSpec& s) { s.cut = 10; }), "truncated"},
        {withSpec([](WavSpec& s) { s.withFmt = false; }), "no \"fmt \" chunk"},
        {withSpec([](WavSpec& s) { s.withData = false; }), "no \"data\" chunk"},
        {withSpec([](WavSpec& s) { s.format = 3, s.bits = 32; }),
         "unsupported format 3 (IEEE float)"},
        {withSpec([](WavSpec& s) { s.format = 3, s.bits = 32, s.extensible = true; }),
         "unsupported format 3"},
        {withSpec([](WavSpec& s) { s.format = 2, s.bits = 4; }), "unsupported format 2 (ADPCM)"},
        {withSpec([](WavSpec& s) { s.bits = 24; }), "unsupported 24-bit PCM"},
        {withSpec([](WavSpec& s) { s.channels = 3; }), "unsupported channel count 3"},
        {withSpec([](WavSpec& s) { s.blockAlign = 4; }), "bad block alignment 4"},
        {withSpec([](WavSpec& s) { s.rate = 0; }), "unsupported sample rate 0"},
    };
    for (const auto& [bytes, expected] : cases) {
        SCOPED_TRACE(expected);
        std::string error;
        EXPECT_FALSE(decodeWav(bytes, "sounds/bad.wav", error));
        // Searching backwards from position 0 can match only at the start, so the message must
        // begin with the file name.
        EXPECT_EQ(error.rfind("sounds/bad.wav: ", 0), 0u) << error;
        EXPECT_NE(error.find(expected), std::string::npos) << error;
    }
}

TEST(WavEncode, WrittenFilesReadBack) {
    // Holds both ends of the 16-bit range, where a scaling or rounding slip would show. Writing at
    // the mixing rate keeps resampling out, so the samples can be compared exactly.
    const std::vector<std::int16_t> samples = {0, -1, 1, 32767, -32768, 1234};
    std::string error;
    auto clip = decodeWav(encodeWav16(samples, 2, kAudioMixRate), "w.wav", error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->channels, 2);
    EXPECT_EQ(clip->samples, samples);
}

}  // namespace
