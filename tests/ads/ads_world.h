// A headless world for the advertisement tests: input, the UI, the host stage and a recording
// host as the process's bridge; the router's object as the shipped scenes have it. The log switch
// and the router's process-wide state are put back after each case, since all cases share the
// process.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "ads/ad_empty.h"
#include "platform/core/runtime.h"
#include "platform/host/recording_host.h"
#include "platform/input/input.h"
#include "platform/input/input_stage.h"
#include "support/recorder.h"

namespace ads_test {

// The object named `name` at the top of a shipped scene file, as JSON.
engine::Json sceneObject(const std::string& sceneFile, const std::string& name);
// A scene holding the shipped router object and `extra` objects (a JSON array's items, comma
// separated, may be empty).
std::string routerScene(const std::string& extra = "");

class AdsWorld : public ::testing::Test {
  protected:
    AdsWorld();
    ~AdsWorld() override;

    // Loads the router scene as the first one of a process (an earlier router is removed first);
    // the router is created now and reads its channel from `channel`.
    void loadRouter(std::optional<std::string> channel, const std::string& extra = "");
    void load(const std::string& json, const std::string& name = "Test");
    void step(int frames = 1);
    // The host's report, delivered at the start of the next frame as the host would.
    void report(const std::string& rewardIndex);
    engine::SceneObject& at(const std::string& path);
    AdEmpty& router() { return *AdEmpty::Instance; }
    std::vector<std::string> methods() const { return host->methods(); }

    bool logWasOn_;
    testing_support::LogCapture logs;
    engine::host::ScopedRecordingHost host;
    engine::Runtime rt;
    engine::Input* input = nullptr;
    std::unique_ptr<engine::InputStage> inputStage;
};

}  // namespace ads_test
