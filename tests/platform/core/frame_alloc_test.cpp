// A frame of a running scene with nothing being scheduled must not touch the heap: counted with
// support/alloc_counter.
#include <gtest/gtest.h>

#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/core/runtime.h"
#include "support/alloc_counter.h"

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
    const long before = testing_support::allocationCount();
    for (int i = 0; i < 200; ++i) rt.frame(1.0f / 60.0f);
    EXPECT_EQ(testing_support::allocationCount() - before, 0);
    EXPECT_GT(w.ticks, 20);
}
