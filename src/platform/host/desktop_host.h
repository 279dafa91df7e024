// Our stand-in for the host activity on the desktop: answers every advertisement method by name,
// gives the channel from a setting and shows each advertisement as a clearly marked in-game card
// (window mode), or answers at once (headless). A rewarded video reports back to the game's
// router object by name: "Reward" when watched to the end, a text containing "fail" otherwise.
#pragma once

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/host_bridge.h"
#include "platform/render/imgui_layer.h"

namespace engine::host {

struct DesktopHostOptions {
    // The activity class's "platformName"; nullopt: the field holds no text.
    std::optional<std::string> platformName;
    // Headless: no cards; a rewarded video is answered at once with `autoReward`.
    bool headless = true;
    bool autoReward = true;
    // Every call that reaches the host, one line each, in order; empty: none.
    std::filesystem::path logFile;
    // The scene object that receives ReceiveRewardFromAndroid.
    std::string callbackObject = "AdEmpty";
    float videoSeconds = 4.0f;
    // Full-window cards can be closed after this long.
    float closeDelaySeconds = 3.0f;
};

class DesktopHost : public HostBridge, public ImGuiLayer {
  public:
    enum class CardKind { OpeningScreen, Interstitial, Quit, Native, MoreGames, Privacy, Video };
    struct Card {
        CardKind kind;
        double shownAt = -1.0;  // unscaled seconds; set by the first tick after the request
        float progress = 0.0f;  // a video's part watched, 0..1
    };

    explicit DesktopHost(DesktopHostOptions options);
    ~DesktopHost() override;
    // Opens the log file (when one is set); false with `error` naming the file.
    bool open(std::string& error);
    // Closes the log file; false with `error` when a line or the close could not be written (a
    // full disk): the log then lacks the calls from that line on.
    bool closeLog(std::string& error);

    HostHandle findClass(std::string_view name) override;
    HostHandle getStaticObject(HostHandle cls, std::string_view field) override;
    std::optional<std::string> getStaticText(HostHandle object, std::string_view field) override;
    void call(HostHandle object, std::string_view method,
              std::span<const std::string> args) override;
    void release(HostHandle) override {}

    // Advances the cards to unscaled time `now`: a video watched to the end reports "Reward" and
    // goes. Window mode calls it from drawImGui; tests call it directly.
    void tick(double now);
    // Closes the top card of that kind as its close control would; a video closed early reports
    // a failure. False when there is none (or a full-window card's countdown still runs).
    bool close(CardKind kind, double now);
    void drawImGui(Runtime& runtime, Vec2 windowSize) override;

    const std::vector<Card>& cards() const { return cards_; }
    bool bannerShown() const { return banner_; }
    // The text of one host-log line for a call (the method, then each argument quoted).
    static std::string logLine(std::string_view method, std::span<const std::string> args);

  private:
    void writeLog(const std::string& line);
    void report(const std::string& rewardIndex);
    bool closable(const Card& card, double now) const;

    DesktopHostOptions options_;
    std::FILE* log_ = nullptr;
    std::string logError_;  // the first write that failed; nothing is written after it
    std::vector<Card> cards_;
    bool banner_ = false;
};

}  // namespace engine::host
