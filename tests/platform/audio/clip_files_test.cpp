// Clip files below the asset folder: the naming rule, one load per file, and scene data that
// names a clip.
#include <gtest/gtest.h>

#include "audio_test_support.h"
#include "platform/audio/audio.h"
#include "platform/audio/wav.h"
#include "platform/core/scene_loader.h"

namespace {
using namespace engine;
using audio_test::TempDir;

// Builds a 16-bit WAV image holding a sawtooth from -15000 to 14700, which stays inside the sample
// range. The cast cuts the length to whole frames before multiplying by the channel count, so a
// stereo tone never ends on half a frame and lasts as long as a mono one: 0.25 s in two channels
// is still 0.25 s.
std::vector<std::uint8_t> tone(double seconds, int channels = 1) {
    const auto n = static_cast<std::size_t>(seconds * kAudioMixRate) * channels;
    std::vector<std::int16_t> s(n);
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<std::int16_t>((i % 100) * 300 - 15000);
    return encodeWav16(s, channels, kAudioMixRate);
}

// checkClipName returns the normalised name, or an empty string with the reason in error.
TEST(ClipNames, StayInsideTheAssetFolder) {
    // Pairs of input and normal form. "." and doubled slashes are folded away, and two dots inside
    // a file name, as in "a..b.wav", are no parent step.
    const std::vector<std::pair<std::string, std::string>> good = {
        {"sounds/hit.wav", "sounds/hit.wav"},   {"sounds/./hit.wav", "sounds/hit.wav"},
        {"sounds//hit.wav", "sounds/hit.wav"},  {"hit.wav", "hit.wav"},
        {"sounds/a..b.wav", "sounds/a..b.wav"},
    };
    for (const auto& [name, normal] : good) {
        std::string error;
        EXPECT_EQ(checkClipName(name, error), normal) << name << ": " << error;
    }
    // Here the second value is a fragment that the error must contain. "sounds/../../etc/hit.wav"
    // climbs out after going down one level, so looking only at the start of a name would not
    // catch it.
    const std::vector<std::pair<std::string, std::string>> bad = {
        {"../hit.wav", "\"..\""},
        {"sounds/../../etc/hit.wav", "\"..\""},
        {"sounds/..", "\"..\""},
        {"/etc/passwd", "absolute"},
        {"/tmp/assets/sounds/hit.wav", "absolute"},
        {"", "empty"},
        {"sounds/", "not a file name"},
    };
    for (const auto& [name, why] : bad) {
        std::string error;
        EXPECT_EQ(checkClipName(name, error), "") << name;
        EXPECT_NE(error.find(why), std::string::npos) << name << ": " << error;
        // The message must also quote the name as it was given, so that the faulty entry can be
        // found in the data.
        EXPECT_NE(error.find(name), std::string::npos) << error;
    }
}

TEST(ClipCache, LoadsEachFileOnceAndRemembersNoFailures) {
    TempDir assets;
    assets.write("sounds/hit.wav", tone(0.1));
    AudioClipCache cache;
    std::string error;
    auto a = cache.load(assets.path(), "sounds/hit.wav", error);
    ASSERT_TRUE(a) << error;
    EXPECT_EQ(a->name, "sounds/hit.wav");
    EXPECT_NEAR(a->duration(), 0.1, 1e-4);
    // The same file by another spelling is the same clip, not a second read.
    std::filesystem::remove(assets.path() / "sounds/hit.wav");
    // With the file gone from disk, only the cache can answer. Getting the same pointer back shows
    // that the lookup uses the normalised name, and the size stays at 1.
    EXPECT_EQ(cache.load(assets.path(), "sounds/./hit.wav", error), a);
    EXPECT_EQ(cache.size(), 1u);

    // A failed load leaves nothing behind, so the same name succeeds once the file has been
    // written.
    EXPECT_FALSE(cache.load(assets.path(), "sounds/late.wav", error));
    EXPECT_NE(error.find("sounds/late.wav: no such file"), std::string::npos) << error;
    assets.write("sounds/late.wav", tone(0.2));
    EXPECT_TRUE(cache.load(assets.path(), "sounds/late.wav", error)) << error;

    // A file outside the folder is not reached even when it exists (the two folders are siblings).
    TempDir outside;
    outside.write("secret.wav", tone(0.1));
    const auto escape = "../" + outside.path().filename().string() + "/secret.wav";
    // Makes sure the path does lead to a real file. Otherwise the refusal below could come from a
    // missing file instead of the naming rule.
    ASSERT_TRUE(std::filesystem::exists(assets.path() / escape));
    EXPECT_FALSE(cache.load(assets.path(), escape, error));
    EXPECT_FALSE(cache.load(assets.path(), (outside.path() / "secret.wav").string(), error));
    // "sounds/hit.wav" is already cached from the other folder, yet an empty folder path still
    // fails with its own message.
    EXPECT_FALSE(cache.load({}, "sounds/hit.wav", error));
    EXPECT_NE(error.find("no asset folder"), std::string::npos) << error;
}

// A runtime with an audio system and an asset folder holding one good stereo clip and one
// four-byte file that is no WAV. The members are set up in the order written before the
// constructor body runs, so the system is installed by the time the asset root is set, and the
// folder outlives the runtime.
class SceneClips : public ::testing::Test {
  protected:
    SceneClips() {
        registerAudioComponents();
        assets.write("sounds/hit.wav", tone(0.25, 2));
        assets.write("sounds/bad.wav", {'n', 'o', 'p', 'e'});
        rt.setAssetRoot(assets.path());
    }
    // Describes one object with an AudioSource that plays on enable at half volume. The clip is a
    // Json value, not a string, so that tests can also pass null or a wrong type.
    static Json speaker(const std::string& name, Json clip) {
        return {{"name", name},
                {"components",
                 {{{"type", "AudioSource"},
                   {"fields", {{"clip", clip}, {"playOnEnable", true}, {"volume", 0.5}}}}}}};
    }
    TempDir assets;
    Runtime rt;
    AudioSystem& audio = AudioSystem::install(rt);
};

TEST_F(SceneClips, SceneDataNamingAClipLoadsAndPlaysIt) {
    const Json scene = {{"objects",
                         {speaker("Left", "sounds/hit.wav"), speaker("Right", "sounds/hit.wav"),
                          speaker("Mute", nullptr)}}};
    ASSERT_TRUE(rt.loadSceneFromJson(scene, "test", "test.json"));
    auto* left = rt.findByPath("Left")->getComponent<AudioSource>();
    auto* right = rt.findByPath("Right")->getComponent<AudioSource>();
    ASSERT_TRUE(left->clip);
    EXPECT_EQ(left->clip->name, "sounds/hit.wav");
    EXPECT_EQ(left->clip->channels, 2);
    EXPECT_NEAR(left->clip->duration(), 0.25, 1e-4);
    EXPECT_EQ(left->clip, right->clip);  // one file, one clip
    EXPECT_FALSE(rt.findByPath("Mute")->getComponent<AudioSource>()->clip);

    // No frame has run yet, so the sources were started by loading the scene itself.
    EXPECT_TRUE(left->isPlaying());
    EXPECT_EQ(audio.countPlayed("sounds/hit.wav"), 2);
    const auto played = audio.played();
    ASSERT_EQ(played.size(), 2u);
    EXPECT_EQ(played[0].object, "Left");
    EXPECT_FLOAT_EQ(played[0].volume, 0.5f);
    // 20 frames of 1/60 s make about 0.33 s, past the end of the 0.25 s clip.
    for (int i = 0; i < 20; ++i) rt.frame(1.0f / 60.0f);
    EXPECT_FALSE(left->isPlaying());
}

TEST_F(SceneClips, ABadClipRejectsTheSceneNamingTheFile) {
    // This absolute path points at a file that exists and would decode, so only the naming rule
    // can reject it.
    const std::string outside = (assets.path() / "sounds/hit.wav").string();
    const std::vector<std::pair<Json, std::string>> cases = {
        {"sounds/missing.wav", "sounds/missing.wav: no such file"},
        {"sounds/bad.wav", "sounds/bad.wav: not a RIFF WAVE file"},
        {"../sounds/hit.wav", "../sounds/hit.wav: \"..\" is not allowed"},
        {outside, outside + ": a sound file is named by its path below the asset folder"},
        {3, "a sound file name or null"},
    };
    // Each message must lead from the outside in: the scene file, the object, the field and then
    // the reason. That lets someone editing a level find the entry from the error alone.
    for (const auto& [clip, expected] : cases) {
        SCOPED_TRACE(expected);
        std::string error;
        const Json scene = {{"objects", {speaker("Box", clip)}}};
        EXPECT_FALSE(SceneLoader::fromJson(rt, scene, "level.json", error));
        EXPECT_NE(error.find("level.json"), std::string::npos) << error;
        EXPECT_NE(error.find("\"Box\""), std::string::npos) << error;
        EXPECT_NE(error.find("\"clip\""), std::string::npos) << error;
        EXPECT_NE(error.find(expected), std::string::npos) << error;
    }
}

// Sounds can also be started without a source component, by giving an object path, a clip name and
// a volume. No object with that path exists here; it serves as the label that stop() uses later.
TEST_F(SceneClips, ASoundPlayedByNameUsesTheAssetFolder) {
    audio_test::LogCapture log;
    audio.play({"Canvas/Button", "sounds/hit.wav", 0.8f});
    // A missing file is not fatal: it starts no voice, is not counted as played and leaves exactly
    // one log line naming the file.
    audio.play({"Canvas/Button", "sounds/missing.wav", 1.0f});
    ASSERT_EQ(audio.voiceCount(), 1);
    EXPECT_EQ(audio.voices()[0].clip->name, "sounds/hit.wav");
    EXPECT_EQ(audio.countPlayed("sounds/hit.wav"), 1);
    EXPECT_EQ(audio.countPlayed("sounds/missing.wav"), 0);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("sounds/missing.wav"), std::string::npos);
    audio.stop("Canvas/Button");
    EXPECT_EQ(audio.voiceCount(), 0);
}

}  // namespace
