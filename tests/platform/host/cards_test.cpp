// The desktop host's cards as UI over the game's: where each one lies at any window size, the
// native card's life with the panel it was asked for in, and one card of each kind. Clicks on
// the cards through the game binary are in tests/ads/cards_test.cpp.
#include <gtest/gtest.h>

#include <memory>

#include "../ui/ui_test_world.h"
#include "platform/host/desktop_host.h"

using namespace engine;
using engine::host::DesktopHost;
using engine::host::DesktopHostOptions;
using engine::host::overlaps;
using K = DesktopHost::CardKind;

namespace {

// The anchors span the whole parent and size adds nothing to them, so the element fills its
// parent.
const std::string kFull =
    R"({"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}})";

// The arguments are pasted into the JSON unescaped, so names and colors must not hold quotes.
// children is a comma-separated list without its brackets and may be empty.
std::string fullPanel(const std::string& name, const std::string& color,
                      const std::string& children, bool active) {
    return R"({"name": ")" + name + R"(", "active": )" + (active ? "true" : "false") +
           R"(, "components": [)" + kFull + R"(, {"type": "Image", "fields": {"color": ")" + color +
           R"("}}], "children": [)" + children + "]}";
}

// A click makes Probe say the button's own name, so a click that reaches the game can be told from
// the others.
std::string button(const std::string& name, float x, float y, float w, float h, bool active) {
    return ui_test::widget(
        name, x, y, w, h,
        R"({"type": "Button", "fields": {"onClick": [{"target": "Probe", "operation": "Say", "text": ")" +
            name + R"("}]}})",
        "", active);
}

// The game's side: a panel with its card left of the middle (a button and a title on it) and a
// button and a text right of it, where a card would go first; a button that may sit in the
// banner's band; an opaque cover on a canvas above.
const std::string kGame = ui_test::scene(
    ui_test::canvas(
        "Game",
        fullPanel(
            "Panel", "#05050AB8",
            ui_test::widget(
                "Card", -200, 0, 480, 600, R"({"type": "Image"})",
                button("Play", 0, 100, 300, 80, true) + "," +
                    ui_test::widget(
                        "Title", 0, 250, 400, 60,
                        R"({"type": "Text", "fields": {"text": "暂停", "fontSize": 56}})")) +
                "," +
                button("Side", 380, -40, 200, 80, true) + "," +
                ui_test::widget(
                    "Note", 380, 220,
                    360, 40,
                    R"({"type": "Text", "fields": {"text": "右边的说明文字", "fontSize": 30}})"),
            false) +
            "," + button("Bottom", 0, -335, 200, 40, false)) +
    "," + ui_test::canvas("Over", fullPanel("Cover", "#000000FF", "", false), 20) +
    R"(, {"name": "Probe", "components": [{"type": "Probe"}]})");

// Holds one game scene with a desktop host attached to its runtime. Tests drive the host by method
// name through call() and the game through show(), then look at the resulting objects by path.
struct CardWorld {
    ui_test::UiWorld w;
    std::shared_ptr<DesktopHost> host;
    host::HostHandle activity = 0;

    explicit CardWorld(Vec2 screen = {1280.0f, 720.0f}) : w(screen) {
        DesktopHostOptions o;
        o.headless = false;
        host = std::make_shared<DesktopHost>(o);
        // Although a member is also called host, the name before :: is looked up only among
        // namespaces and types, so this is the namespace. The bridge is installed and the host
        // attached before the scene loads.
        host::installHost(w.rt);
        host->attach(w.rt);
        activity =
            host->getStaticObject(host->findClass(host::kPlayerClass), host::kCurrentActivity);
        w.load(kGame);
        w.step();
    }
    // The pending queue is reached through a free function, not through this world, so calls left
    // here could otherwise be delivered in a later test.
    ~CardWorld() { host::clearPending(); }
    // Does not step the world, so tests step it themselves before they look at the result.
    void call(const char* method) { host->call(activity, method, {}); }
    // Steps after the switch, so the host's answer to it can be checked at once.
    void show(const char* path, bool on) {
        w.at(path).setActive(on);
        w.step();
    }
    // False both for a card that does not exist and for one that is hidden, itself or through a
    // parent. Tests that must tell these apart also ask cards().
    bool shown(const char* path) {
        SceneObject* o = w.rt.findByPath(path);
        return o && o->activeInHierarchy();
    }
};

const char* kNative = "HostCards/Inline/Native";
const char* kBanner = "HostCards/Inline/Banner";

}  // namespace

TEST(HostCards, BannerLiesAtTheBottomMiddleAndScalesWithTheWindow) {
    for (Vec2 screen : {Vec2{1280, 720}, Vec2{2560, 1440}, Vec2{1024, 768}, Vec2{1920, 800}}) {
        CardWorld c(screen);
        c.call("ADShowBanner");
        c.w.step();
        // The tighter axis sets the scale, so the banner never outgrows the window. At 1024 by 768
        // it is min(0.8, 1.07) = 0.8, which gives a banner of 512 by 40.
        const float s = std::min(screen.x / 1280.0f, screen.y / 720.0f);
        // Has to stop the test on failure, because the box is dereferenced below.
        ASSERT_TRUE(c.host->bannerBox()) << screen.x << "x" << screen.y;
        const UiBox box = c.w.box(kBanner);
        EXPECT_NEAR(box.center().x, screen.x * 0.5f, 0.5f);
        EXPECT_NEAR(box.min.y, 0.0f, 0.5f);
        EXPECT_NEAR(box.size().x, 640.0f * s, 0.5f);
        EXPECT_NEAR(box.size().y, 50.0f * s, 0.5f);
        EXPECT_NEAR(c.host->bannerBox()->max.x, box.max.x, 0.5f);
    }
}

TEST(HostCards, BannerWaitsWhileAControlOfTheGameIsInItsBand) {
    CardWorld c;
    c.call("ADShowBanner");
    // The button is centred 335 below the middle and is 40 high, so it covers y 5 to 45, within
    // the banner's 50.
    c.show("Game/Bottom", true);
    EXPECT_FALSE(c.shown(kBanner));
    EXPECT_FALSE(c.host->bannerBox());
    // The request is remembered: the banner returns without a second call.
    c.show("Game/Bottom", false);
    EXPECT_TRUE(c.shown(kBanner));
    EXPECT_TRUE(c.host->bannerShown());
}

TEST(HostCards, NativeCardGoesIntoThePanelOnTopClearOfItsContentAtAnyWindowSize) {
    for (Vec2 screen : {Vec2{1280, 720}, Vec2{1920, 1080}, Vec2{1024, 768}, Vec2{1280, 600}}) {
        CardWorld c(screen);
        c.call("ADShowBanner");
        // The panel must be up before the card is asked for, or the card would belong to the scene
        // instead.
        c.show("Game/Panel", true);
        c.call("ADShowNative");
        // At 1280 by 720 the Side button covers x 920 to 1120 and y 280 to 360, right across the
        // spot a full-size card would take first.
        c.w.step();
        const std::string size =
            std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y));
        ASSERT_TRUE(c.shown(kNative)) << size;
        const UiBox card = c.w.box(kNative);
        for (const char* other : {"Game/Panel/Card", "Game/Panel/Card/Play", "Game/Panel/Side",
                                  "Game/Panel/Note", kBanner})
            EXPECT_FALSE(overlaps(card, c.w.box(other))) << size << ": over " << other;
        EXPECT_GT(card.min.x, screen.x * 0.5f) << size << ": the right-hand side is free";
        EXPECT_GE(card.min.y, 0.0f);
        EXPECT_LE(card.max.y, screen.y);
        // Its size follows the window like the rest of the UI (shrunk only where room is short).
        const float s = std::min(screen.x / 1280.0f, screen.y / 720.0f);
        EXPECT_LE(card.size().x, 420.0f * s + 0.5f) << size;
        // 0.6 is the smallest allowed fit. At 1280 by 600 the scale is 0.833, so the width must
        // lie between 210 and 350.
        EXPECT_GE(card.size().x, 420.0f * 0.6f * s - 0.5f) << size;
    }
}

TEST(HostCards, NativeCardLivesWithItsPanelWaitsWhileCoveredAndGoesWithTheScene) {
    CardWorld c;
    c.show("Game/Panel", true);
    c.call("ADShowNative");
    c.w.step();
    ASSERT_TRUE(c.shown(kNative));

    c.show("Over/Cover", true);  // an opaque panel over its panel
    EXPECT_FALSE(c.shown(kNative));
    // A covered card stays in cards(), whereas one whose panel has closed is removed from it. That
    // is why uncovering brings it back and reopening the panel does not.
    EXPECT_EQ(c.host->cards().size(), 1u) << "it waits";
    c.show("Over/Cover", false);
    EXPECT_TRUE(c.shown(kNative));

    c.show("Game/Panel", false);  // its panel goes: so does the card, for good
    EXPECT_FALSE(c.shown(kNative));
    EXPECT_TRUE(c.host->cards().empty());
    c.show("Game/Panel", true);
    EXPECT_FALSE(c.shown(kNative));

    // Asked for with no panel up, it belongs to the scene, and goes with it.
    c.show("Game/Panel", false);
    // Ownership is settled when the card is asked for, so opening the panel afterwards neither
    // hides the card nor ties it to that panel.
    c.call("ADShowNative");
    c.w.step();
    EXPECT_TRUE(c.shown(kNative));
    c.show("Game/Panel", true);
    EXPECT_TRUE(c.shown(kNative)) << "a panel shown later is not its own";
    // Loading the same scene again still counts as a scene change: the card goes although an
    // identical scene follows.
    c.w.load(kGame);
    c.w.step();
    EXPECT_FALSE(c.shown(kNative));
    EXPECT_TRUE(c.host->cards().empty());
    EXPECT_TRUE(c.w.rt.findByPath("HostCards/Modal")) << "the cards' canvases stay";
}

TEST(HostCards, NativeCardWithoutRoomInItsPanelWaitsHidden) {
    CardWorld c;
    c.show("Game/Panel", true);
    // Centred 200 left of the middle, the enlarged box ends at x 440 + 625 = 1065. The 215 left
    // beside it is less than the 252 the smallest card needs.
    c.w.at("Game/Panel/Card").getComponent<UiRect>()->size = {1250.0f, 700.0f};
    c.call("ADShowNative");
    c.w.step();
    EXPECT_FALSE(c.shown(kNative));
    EXPECT_FALSE(c.host->nativeBox());
    // Room is looked for again as the layout changes, so the waiting card appears without another
    // request.
    c.w.at("Game/Panel/Card").getComponent<UiRect>()->size = {480.0f, 600.0f};
    c.w.step();
    EXPECT_TRUE(c.shown(kNative));
}

TEST(HostCards, EveryCardTakesThePointerSoNoDragStartsOnIt) {
    CardWorld c;
    c.call("ADShowBanner");
    c.call("ADShowNative");
    c.w.step();
    for (const char* path : {kBanner, kNative}) {
        const UiBox box = c.w.box(path);
        // Presses near the card's left edge instead of its centre, to show that the card takes the
        // pointer out to its rim.
        c.w.input.pointerPress(Vec2{box.min.x + 4.0f, box.center().y});
        c.w.step();
        EXPECT_TRUE(c.w.input.pointerCapturedByUi()) << path;
        // Releases and steps before the next path, so its press starts with no pointer held.
        c.w.input.pointerRelease(Vec2{box.min.x + 4.0f, box.center().y});
        c.w.step();
    }
    EXPECT_TRUE(ui_test::Probe::journal().empty());
}

TEST(HostCards, OneCardOfEachKindAndTheLatestFullWindowCardOnTop) {
    CardWorld c;
    c.call("ADShowChaPing");
    c.call("ADShowChaPing");
    c.call("ADShowNative");
    c.call("ADShowNative_IntervalNumber");
    c.call("ADShowKaiPing");
    c.call("MoreExciting");
    c.call("MoreExciting");
    c.w.step();
    // Seven requests leave four cards: repeats of a kind share one, and both native calls count as
    // the same kind. Three lie under Modal, while the native card lies under Inline.
    ASSERT_EQ(c.host->cards().size(), 4u);
    const Transform& modal = c.w.at("HostCards/Modal").transform();
    ASSERT_EQ(modal.childCount(), 3u);
    // Later children are drawn over earlier ones, so the last child is the card on top.
    EXPECT_EQ(modal.child(2)->object().name(), "MoreGames") << "the last request lies on top";

    // Closed and asked for again, a card comes back to the front.
    ASSERT_TRUE(c.host->close(K::Interstitial, 100.0));
    c.w.step();
    EXPECT_FALSE(c.shown("HostCards/Modal/Interstitial"));
    c.call("ADShowChaPing");
    c.w.step();
    EXPECT_TRUE(c.shown("HostCards/Modal/Interstitial"));
    // Reopening moves the card to the end of the children, past MoreGames. The modal reference is
    // still good because closing a card leaves its canvas in place.
    EXPECT_EQ(modal.child(2)->object().name(), "Interstitial");
}
