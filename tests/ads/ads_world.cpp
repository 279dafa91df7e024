/*
 * Builds the world each advertisement test runs in and drives it by hand. The constructor
 * registers the component types and installs the services and stages, which must be there before a
 * scene is loaded; a test then loads a router scene, steps frames and sends host reports. Time
 * moves only through step().
 */
#include "ads_world.h"

#include <fstream>

#include "ads/register.h"
#include "platform/core/log.h"
#include "platform/host/host_bridge.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"

namespace ads_test {

// Searches the top level only. A missing name records a test failure and yields an empty object,
// so the caller carries on.
engine::Json sceneObject(const std::string& sceneFile, const std::string& name) {
    std::ifstream in(std::string(TT_SOURCE_DIR) + "/assets/scenes/" + sceneFile);
    const engine::Json doc = engine::Json::parse(in);
    for (const auto& o : doc.at("objects"))
        if (o.value("name", "") == name) return o;
    ADD_FAILURE() << sceneFile << " has no object " << name;
    return engine::Json::object();
}

std::string routerScene(const std::string& extra) {
    std::string objects = sceneObject("gameplay.json", "AdEmpty").dump();
    if (!extra.empty()) objects += "," + extra;
    return "{\"objects\": [" + objects + "]}";
}

// The old log switch is read in the initialiser list, before the body turns logging on.
AdsWorld::AdsWorld() : logWasOn_(engine::log::enabled()), rt(engine::Runtime::Options{1, true}) {
    registerAdsComponents();
    engine::registerUiComponents();
    AdEmpty::ResetProcessState();
    engine::log::setEnabled(true);
    rt.setAssetRoot(std::string(TT_SOURCE_DIR) + "/assets");
    input = &rt.setService(std::make_shared<engine::Input>());
    inputStage = std::make_unique<engine::InputStage>(*input);
    rt.addStage(inputStage.get());
    engine::installUi(rt);
    engine::host::installHost(rt);
}

AdsWorld::~AdsWorld() {
    engine::log::setEnabled(logWasOn_);
    AdEmpty::ResetProcessState();
}

// The assertion leaves only this function; the test that called it goes on.
void AdsWorld::load(const std::string& json, const std::string& name) {
    ASSERT_TRUE(rt.loadSceneFromJson(engine::Json::parse(json), name, name + ".json"));
}

// The channel must be set before load(), because the router reads it as it is created.
void AdsWorld::loadRouter(std::optional<std::string> channel, const std::string& extra) {
    // A case that loads again starts from no router at all, as a new process would.
    // (Outside a frame a destroy takes effect at once, so collect the objects first.)
    std::vector<engine::Ref<engine::SceneObject>> routers;
    for (const auto& o : rt.objects())
        if (!o->isDestroyed() && o->getComponent<AdEmpty>()) routers.push_back(o->ref());
    // A reference may have become empty through an earlier destroy in this loop.
    for (auto& r : routers)
        if (r) r->destroy();
    AdEmpty::ResetProcessState();
    host->platformName = std::move(channel);
    load(routerScene(extra));
}

void AdsWorld::step(int frames) {
    // Fixed steps: 60 frames make one second of game time.
    for (int i = 0; i < frames; ++i) rt.frame(1.0f / 60.0f);
}

void AdsWorld::report(const std::string& rewardIndex) {
    engine::host::sendToScene("AdEmpty", "ReceiveRewardFromAndroid", rewardIndex);
    // Runs the frame that delivers the report, so its effects can be checked on return.
    step();
}

engine::SceneObject& AdsWorld::at(const std::string& path) {
    engine::SceneObject* o = rt.findByPath(path);
    // Throws, so a wrong path ends the test with its name instead of a null dereference.
    if (!o) throw std::runtime_error("no object " + path);
    return *o;
}

}  // namespace ads_test
