#include "ads/advertising_system.h"

#include <iterator>

#include "platform/core/log.h"
#include "platform/host/host_bridge.h"

namespace {

namespace host = engine::host;

struct Row {
    HostRequest request;
    std::string_view method;
    // Written before the call, followed by the arguments; empty: no line.
    std::string_view logLine;
};

// One row a request, in the order of HostRequest.
constexpr Row kRows[] = {
    {HostRequest::KaiPing, "ADShowKaiPing", "ADShowKaiPing"},
    {HostRequest::Banner, "ADShowBanner", "ADShowBanner"},
    {HostRequest::Reward, "ADShowReward", "ADShowReward:"},
    {HostRequest::Native, "ADShowNative", "ADShowNative"},
    {HostRequest::NativeIntervalTime, "ADShowNative_IntervalTime", "ADShowNative_IntervalTime"},
    {HostRequest::NativeIntervalNumber, "ADShowNative_IntervalNumber",
     "ADShowNative_IntervalNumber"},
    {HostRequest::ChaPing, "ADShowChaPing", "ADShowChaPing"},
    {HostRequest::Quit, "ADShowQuit", ""},  // the one request without a log line
    {HostRequest::MoreExciting, "MoreExciting", "ADShowMoreExciting"},
    {HostRequest::MobileType, "ADShowMobileType", "ADShowMobileType"},
    {HostRequest::PrivacyPolicy, "YinSiZhengCe", "YinSiZhengCe"},
    {HostRequest::DisableBanner, "DisableShowBanner", "DisableShowBanner"},
    {HostRequest::EnableBanner, "EnableShowBanner", "EnableShowBanner"},
    {HostRequest::DestroyNativeAd, "DestroyNativeAd", "CloseNativeAd"},
};

constexpr bool rowsInOrder() {
    for (std::size_t i = 0; i < std::size(kRows); ++i)
        if (static_cast<std::size_t>(kRows[i].request) != i) return false;
    return std::size(kRows) == static_cast<std::size_t>(HostRequest::DestroyNativeAd) + 1;
}
static_assert(rowsInOrder(), "kRows must list every HostRequest once, in order");

// The host activity, looked up afresh each time: nothing is cached between requests. Throws
// HostError when there is no host or it has no activity.
template <class Use>
auto withActivity(Use use) {
    auto& bridge = host::require();
    host::HandleGuard player(bridge, bridge.findClass(host::kPlayerClass));
    host::HandleGuard activity(bridge,
                               bridge.getStaticObject(player.get(), host::kCurrentActivity));
    return use(bridge, activity.get());
}

}  // namespace

void AdvertisingSystem::Send(HostRequest request, std::span<const std::string> args) {
    const Row& row = kRows[static_cast<std::size_t>(request)];
    if (!row.logLine.empty()) {
        std::string line(row.logLine);
        for (const auto& a : args) line += a;
        engine::log::info(line);
    }
    try {
        withActivity([&](host::HostBridge& bridge, host::HostHandle activity) {
            bridge.call(activity, row.method, args);
        });
    } catch (const host::HostError&) {
        // No host, no such method or a host error: advertisements are optional to the game.
    }
}

std::optional<std::string> AdvertisingSystem::ReadActivityText(std::string_view field) {
    try {
        return withActivity([&](host::HostBridge& bridge, host::HostHandle activity) {
            return bridge.getStaticText(activity, field);
        });
    } catch (const host::HostError&) {
        return std::nullopt;
    }
}
