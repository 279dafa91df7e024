// The SDK stand-in: an advertisement for a placement from the game's assets, callbacks a frame
// later on the main thread, timed image loads, and addresses that cannot leave the asset folder.
#include "platform/host/native_ad.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/host/host_bridge.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"

namespace fs = std::filesystem;
using engine::host::NativeAd;

namespace {

// A scratch asset folder with an ads.json whose image addresses the case chooses, and a PNG
// outside it that no address may reach.
struct AdFolder {
    // Carries the process number so that parallel runs do not share a folder. It must stay above
    // assets, which is built from it.
    fs::path root = fs::temp_directory_path() / ("tt_native_" + std::to_string(::getpid()));
    fs::path assets = root / "assets";
    // The icon address goes into the JSON as it is, so it must not contain characters that JSON
    // would need escaped.
    explicit AdFolder(const std::string& icon = "ads/icon.png") {
        fs::create_directories(assets / "ads");
        for (const char* f : {"icon.png", "cover.png", "adchoices.png"})
            fs::copy_file(fs::path(TT_SOURCE_DIR) / "assets/ads" / f, assets / "ads" / f,
                          fs::copy_options::overwrite_existing);
        // Sits one level above the assets, so ../secret.png names a real image. When that address
        // loads nothing, a missing file cannot be the reason.
        fs::copy_file(fs::path(TT_SOURCE_DIR) / "assets/ads/icon.png", root / "secret.png",
                      fs::copy_options::overwrite_existing);
        // The stream is a temporary that closes at the end of this statement, so the JSON is
        // complete on disk when the constructor returns.
        std::ofstream(assets / "ads/ads.json")
            << R"({"placements": {"P1": {"title": "T", "socialContext": "S",
            "callToAction": "Go", "icon": ")"
            << icon << R"(", "cover": "ads/cover.png", "adChoices": "ads/adchoices.png"}}})";
    }
    ~AdFolder() { fs::remove_all(root); }
};

struct World {
    engine::Runtime rt;
    World() { engine::host::installHost(rt); }
    // Callbacks still waiting are shared by the process. Dropping them here keeps them from
    // running in a later case, after the variables they captured are gone.
    ~World() { engine::host::clearPending(); }
    // Each frame is a sixtieth of a second, so step(30) lets half a second pass.
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) rt.frame(1.0f / 60.0f);
    }
};

// Starts the three loaders on a holder component, as the panel does.
struct Holder : engine::Component {};

}  // namespace

TEST(NativeAdSdk, LoadsThePlacementAFrameLaterThenTheImagesAfterAWait) {
    AdFolder folder;
    World w;
    // Declared before the advertisement because its callbacks hold this list by reference.
    std::vector<std::string> events;
    auto ad = NativeAd::create(folder.assets, "P1");
    auto& panel = w.rt.createObject("Panel");
    auto& holder = panel.addComponent<Holder>();
    // Reads the texts from inside the callback, so they must already be filled in when it runs.
    ad->onLoaded = [&] {
        events.push_back("loaded " + ad->title() + "/" + ad->socialContext() + "/" +
                         ad->callToAction());
    };
    ad->onFailed = [&](const std::string& e) { events.push_back("error " + e); };
    ad->onImpression = [&] { events.push_back("impression"); };
    ad->onClicked = [&] { events.push_back("click"); };
    auto& button = w.rt.createObject("CTA", &panel).addComponent<engine::Button>();
    // Registered before loading, so the impression can follow without a further call: the first
    // frame brings the load, the second the impression.
    ad->registerForImpressions(panel, {&button});
    ad->load();
    EXPECT_TRUE(events.empty()) << "callbacks never run inside load";
    w.step();
    EXPECT_EQ(events, std::vector<std::string>{"loaded T/S/Go"});
    w.step();
    EXPECT_EQ(events.back(), "impression");

    holder.startRoutine(NativeAd::loadImage(ad, NativeAd::Picture::Icon, ad->iconImageUrl()));
    holder.startRoutine(NativeAd::loadImage(ad, NativeAd::Picture::Cover, ad->coverImageUrl()));
    EXPECT_FALSE(ad->iconImage()) << "a timed loader does not finish at once";
    // Half a second has to outlast the loaders' wait. Both run side by side, so one stretch of
    // frames serves for the two pictures.
    w.step(30);
    ASSERT_TRUE(ad->iconImage());
    EXPECT_EQ(ad->iconImage()->width(), 64);
    EXPECT_TRUE(ad->coverImage());
    // Nobody asked for this picture, so it stays empty: each one is loaded on its own request.
    EXPECT_FALSE(ad->adChoicesImage());

    // Two clicks must give two events; they are not merged.
    button.click();
    button.click();
    EXPECT_EQ(std::count(events.begin(), events.end(), "click"), 2);
    // Registering again does not stack the button's click relay.
    ad->registerForImpressions(panel, {&button});
    EXPECT_EQ(button.onClick.size(), 1u);

    // Disposing makes the advertisement invalid and drops its images. The button lives on and can
    // still be clicked, which must no longer reach onClicked.
    ad->dispose();
    EXPECT_FALSE(ad->isValid());
    EXPECT_FALSE(ad->iconImage());
    button.click();
    EXPECT_EQ(std::count(events.begin(), events.end(), "click"), 2)
        << "a disposed ad takes no clicks";
}

TEST(NativeAdSdk, AnUnknownPlacementFailsWithAnErrorText) {
    AdFolder folder;
    World w;
    auto ad = NativeAd::create(folder.assets, "NOPE");
    std::string error;
    bool loaded = false;
    ad->onLoaded = [&] { loaded = true; };
    ad->onFailed = [&](const std::string& e) { error = e; };
    ad->load();
    // One frame is enough for the failure to arrive, through onFailed and not as an exception.
    w.step();
    EXPECT_FALSE(loaded);
    // The text must name the placement, so that a wrong name can be found from the message.
    EXPECT_NE(error.find("NOPE"), std::string::npos) << error;
    EXPECT_FALSE(ad->isLoaded());
}

TEST(NativeAdSdk, AddressesOutsideTheAssetFolderAreRefused) {
    // An empty answer means the address is fine. The check sees the text alone, so it must catch
    // absolute paths, climbs hidden behind a real folder, backslashes, drive letters, schemes and
    // the empty address. A single dot is allowed because it stays in the same folder.
    for (const char* bad :
         {"/etc/passwd", "../secret.png", "ads/../../secret.png", "ads\\..\\..\\secret.png",
          "C:/secret.png", "file:///etc/passwd", "", ".."})
        EXPECT_FALSE(NativeAd::addressProblem(bad).empty()) << bad;
    for (const char* good : {"ads/icon.png", "textures/ball.png", "ads/./icon.png"})
        EXPECT_TRUE(NativeAd::addressProblem(good).empty()) << good;

    // The refused address loads nothing, though the file it names exists.
    AdFolder folder("../secret.png");
    World w;
    auto ad = NativeAd::create(folder.assets, "P1");
    // No callbacks are set here, and loading still has to work.
    ad->load();
    w.step();
    // A refused picture address does not fail the placement: the texts load and the icon alone
    // stays empty.
    ASSERT_TRUE(ad->isLoaded());
    auto& holder = w.rt.createObject("Panel").addComponent<Holder>();
    holder.startRoutine(NativeAd::loadImage(ad, NativeAd::Picture::Icon, ad->iconImageUrl()));
    // As many frames as the icon took to load in the first case, so an empty result means refusal
    // and not a loader still waiting.
    w.step(30);
    EXPECT_FALSE(ad->iconImage());
}
