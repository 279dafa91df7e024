// Sources on scene objects in a headless runtime with the silent backend: what plays, for how
// long, one-shots over one source, play on enable, and the global pause.
#include <gtest/gtest.h>

#include <cstdio>

#include "audio_test_support.h"
#include "platform/audio/audio.h"

namespace {
using namespace engine;

// Writes every backend call as a line, to check what a device backend would be told.
class RecordingBackend final : public AudioBackend {
  public:
    std::vector<std::string>* lines;
    explicit RecordingBackend(std::vector<std::string>* out) : lines(out) {}
    const char* name() const override { return "recording"; }
    void start(VoiceId id, const AudioClipRef& clip, float volume, bool loop) override {
        add("start %d %s %.2f %s", static_cast<int>(id), clip->name.c_str(), volume,
            loop ? "loop" : "once");
    }
    void change(VoiceId id, float volume, bool loop) override {
        add("change %d %.2f %s", static_cast<int>(id), volume, loop ? "loop" : "once");
    }
    void stop(VoiceId id) override { add("stop %d", static_cast<int>(id)); }
    void setPaused(bool paused) override { add("pause %s", paused ? "on" : "off"); }

  private:
    template <class... A>
    void add(const char* format, A... args) {
        char buf[128];
        std::snprintf(buf, sizeof buf, format, args...);
        lines->push_back(buf);
    }
};

class Sources : public ::testing::Test {
  protected:
    AudioSource& make(const std::string& name, AudioClipRef clip = nullptr) {
        auto& s = rt.createObject(name).addComponent<AudioSource>();
        s.clip = std::move(clip);
        return s;
    }
    void run(int frames) {
        for (int i = 0; i < frames; ++i) rt.frame(1.0f / 60.0f);
    }
    std::vector<VoiceState> voicesOf(const AudioSource& s) const {
        std::vector<VoiceState> out;
        for (auto& v : rt.findService<AudioSystem>()->voices())
            if (v.source == &s) out.push_back(v);
        return out;
    }

    Runtime rt;
    AudioSystem& audio = AudioSystem::install(rt);
    AudioClipRef half = makeSilentClip("half.wav", 0.5);
    AudioClipRef fifth = makeSilentClip("fifth.wav", 0.2);
};

TEST_F(Sources, AClipPlaysForItsLengthThenEnds) {
    auto& s = make("Speaker", half);
    s.play();
    EXPECT_TRUE(s.isPlaying());
    run(27);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_NEAR(s.time(), 0.45f, 1e-3f);
    run(4);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(s.time(), 0.0f);
    EXPECT_EQ(audio.voiceCount(), 0);
    const auto played = audio.played();
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].object, "Speaker");
    EXPECT_EQ(played[0].clip, "half.wav");
    EXPECT_FALSE(played[0].oneShot);
}

TEST_F(Sources, SoundRunsInRealTimeWhateverTheTimeScale) {
    auto& s = make("Speaker", half);
    rt.setTimeScale(0.0f);
    s.play();
    run(12);
    EXPECT_NEAR(s.time(), 0.2f, 1e-3f);
    run(20);
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(Sources, ALoopWrapsUntilTheFlagIsCleared) {
    auto& s = make("Music", half);
    s.loop = true;
    s.play();
    s.playOneShot(fifth);  // a one-shot never loops, even on a looping source
    run(45);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_EQ(voicesOf(s).size(), 1u);
    EXPECT_NEAR(s.time(), 0.25f, 1e-3f);
    rt.frame(1.1f);  // a long hitch wraps as many times as it takes
    EXPECT_NEAR(s.time(), 0.35f, 1e-3f);
    // Without the flag it ends at the end of the pass it is in.
    s.loop = false;
    run(6);
    EXPECT_TRUE(s.isPlaying());
    run(6);
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(Sources, PlayRestartsAndStopEnds) {
    auto& s = make("Speaker", half);
    s.play();
    run(15);
    s.play();
    EXPECT_EQ(voicesOf(s).size(), 1u);
    EXPECT_EQ(s.time(), 0.0f);
    run(24);
    EXPECT_TRUE(s.isPlaying());  // 0.4 s into the second play, 0.65 s after the first
    EXPECT_EQ(audio.countPlayed("half.wav"), 2);
    s.stop();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(audio.voiceCount(), 0);

    auto& empty = make("Empty");
    empty.play();
    EXPECT_FALSE(empty.isPlaying());
    EXPECT_EQ(audio.played().size(), 2u);
}

TEST_F(Sources, OneShotsOverlapOnOneSource) {
    auto& s = make("Table", half);
    s.volume = 0.5f;
    s.play();
    s.playOneShot(half);
    run(6);
    s.playOneShot(half, 0.5f);
    run(6);
    s.playOneShot(fifth);
    // The clip and three one-shots at once; the one-shots did not restart the clip.
    auto v = voicesOf(s);
    ASSERT_EQ(v.size(), 4u);
    EXPECT_FALSE(v[0].oneShot);
    EXPECT_NEAR(v[0].time, 0.2, 1e-3);
    EXPECT_FLOAT_EQ(v[1].volume, 0.5f);
    EXPECT_FLOAT_EQ(v[2].volume, 0.25f);
    EXPECT_EQ(v[3].clip, fifth);
    EXPECT_EQ(audio.countPlayed("half.wav"), 3);

    run(13);  // 0.417 s: the short one-shot has ended, the rest go on
    EXPECT_EQ(voicesOf(s).size(), 3u);
    run(8);  // 0.55 s: the clip and the first one-shot have ended
    v = voicesOf(s);
    ASSERT_EQ(v.size(), 1u);
    EXPECT_TRUE(v[0].oneShot);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_EQ(s.time(), 0.0f);
    // The source's volume is read while it plays.
    s.volume = 1.0f;
    run(1);
    ASSERT_EQ(voicesOf(s).size(), 1u);
    EXPECT_FLOAT_EQ(voicesOf(s)[0].volume, 0.5f);

    s.playOneShot(fifth);
    s.stop();  // ends the one-shots too
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(Sources, PlayOnEnablePlaysEachTimeTheSourceBecomesActive) {
    auto& parent = rt.createObject("Room");
    auto& object = rt.createObject("Speaker", &parent);
    object.setActive(false);
    auto& s = object.addComponent<AudioSource>();
    s.clip = half;
    s.playOnEnable = true;
    auto& quiet = make("Quiet", half);
    EXPECT_EQ(audio.played().size(), 0u);

    object.setActive(true);
    EXPECT_TRUE(s.isPlaying());
    ASSERT_EQ(audio.played().size(), 1u);
    EXPECT_EQ(audio.played()[0].object, "Room/Speaker");
    object.setActive(false);
    EXPECT_FALSE(s.isPlaying());
    object.setActive(true);
    s.setEnabled(false);
    EXPECT_FALSE(s.isPlaying());
    s.setEnabled(true);
    parent.setActive(false);
    EXPECT_FALSE(s.isPlaying());
    parent.setActive(true);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_EQ(audio.countPlayed("half.wav"), 4);
    EXPECT_FALSE(quiet.isPlaying());

    // An inactive source stays quiet, with a warning.
    audio_test::LogCapture log;
    parent.setActive(false);
    s.play();
    s.playOneShot(fifth);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(audio.countPlayed("half.wav"), 4);
}

TEST_F(Sources, TheGlobalPauseFreezesEveryVoiceAndResumes) {
    auto& s = make("Speaker", half);
    s.play();
    s.playOneShot(fifth);
    run(6);
    audio.setPaused(true);
    EXPECT_TRUE(audio.paused());
    run(60);  // longer than either clip
    EXPECT_TRUE(s.isPlaying());
    EXPECT_NEAR(s.time(), 0.1f, 1e-3f);
    ASSERT_EQ(voicesOf(s).size(), 2u);
    s.playOneShot(half);  // started while paused: waits at its start
    run(10);
    ASSERT_EQ(voicesOf(s).size(), 3u);
    EXPECT_EQ(voicesOf(s)[2].time, 0.0);

    audio.setPaused(false);
    run(9);  // 0.25 s into the clip; the 0.2 s one-shot has ended
    EXPECT_NEAR(s.time(), 0.25f, 1e-3f);
    auto v = voicesOf(s);
    ASSERT_EQ(v.size(), 2u);
    EXPECT_NEAR(v[1].time, 0.15, 1e-3);
    run(22);
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(Sources, DestroyingTheObjectEndsItsSounds) {
    auto& s = make("Ball", half);
    s.loop = true;
    s.play();
    s.playOneShot(fifth);
    s.object().destroy();
    run(1);
    EXPECT_EQ(audio.voiceCount(), 0);
    EXPECT_EQ(audio.played().size(), 2u);
}

TEST_F(Sources, APlainServiceJoinsTheRuntimeOnFirstUse) {
    auto shared = std::make_shared<AudioSystem>();
    {
        Runtime other;
        other.setService(shared);
        auto& s = other.createObject("Speaker").addComponent<AudioSource>();
        s.clip = fifth;
        s.play();
        for (int i = 0; i < 10; ++i) other.frame(1.0f / 60.0f);
        EXPECT_TRUE(s.isPlaying());
        for (int i = 0; i < 4; ++i) other.frame(1.0f / 60.0f);
        EXPECT_FALSE(s.isPlaying());
    }
    // It outlives that runtime and knows it has none any more.
    std::string error;
    EXPECT_FALSE(shared->loadClip("sounds/hit.wav", error));
    EXPECT_NE(error.find("not attached"), std::string::npos) << error;
}

TEST_F(Sources, TheBackendIsToldWhatToStartChangeAndStop) {
    std::vector<std::string> lines;
    AudioSystem& recorded = AudioSystem::install(rt, std::make_unique<RecordingBackend>(&lines));
    auto& s = make("Speaker", half);
    s.loop = true;
    s.volume = 0.8f;
    s.play();
    s.volume = 0.4f;
    run(1);
    s.loop = false;
    run(1);
    recorded.setPaused(true);
    recorded.setPaused(true);
    recorded.setPaused(false);
    s.playOneShot(fifth, 0.5f);
    run(20);  // the one-shot ends on its own: the backend is not told to cut it
    s.stop();
    const std::vector<std::string> expected = {
        "start 1 half.wav 0.80 loop",
        "change 1 0.40 loop",
        "change 1 0.40 once",
        "pause on",
        "pause off",
        "start 2 fifth.wav 0.20 once",
        "stop 1",
    };
    EXPECT_EQ(lines, expected);
}

// The player's switches: music and effects each have a volume and a mute over the sources'
// own volumes; a change reaches the playing voices and the backend at once, before any frame.
TEST_F(Sources, ChannelVolumesAndMutesReachTheVoicesAtOnce) {
    std::vector<std::string> lines;
    AudioSystem& a = AudioSystem::install(rt, std::make_unique<RecordingBackend>(&lines));
    auto& music = make("Music", half);
    music.music = true;
    music.loop = true;
    music.volume = 0.5f;
    auto& fx = make("Fx", half);
    music.play();
    fx.play();
    a.setChannelVolume(AudioChannel::Music, 0.5f);
    ASSERT_EQ(voicesOf(music).size(), 1u);
    EXPECT_FLOAT_EQ(voicesOf(music)[0].volume, 0.25f);
    EXPECT_EQ(voicesOf(music)[0].channel, AudioChannel::Music);
    EXPECT_FLOAT_EQ(voicesOf(fx)[0].volume, 1.0f) << "effects keep their own volume";

    a.setChannelMuted(AudioChannel::Effects, true);
    EXPECT_FLOAT_EQ(voicesOf(fx)[0].volume, 0.0f);
    fx.playOneShot(fifth);  // started while muted: silent from its first sample
    a.setChannelVolume(AudioChannel::Effects, 0.4f);  // heard once unmuted
    a.setChannelMuted(AudioChannel::Effects, false);
    const std::vector<std::string> expected = {
        "start 1 half.wav 0.50 loop", "start 2 half.wav 1.00 once",  "change 1 0.25 loop",
        "change 2 0.00 once",         "start 3 fifth.wav 0.00 once", "change 2 0.40 once",
        "change 3 0.40 once",
    };
    EXPECT_EQ(lines, expected);

    a.setChannelVolume(AudioChannel::Music, 7.0f);
    EXPECT_FLOAT_EQ(a.channelVolume(AudioChannel::Music), 1.0f) << "clamped";
    a.stopAll();  // before `lines` goes
}

// Losing the focus holds the sound apart from the game's pause: either one keeps it still, and
// ending one leaves the other in force.
TEST_F(Sources, ASuspendAndThePauseHoldTheSoundTogether) {
    std::vector<std::string> lines;
    AudioSystem& a = AudioSystem::install(rt, std::make_unique<RecordingBackend>(&lines));
    auto& s = make("Music", half);
    s.play();
    run(6);
    a.setSuspended(true);
    run(30);
    EXPECT_NEAR(s.time(), 0.1f, 1e-3f);
    a.setPaused(true);      // the match pauses meanwhile (the player left it)
    a.setSuspended(false);  // back in the window: the match is still paused
    run(30);
    EXPECT_NEAR(s.time(), 0.1f, 1e-3f);
    a.setSuspended(true);
    a.setPaused(false);  // resumed in the match but the window is away
    run(30);
    EXPECT_NEAR(s.time(), 0.1f, 1e-3f);
    a.setSuspended(false);
    run(6);
    EXPECT_NEAR(s.time(), 0.2f, 1e-3f);
    const std::vector<std::string> expected = {"start 1 half.wav 1.00 once", "pause on",
                                               "pause off"};
    EXPECT_EQ(lines, expected) << "the backend hears only the combined state";
    a.stopAll();  // before `lines` goes
}

}  // namespace
