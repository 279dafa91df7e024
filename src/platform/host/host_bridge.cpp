#include "platform/host/host_bridge.h"

#include <mutex>
#include <vector>

#include "platform/core/log.h"

namespace engine::host {
namespace {

std::mutex gBridgeMutex;
std::shared_ptr<HostBridge> gBridge;

// One queue entry of either kind: a non-empty `work` marks posted work, otherwise the three
// strings describe a scene message.
struct Pending {
    std::string object, operation, text;
    std::function<void()> work;
};
std::mutex gQueueMutex;
std::vector<Pending> gQueue;

}  // namespace

void setBridge(std::shared_ptr<HostBridge> b) {
    std::lock_guard lock(gBridgeMutex);
    gBridge = std::move(b);
}

std::shared_ptr<HostBridge> bridge() {
    std::lock_guard lock(gBridgeMutex);
    return gBridge;
}

HostBridge& require() {
    // The process keeps the bridge installed for its whole run; tests swap it between frames only.
    HostBridge* b = bridge().get();
    if (!b) throw HostError("no host");
    return *b;
}

void sendToScene(std::string object, std::string operation, std::string text) {
    std::lock_guard lock(gQueueMutex);
    gQueue.push_back({std::move(object), std::move(operation), std::move(text), {}});
}

void postToMainThread(std::function<void()> work) {
    std::lock_guard lock(gQueueMutex);
    gQueue.push_back({{}, {}, {}, std::move(work)});
}

void clearPending() {
    std::lock_guard lock(gQueueMutex);
    gQueue.clear();
}

void HostStage::beginFrame(Runtime& runtime) {
    std::vector<Pending> batch;
    {
        std::lock_guard lock(gQueueMutex);
        batch.swap(gQueue);
    }
    // Work queued while delivering waits for the next frame, so a call-back loop cannot hang one.
    for (auto& p : batch) {
        if (p.work) {
            p.work();
            continue;
        }
        SceneObject* target = runtime.find(p.object);
        if (!target) {
            log::reportError("host call \"" + p.operation + "\": no active scene object named \"" +
                             p.object + "\"");
            continue;
        }
        target->sendMessage(p.operation, MessageArg{p.text});
    }
}

HostStage& installHost(Runtime& runtime) {
    // A repeated call ends here, so the stage is not added twice and the bridge is not attached
    // twice.
    if (auto* existing = runtime.findService<HostStage>()) return *existing;
    auto& stage = runtime.setService(std::make_shared<HostStage>());
    runtime.addStage(&stage);
    if (auto b = bridge()) b->attach(runtime);
    return stage;
}

}  // namespace engine::host
