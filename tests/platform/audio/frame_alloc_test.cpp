// Hit sounds during a rally must not touch the heap (a frame allocates nothing once a rally runs):
// counted by support/alloc_counter, so this is a binary of its own.
#include <gtest/gtest.h>

#include "platform/audio/audio.h"
#include "support/alloc_counter.h"

TEST(AudioAllocations, OneShotsAfterTheFirstAllocateNothing) {
    using namespace engine;
    Runtime rt;
    AudioSystem& audio = AudioSystem::install(rt);
    auto& table = rt.createObject("Table");
    auto& source = rt.createObject("BallSoundsWithALongName", &table).addComponent<AudioSource>();
    source.clip = makeSilentClip("music.wav", 10.0);
    source.loop = true;
    auto hit = makeSilentClip("sounds/hit_with_a_long_name.wav", 0.1);
    auto bounce = makeSilentClip("sounds/bounce_with_a_long_name.wav", 0.1);
    source.play();
    source.playOneShot(hit);
    source.playOneShot(bounce);
    for (int i = 0; i < 10; ++i) rt.frame(1.0f / 60.0f);

    const long before = testing_support::allocationCount();
    for (int i = 0; i < 300; ++i) {
        if (i % 7 == 0) source.playOneShot(i % 2 ? hit : bounce, 0.8f);
        if (i == 150) audio.setPaused(true);
        if (i == 160) audio.setPaused(false);
        rt.frame(1.0f / 60.0f);
    }
    EXPECT_EQ(testing_support::allocationCount() - before, 0);
    EXPECT_GT(audio.countPlayed("sounds/hit_with_a_long_name.wav"), 20);
}
