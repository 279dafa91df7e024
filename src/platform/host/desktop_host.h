// Our stand-in for the host activity on the desktop: answers every advertisement method by name,
// gives the channel from a setting and shows each advertisement as a clearly marked card. A
// rewarded video reports back to the game's router object by name: "Reward" when watched to the
// end, a text containing "fail" otherwise; headless it is answered at once.
//
// The cards are UI of their own over the game's, in two canvases above every canvas of the game
// ("HostCards/Inline" for the banner and the native card, "HostCards/Modal" for the full-window
// cards), kept across scene loads. So they are drawn, scaled and clicked like any widget, in a
// window and headless alike, and a click on a card never reaches what lies beneath it:
// - the banner is a strip at the middle of the bottom edge, a band the game keeps free of its
//   controls; while a control or a card of the game lies there anyway, the banner waits hidden;
// - the native card goes into the panel that was on top when it was asked for (the scene itself
//   when none was), in a free spot clear of that panel's controls, texts and cards, shrunk to fit
//   if need be; it goes when that panel is hidden or the scene changes, and waits hidden while the
//   panel is covered or has no room;
// - full-window cards (opening screen, interstitial, before quitting, more games, privacy note,
//   rewarded video) cover the whole window and take every click until closed.
// One card of each kind at a time.
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/ref.h"
#include "platform/host/card_placement.h"
#include "platform/host/host_bridge.h"
#include "platform/render/imgui_layer.h"
#include "platform/ui/ui_layout.h"

namespace engine::host {

struct DesktopHostOptions {
    // The activity class's "platformName"; nullopt: the field holds no text.
    std::optional<std::string> platformName;
    // Headless: a rewarded video is answered at once with `autoReward` (the other cards are the
    // same as in a window, so that scripts can click them).
    bool headless = true;
    bool autoReward = true;
    // Every call that reaches the host, one line each, in order; empty: none.
    std::filesystem::path logFile;
    // The scene object that receives ReceiveRewardFromAndroid.
    std::string callbackObject = "AdEmpty";
    float videoSeconds = 4.0f;
    // Full-window advertisements can be closed after this long.
    float closeDelaySeconds = 3.0f;
};

// Sizes of the cards in reference pixels of the 1280x720 UI, scaled with it.
inline constexpr Vec2 kBannerSize{640.0f, 50.0f};
inline constexpr Vec2 kNativeCardSize{420.0f, 300.0f};
inline constexpr float kNativeCardMinFit = 0.6f;
inline constexpr float kNativeCardMargin = 16.0f;

class DesktopHost : public HostBridge,
                    public ImGuiLayer,
                    public std::enable_shared_from_this<DesktopHost> {
  public:
    enum class CardKind { OpeningScreen, Interstitial, Quit, Native, MoreGames, Privacy, Video };
    struct Card {
        CardKind kind;
        double shownAt = -1.0;  // unscaled seconds; set by the first tick after the request
        float progress = 0.0f;  // a video's part watched, 0..1
        // The native card's panel, taken at the first update after the request; `inPanel`
        // false: the scene itself.
        bool bound = false;
        bool inPanel = false;
        Ref<SceneObject> panel;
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
    // Adds the stage that keeps the cards on screen (at frame step 8, before drawing; headless
    // too). The host must be owned by a shared_ptr; the runtime does not keep it alive.
    void attach(Runtime& runtime) override;

    // Advances the cards to unscaled time `now`: a video watched to the end reports "Reward" and
    // goes. The stage calls it; tests may call it directly.
    void tick(double now);
    // Closes the card of that kind as its close control would; a video closed early reports a
    // failure. False when there is none (or a full-window card's countdown still runs).
    bool close(CardKind kind, double now);
    // The frame's work of the stage: tick, then the cards' UI made to match, laid out for the
    // current screen and scene.
    void update(Runtime& runtime);
    // The back key while a full-window card is up belongs to the card: it closes the top one as
    // its close control would (not before its countdown ends), and the game does not see the key.
    void takeBackKey(Runtime& runtime);
    // A new scene: the native card belonged to the old one.
    void sceneChanged();
    // Nothing of its own to draw: the cards are UI drawn with the game's.
    void drawImGui(Runtime&, Vec2) override {}

    const std::vector<Card>& cards() const { return cards_; }
    bool bannerShown() const { return banner_; }
    // Where the card is on screen now (screen pixels, origin bottom left); nullopt while it is
    // absent or waits hidden. As of the last update.
    std::optional<UiBox> bannerBox() const { return bannerBox_; }
    std::optional<UiBox> nativeBox() const { return nativeBox_; }
    // The text of one host-log line for a call (the method, then each argument quoted).
    static std::string logLine(std::string_view method, std::span<const std::string> args);

    // The advertisements that the player may close only after the countdown.
    static bool countsDown(CardKind kind);
    // The close controls of the cards' UI call these.
    void closedByPlayer(Runtime& runtime, int kind);
    static constexpr int kBannerControl = -1;

  private:
    struct ModalView {
        CardKind kind;
        Ref<SceneObject> object;
        // The numbers its texts were last made for, and in which language: a text is formatted
        // again only when they change.
        int countdownShown = -1;
        std::string leftShown;
        unsigned language = 0;
    };
    void writeLog(const std::string& line);
    void report(const std::string& rewardIndex);
    bool closable(const Card& card, double now) const;
    Card* find(CardKind kind);
    void show(CardKind kind);
    void removeNative();

    // The cards' UI (desktop_host_cards.cpp).
    void ensureRoot(Runtime& runtime);
    void syncModals(Runtime& runtime, double now);
    void placeBanner(Runtime& runtime);
    void placeNative(Runtime& runtime);
    // The first time a native card is placed: the panel that asked for it, if any.
    void bindNativeToPanel(Card& card, Vec2 screen);

    DesktopHostOptions options_;
    std::FILE* log_ = nullptr;
    std::string logError_;  // the first write that failed; nothing is written after it
    std::vector<Card> cards_;
    bool banner_ = false;

    Ref<SceneObject> root_, inline_, modal_, bannerView_, nativeView_;
    std::vector<ModalView> modals_;
    UiLayout layout_;
    int visibleFrom_ = 0;  // first element of layout_ not under an opaque full-screen panel
    std::optional<UiBox> bannerBox_, nativeBox_;
    // The native card's spot is worked out again only when what it must avoid has changed.
    std::vector<UiBox> obstacles_, placedFor_;
    UiBox placedArea_;
    bool placed_ = false;
    std::optional<CardSpot> spot_;
    // The native card's texts and their sizes at its full size.
    std::vector<std::pair<Ref<SceneObject>, float>> nativeTexts_;
    float shownFit_ = -1.0f;
};

}  // namespace engine::host
