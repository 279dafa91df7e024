// The host activity in the browser: the page's JavaScript (host.js) answers the advertisement
// methods with the same cards as the desktop host (interstitial with countdown and close, banner
// with close, native card, rewarded video with its reward), drawn as page elements over the
// canvas. A rewarded video reports back to the game's router object by name, as on the desktop:
// "Reward" when watched to the end, a text containing "fail" otherwise.
#pragma once

#include <optional>
#include <string>

#include "platform/host/host_bridge.h"

namespace engine::web {

class WebHost final : public host::HostBridge {
  public:
    // `platformName`: the activity's "platformName" (nullopt: the field holds no text).
    explicit WebHost(std::optional<std::string> platformName,
                     std::string callbackObject = "AdEmpty");
    ~WebHost() override;

    host::HostHandle findClass(std::string_view name) override;
    host::HostHandle getStaticObject(host::HostHandle cls, std::string_view field) override;
    std::optional<std::string> getStaticText(host::HostHandle object,
                                             std::string_view field) override;
    void call(host::HostHandle object, std::string_view method,
              std::span<const std::string> args) override;
    void release(host::HostHandle) override {}

    // The page's answer to a rewarded video.
    void report(const std::string& rewardIndex);

  private:
    std::optional<std::string> platformName_;
    std::string callbackObject_;
};

}  // namespace engine::web
