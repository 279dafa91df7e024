#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "support/recorder.h"

using namespace engine;
using testing_support::Journal;

namespace {
constexpr float kFrame = 0.1f;

// The component under test. Its journal pointer must be set before a routine that writes to it
// starts; the fixture does this in SetUp.
class Timed : public Component {
  public:
    Journal* j = nullptr;
    int ticks = 0;
    bool flag = false;

    Routine waits(float seconds) {
        j->push_back("begin");
        co_await wait_seconds(seconds);
        j->push_back("after " + std::to_string(runtime().time().frameCount));
    }
    Routine untilFlag() {
        co_await wait_until([this] { return flag; });
        j->push_back("flag at " + std::to_string(runtime().time().frameCount));
    }
    Routine frames() {
        for (int i = 0; i < 3; ++i) {
            co_await next_frame();
            j->push_back("frame " + std::to_string(runtime().time().frameCount));
        }
    }
    Routine forever() {
        while (true) {
            co_await wait_seconds(0.2f);
            ++ticks;
        }
    }
    // Waits a frame first, so the exception is raised while the runtime resumes the routine and
    // not inside startRoutine.
    Routine throws() {
        co_await next_frame();
        throw std::runtime_error("boom");
    }
    Routine selfDestroy() {
        co_await next_frame();
        // Destroying the owner does not cut the body short: it runs on to its next co_await and is
        // not resumed from there.
        object().destroy();
        j->push_back("still running after destroy");
        co_await next_frame();
        j->push_back("never");
    }
    void Tick() { ++ticks; }
    void Stop() { cancelInvoke(); }
    Routine Blink() {
        co_await wait_seconds(0.1f);
        j->push_back("blink");
    }
    // invoke, invokeRepeating and sendMessage find operations by these texts, so a method left out
    // here can't be reached by name.
    static void reflect(TypeBuilder<Timed>& t) {
        t.op("Tick", &Timed::Tick);
        t.op("Stop", &Timed::Stop);
        t.op("Blink", &Timed::Blink);
    }
};

struct RoutineFixture : ::testing::Test {
    Journal j;  // outlives the runtime, whose teardown still logs
    Runtime rt;
    Timed* timed = nullptr;
    void SetUp() override {
        TypeRegistry::instance().add<Timed>("Timed");
        timed = &rt.createObject("t").addComponent<Timed>();
        timed->j = &j;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) rt.frame(kFrame);
    }
};
}  // namespace

TEST_F(RoutineFixture, WaitSecondsRunsToFirstWaitAtOnceThenInScaledTime) {
    timed->startRoutine(timed->waits(0.25f));
    EXPECT_EQ(j, (Journal{"begin"}));
    // Two frames bring the clock to 0.2 s, short of 0.25; the third reaches 0.3 and resumes the
    // routine, hence "after 3".
    frames(2);
    EXPECT_EQ(j.size(), 1u);
    frames(1);
    EXPECT_EQ(j, (Journal{"begin", "after 3"}));
}

TEST_F(RoutineFixture, TimeScaleZeroFreezesScaledWaitsButNotConditions) {
    const RoutineId id = timed->startRoutine(timed->waits(0.15f));
    timed->startRoutine(timed->untilFlag());
    rt.setTimeScale(0.0f);
    frames(10);
    EXPECT_EQ(rt.routineState(id), RoutineState::Running);
    timed->flag = true;
    frames(1);
    EXPECT_EQ(j, (Journal{"begin", "flag at 11"}));
    rt.setTimeScale(1.0f);
    // No scaled time passed in the first 11 frames, so the 0.15 s wait is still whole: frame 12
    // gives 0.1 s and frame 13 gives 0.2.
    frames(2);
    EXPECT_EQ(j.back(), "after 13");
    EXPECT_EQ(rt.routineState(id), RoutineState::Done);
}

TEST_F(RoutineFixture, NextFrameResumesOncePerFrame) {
    timed->startRoutine(timed->frames());
    frames(4);
    EXPECT_EQ(j, (Journal{"frame 1", "frame 2", "frame 3"}));
    EXPECT_EQ(rt.runningRoutines(), 0u);
}

TEST_F(RoutineFixture, RoutinesEndWithDeactivationAndDestroy) {
    const RoutineId a = timed->startRoutine(timed->forever());
    // Waits of 0.2 s end in frames 2 and 4, which makes two ticks.
    frames(4);
    EXPECT_EQ(timed->ticks, 2);
    timed->object().setActive(false);
    EXPECT_EQ(rt.routineState(a), RoutineState::Aborted);
    // Activating the object again does not revive the aborted routine, so the count stays at 2.
    timed->object().setActive(true);
    frames(4);
    EXPECT_EQ(timed->ticks, 2);

    timed->startRoutine(timed->selfDestroy());
    frames(3);
    EXPECT_EQ(j, (Journal{"still running after destroy"}));
    EXPECT_EQ(rt.runningRoutines(), 0u);
}

TEST_F(RoutineFixture, FailedRoutineIsLoggedAndEnds) {
    testing_support::LogCapture logs;
    const RoutineId id = timed->startRoutine(timed->throws());
    frames(2);
    EXPECT_EQ(rt.routineState(id), RoutineState::Failed);
    EXPECT_TRUE(logs.contains("boom"));
}

// As a plain start runs after the advertisement router switched the diagnostics off: our own
// errors still reach the terminal.
TEST_F(RoutineFixture, ErrorsReachTheTerminalWithTheDiagnosticsSwitchedOff) {
    log::setEnabled(false);
    log::setQuiet(true);
    testing::internal::CaptureStderr();
    timed->startRoutine(timed->throws());
    frames(2);
    timed->object().sendMessage("NoSuchOperation");
    log::info("a diagnostic line");
    const std::string shown = testing::internal::GetCapturedStderr();
    log::setQuiet(false);
    log::setEnabled(true);
    EXPECT_NE(shown.find("routine failed: boom"), std::string::npos) << shown;
    EXPECT_NE(shown.find("NoSuchOperation"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("a diagnostic line"), std::string::npos) << shown;
}

TEST_F(RoutineFixture, ScheduledCallsOnceRepeatingAndCancelled) {
    timed->invoke("Tick", 0.25f);
    frames(2);
    EXPECT_EQ(timed->ticks, 0);
    frames(1);
    EXPECT_EQ(timed->ticks, 1);
    frames(5);
    EXPECT_EQ(timed->ticks, 1);  // once only

    timed->ticks = 0;
    timed->invokeRepeating("Tick", 0.1f, 0.2f);  // at 0.9, 1.1, 1.3, ...
    EXPECT_TRUE(timed->isInvoking("Tick"));
    frames(5);
    EXPECT_EQ(timed->ticks, 3);
    rt.setTimeScale(0.0f);
    frames(5);
    EXPECT_EQ(timed->ticks, 3);
    rt.setTimeScale(1.0f);
    // The clock stands at 1.3 s and the next Tick is due at 1.5, so Stop gets in before it during
    // the frame that ends at 1.4.
    timed->invoke("Stop", 0.0f);  // cancels every call of the component, from inside the pass
    frames(1);
    EXPECT_FALSE(timed->isInvoking("Tick"));
    const int after = timed->ticks;
    frames(5);
    EXPECT_EQ(timed->ticks, after);
}

TEST_F(RoutineFixture, UnknownScheduledOperationIsAnError) {
    testing_support::LogCapture logs;
    timed->invoke("NoSuchThing", 0.1f);
    // No frame has run, so the name is looked up when the call is scheduled and not when it falls
    // due.
    EXPECT_FALSE(timed->isInvoking("NoSuchThing"));
    EXPECT_TRUE(logs.contains("NoSuchThing"));
}

TEST_F(RoutineFixture, OperationReturningARoutineStartsIt) {
    timed->object().sendMessage("Blink");
    frames(1);
    EXPECT_EQ(j, (Journal{"blink"}));
}

TEST_F(RoutineFixture, ScheduledCallsStopWhenTheComponentIsDestroyed) {
    timed->invokeRepeating("Tick", 0.0f, 0.1f);
    frames(2);
    const int ticks = timed->ticks;
    EXPECT_GT(ticks, 0);
    // After the destroy the raw pointer must not be used; the handle can still be asked, and reads
    // null.
    Ref<Timed> ref = timed->refAs<Timed>();
    timed->object().destroy();
    frames(3);
    EXPECT_FALSE(ref);
}
