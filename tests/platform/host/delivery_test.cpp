// Host to game: calls posted by the host reach the named object's operation at the start of the
// next frame, in order; a call for an object that is not there is reported and dropped.
#include <gtest/gtest.h>

#include "platform/host/host_bridge.h"
#include "support/recorder.h"

using namespace testing_support;

TEST(HostDelivery, CallsReachTheNamedObjectNextFrameInOrder) {
    Journal journal;
    LogCapture logs;
    engine::Runtime rt;
    engine::host::installHost(rt);
    recorded(rt, journal, "Router");
    // Runs the object's first frame before the journal is cleared, so its start-up entries stay
    // out of the checks.
    rt.frame(1.0f / 60.0f);
    journal.clear();

    engine::host::sendToScene("Router", "Say", "Reward");
    // Placed between two good calls to show that a missing target does not hold up the ones after
    // it.
    engine::host::sendToScene("Nobody", "Say", "x");
    int worked = 0;
    engine::host::postToMainThread([&] { ++worked; });
    engine::host::sendToScene("Router", "Say", "fail: closed");
    EXPECT_TRUE(journal.empty()) << "nothing runs on the posting side";

    rt.frame(1.0f / 60.0f);
    // The same frame also records the object's ordinary callbacks, so only the Say entries are
    // compared.
    std::vector<std::string> says;
    for (const auto& j : journal)
        if (j.find(":Say") != std::string::npos) says.push_back(j);
    EXPECT_EQ(says, (std::vector<std::string>{"Router:Say Reward", "Router:Say fail: closed"}));
    EXPECT_EQ(worked, 1);
    EXPECT_TRUE(logs.contains("no active scene object named \"Nobody\""));

    journal.clear();
    rt.frame(1.0f / 60.0f);
    for (const auto& j : journal) EXPECT_EQ(j.find(":Say"), std::string::npos) << "delivered once";
}

TEST(HostDelivery, WorkPostedWhileDeliveringWaitsForTheNextFrame) {
    engine::Runtime rt;
    engine::host::installHost(rt);
    int runs = 0;
    std::function<void()> again = [&] {
        ++runs;
        // Posts itself again from inside the delivery. If the queue were drained until empty, the
        // first frame would never end.
        engine::host::postToMainThread(again);
    };
    engine::host::postToMainThread(again);
    rt.frame(1.0f / 60.0f);
    EXPECT_EQ(runs, 1);
    rt.frame(1.0f / 60.0f);
    EXPECT_EQ(runs, 2);
    // The work still queued refers to runs and again, which are about to go out of scope, so it
    // must be dropped first.
    engine::host::clearPending();
}

TEST(HostBridge, WithoutAHostRequireThrowsTheCatchableError) {
    // The bridge is shared by the whole process, so it is put back for later tests. EXPECT_THROW
    // carries on after a failure, so the restore still runs.
    auto previous = engine::host::bridge();
    engine::host::setBridge(nullptr);
    EXPECT_THROW(engine::host::require(), engine::host::HostError);
    engine::host::setBridge(previous);
}
