#include "ads/advertising_system.h"

#include "platform/core/log.h"
#include "platform/host/host_bridge.h"

using engine::host::HandleGuard;

void AdvertisingSystem::Call(std::string_view method, std::span<const std::string> args) {
    // Nothing is cached between requests: each one looks the activity up afresh.
    try {
        auto& bridge = engine::host::require();
        HandleGuard player(bridge, bridge.findClass(engine::host::kPlayerClass));
        HandleGuard activity(bridge,
                             bridge.getStaticObject(player.get(), engine::host::kCurrentActivity));
        bridge.call(activity.get(), method, args);
    } catch (...) {
        // No host, no such method or a host error: advertisements are optional to the game.
    }
}

std::optional<std::string> AdvertisingSystem::ReadActivityText(std::string_view field) {
    try {
        auto& bridge = engine::host::require();
        HandleGuard player(bridge, bridge.findClass(engine::host::kPlayerClass));
        HandleGuard activity(bridge,
                             bridge.getStaticObject(player.get(), engine::host::kCurrentActivity));
        return bridge.getStaticText(activity.get(), field);
    } catch (...) {
        return std::nullopt;
    }
}

void AdvertisingSystem::ADShowKaiPing() {
    engine::log::info("ADShowKaiPing");
    Call("ADShowKaiPing");
}

void AdvertisingSystem::ADShowBanner() {
    engine::log::info("ADShowBanner");
    Call("ADShowBanner");
}

void AdvertisingSystem::ADShowReward(const std::string& award) {
    engine::log::info("ADShowReward:" + award);
    const std::string args[] = {award};
    Call("ADShowReward", args);
}

void AdvertisingSystem::ADShowNative() {
    engine::log::info("ADShowNative");
    Call("ADShowNative");
}

void AdvertisingSystem::ADShowNative_IntervalTime() {
    engine::log::info("ADShowNative_IntervalTime");
    Call("ADShowNative_IntervalTime");
}

void AdvertisingSystem::ADShowNative_IntervalNumber() {
    engine::log::info("ADShowNative_IntervalNumber");
    Call("ADShowNative_IntervalNumber");
}

void AdvertisingSystem::ADShowChaPing() {
    engine::log::info("ADShowChaPing");
    Call("ADShowChaPing");
}

void AdvertisingSystem::ADShowQuit() { Call("ADShowQuit"); }  // the one request without a log line

void AdvertisingSystem::ADShowMoreExciting() {
    engine::log::info("ADShowMoreExciting");
    Call("MoreExciting");
}

void AdvertisingSystem::ADShowMobileType() {
    engine::log::info("ADShowMobileType");
    Call("ADShowMobileType");
}

void AdvertisingSystem::YinSiZhengCe() {
    engine::log::info("YinSiZhengCe");
    Call("YinSiZhengCe");
}

void AdvertisingSystem::DisableShowBanner() {
    engine::log::info("DisableShowBanner");
    Call("DisableShowBanner");
}

void AdvertisingSystem::EnableShowBanner() {
    engine::log::info("EnableShowBanner");
    Call("EnableShowBanner");
}

void AdvertisingSystem::DestroyNativeAd() {
    engine::log::info("CloseNativeAd");
    Call("DestroyNativeAd");
}
