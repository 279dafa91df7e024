// Hit sounds during a rally must not touch the heap (a frame allocates nothing once a rally runs):
// counted with a replaced global operator new, so this is a binary of its own.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/audio/audio.h"

namespace {
std::atomic<long> gAllocations{0};
}

void* operator new(std::size_t n) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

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

    const long before = gAllocations.load();
    for (int i = 0; i < 300; ++i) {
        if (i % 7 == 0) source.playOneShot(i % 2 ? hit : bounce, 0.8f);
        if (i == 150) audio.setPaused(true);
        if (i == 160) audio.setPaused(false);
        rt.frame(1.0f / 60.0f);
    }
    EXPECT_EQ(gAllocations.load() - before, 0);
    EXPECT_GT(audio.countPlayed("sounds/hit_with_a_long_name.wav"), 20);
}
