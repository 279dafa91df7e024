// The game's requests to the host activity, one operation per request: a log line, the host
// activity through the bridge, the method by name, both handles released, any error dropped.
// Without a host every request is a silent no-op.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

class AdvertisingSystem {
  public:
    static void ADShowKaiPing();
    static void ADShowBanner();
    static void ADShowReward(const std::string& award);
    static void ADShowNative();
    static void ADShowNative_IntervalTime();
    static void ADShowNative_IntervalNumber();
    static void ADShowChaPing();
    static void ADShowQuit();
    static void ADShowMoreExciting();
    static void ADShowMobileType();
    static void YinSiZhengCe();
    // The router's button requests.
    static void DisableShowBanner();
    static void EnableShowBanner();
    static void DestroyNativeAd();

    // The host activity class's static text field `field`; nullopt when it holds no text, when
    // there is no host or on any error (handles released either way).
    static std::optional<std::string> ReadActivityText(std::string_view field);

  private:
    static void Call(std::string_view method, std::span<const std::string> args = {});
};
