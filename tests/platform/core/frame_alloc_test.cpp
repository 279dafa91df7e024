// A frame of a running scene with nothing being scheduled must not touch the heap: counted with
// a replaced global operator new.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/core/runtime.h"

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

namespace {
using namespace engine;

class Spinner : public Component {
  public:
    float angle = 0;
    void onUpdate() override {
        angle += 90.0f * runtime().time().deltaTime;
        transform().setLocalEulerAngles({0, angle, 0});
    }
};

class Waiter : public Component {
  public:
    int ticks = 0;
    Routine loop() {
        while (true) co_await wait_seconds(0.05f);
    }
    void Tick() { ++ticks; }
    static void reflect(TypeBuilder<Waiter>& t) { t.op("Tick", &Waiter::Tick); }
};
}  // namespace

TEST(FrameAllocations, SteadyFramesAllocateNothing) {
    TypeRegistry::instance().add<Waiter>("Waiter");
    Runtime rt;
    for (int i = 0; i < 1000; ++i) rt.createObject("o" + std::to_string(i)).addComponent<Spinner>();
    // Routines and repeating calls set up before the measured frames run inside them for free.
    auto& w = rt.createObject("w").addComponent<Waiter>();
    w.startRoutine(w.loop());
    w.invokeRepeating("Tick", 0.0f, 0.1f);
    for (int i = 0; i < 10; ++i) rt.frame(1.0f / 60.0f);
    const long before = gAllocations.load();
    for (int i = 0; i < 200; ++i) rt.frame(1.0f / 60.0f);
    EXPECT_EQ(gAllocations.load() - before, 0);
    EXPECT_GT(w.ticks, 20);
}
