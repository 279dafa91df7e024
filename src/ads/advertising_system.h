// The game's requests to the host activity, one operation per request: a log line, the host
// activity through the bridge, the method by name, both handles released, any host error dropped.
// Without a host every request is a silent no-op.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

// Every request the game makes of the host; advertising_system.cpp holds one row for each (host
// method, log line).
enum class HostRequest {
    KaiPing,
    Banner,
    Reward,
    Native,
    NativeIntervalTime,
    NativeIntervalNumber,
    ChaPing,
    Quit,
    MoreExciting,
    MobileType,
    PrivacyPolicy,
    DisableBanner,
    EnableBanner,
    DestroyNativeAd,
};

class AdvertisingSystem {
  public:
    // Writes the request's log line (followed by the arguments), then calls its host method.
    static void Send(HostRequest request, std::span<const std::string> args = {});

    static void ADShowKaiPing() { Send(HostRequest::KaiPing); }
    static void ADShowBanner() { Send(HostRequest::Banner); }
    static void ADShowReward(const std::string& award) { Send(HostRequest::Reward, {&award, 1}); }
    static void ADShowNative() { Send(HostRequest::Native); }
    static void ADShowNative_IntervalTime() { Send(HostRequest::NativeIntervalTime); }
    static void ADShowNative_IntervalNumber() { Send(HostRequest::NativeIntervalNumber); }
    static void ADShowChaPing() { Send(HostRequest::ChaPing); }
    static void ADShowQuit() { Send(HostRequest::Quit); }
    static void ADShowMoreExciting() { Send(HostRequest::MoreExciting); }
    static void ADShowMobileType() { Send(HostRequest::MobileType); }
    static void YinSiZhengCe() { Send(HostRequest::PrivacyPolicy); }
    // The router's button requests.
    static void DisableShowBanner() { Send(HostRequest::DisableBanner); }
    static void EnableShowBanner() { Send(HostRequest::EnableBanner); }
    static void DestroyNativeAd() { Send(HostRequest::DestroyNativeAd); }

    // The host activity class's static text field `field`; nullopt when it holds no text, when
    // there is no host or on a host error (handles released either way).
    static std::optional<std::string> ReadActivityText(std::string_view field);
};
