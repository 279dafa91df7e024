// The device backend without sound hardware: SDL's dummy driver stands in for a device, and a
// driver that cannot start shows the fallback to silence.
#include <gtest/gtest.h>

#include <cstdlib>

#include "audio_test_support.h"
#include "platform/audio/audio.h"
#include "platform/audio/sdl_audio_backend.h"

namespace {
using namespace engine;

TEST(SdlAudio, PlaysThroughTheDummyDriver) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string error;
    auto backend = SdlAudioBackend::open(error);
    ASSERT_TRUE(backend) << error;
    Runtime rt;
    AudioSystem& audio = AudioSystem::install(rt, std::move(backend));
    EXPECT_STREQ(audio.backend().name(), "sdl");
    // Drives the locks against the running callback (the sanitizers watch this).
    auto clip = makeSilentClip("tick.wav", 0.05);
    auto& s = rt.createObject("Speaker").addComponent<AudioSource>();
    s.clip = clip;
    s.loop = true;
    s.play();
    for (int i = 0; i < 30; ++i) {
        s.playOneShot(clip, 0.5f);
        if (i == 10) audio.setPaused(true);
        if (i == 20) audio.setPaused(false);
        rt.frame(1.0f / 60.0f);
    }
    EXPECT_TRUE(s.isPlaying());
    s.stop();
    EXPECT_EQ(audio.voiceCount(), 0);
}

TEST(SdlAudio, NoDeviceFallsBackToSilenceWithOneLogLine) {
    ::setenv("SDL_AUDIODRIVER", "tt-no-such-driver", 1);
    audio_test::LogCapture log;
    auto backend = openDeviceAudio();
    ASSERT_TRUE(backend);
    EXPECT_STREQ(backend->name(), "silent");
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("audio"), std::string::npos) << log.lines[0];
}

}  // namespace
