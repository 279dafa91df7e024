#include "platform/host/native_ad.h"

#include <fstream>

#include "platform/core/file_io.h"
#include "platform/core/log.h"
#include "platform/host/host_bridge.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"

namespace engine::host {
namespace {

constexpr float kDownloadSeconds = 0.25f;  // long enough that a caller sees the images come later
constexpr std::size_t kMaxText = 200;      // ads.json is ours, but a card has room for a line only

// Sits on a registered object; the registered buttons' bindings call it.
class NativeAdClickRelay : public Component {
  public:
    std::weak_ptr<NativeAd> ad;
    void NativeAdClicked() {
        if (auto a = ad.lock()) a->clicked();
    }
    // Button bindings name the operation by this string, so it must stay equal to the one set in
    // registerForImpressions().
    static void reflect(TypeBuilder<NativeAdClickRelay>& t) {
        t.op("NativeAdClicked", &NativeAdClickRelay::NativeAdClicked);
    }
};

// A missing key and a non-string value both give an empty text, so neither fails the load. A
// 250-byte value comes back as its first 200 bytes.
std::string textField(const Json& j, const char* key) {
    if (!j.contains(key) || !j[key].is_string()) return {};
    std::string s = j[key].get<std::string>();
    if (s.size() > kMaxText) s.resize(kMaxText);
    return s;
}

}  // namespace

void registerNativeAdComponents() {
    auto& r = TypeRegistry::instance();
    r.add<AdChoices>("AdChoices");
    r.add<NativeAdClickRelay>("NativeAdClickRelay");
}

NativeAd::NativeAd(std::filesystem::path root, std::string placement)
    : root_(std::move(root)), placement_(std::move(placement)) {}

std::shared_ptr<NativeAd> NativeAd::create(std::filesystem::path assetRoot,
                                           std::string placementId) {
    // The constructor is private, so make_shared cannot reach it. The shared pointer must exist
    // before load() or registration, which both use weak_from_this().
    return std::shared_ptr<NativeAd>(new NativeAd(std::move(assetRoot), std::move(placementId)));
}

void NativeAd::registerForImpressions(SceneObject& object, const std::vector<Button*>& clickable) {
    // Has to come before the type lookup below, which finds the relay's TypeInfo in the registry.
    registerNativeAdComponents();
    registered_ = object.ref();
    auto* relay = object.getComponent<NativeAdClickRelay>();
    if (!relay) relay = &object.addComponent<NativeAdClickRelay>();
    // An object registered again for another ad keeps its one relay, which from here on reports to
    // the new ad.
    relay->ad = weak_from_this();
    const TypeInfo* relayType = TypeRegistry::instance().find(typeid(NativeAdClickRelay));
    for (Button* b : clickable) {
        if (!b) continue;
        // One relay binding per button, however often a panel re-registers it.
        std::erase_if(b->onClick, [&](const UiBinding& x) { return x.component == relayType; });
        UiBinding binding;
        binding.target = object.ref();
        binding.component = relayType;
        binding.operation = "NativeAdClicked";
        b->onClick.push_back(std::move(binding));
    }
    maybeImpression();
}

void NativeAd::load() {
    // Calls made while a load is pending collapse into that one; once it has ended, load() reads
    // the file anew.
    if (disposed_ || loading_) return;
    loading_ = true;
    std::weak_ptr<NativeAd> self = weak_from_this();
    postToMainThread([self] {
        if (auto ad = self.lock(); ad && ad->isValid()) ad->finishLoad();
    });
}

void NativeAd::finishLoad() {
    loading_ = false;
    auto fail = [&](const std::string& why) {
        if (onFailed) onFailed(why);
    };
    std::string text, why;
    if (readFileBounded(root_ / "ads" / "ads.json", file_limits::kSmallData, text, why) !=
        FileRead::Ok)
        return fail("no advertisements (cannot read " + why + ")");
    const Json doc = Json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("placements") ||
        !doc["placements"].is_object())
        return fail("ads/ads.json is not a list of placements");
    const Json& placements = doc["placements"];
    auto it = placements.find(placement_);
    if (it == placements.end() || !it->is_object())
        return fail("no advertisement for placement \"" + placement_ + "\"");
    title_ = textField(*it, "title");
    social_ = textField(*it, "socialContext");
    cta_ = textField(*it, "callToAction");
    urls_[0] = textField(*it, "icon");
    urls_[1] = textField(*it, "cover");
    urls_[2] = textField(*it, "adChoices");
    loaded_ = true;
    if (onLoaded) onLoaded();
    maybeImpression();
}

void NativeAd::maybeImpression() {
    // Registration and the end of a load both come here, and the later of the two passes. With
    // registration first, loaded_ is still false and nothing happens until finishLoad() calls
    // again. impressionLogged_ is not reset, so a second load of the same ad counts no second
    // impression.
    if (!loaded_ || impressionLogged_ || !registered_ || disposed_) return;
    impressionLogged_ = true;
    std::weak_ptr<NativeAd> self = weak_from_this();
    postToMainThread([self] {
        auto ad = self.lock();
        if (ad && ad->isValid() && ad->onImpression) ad->onImpression();
    });
}

void NativeAd::clicked() {
    // A real SDK opens the advertiser's page; the stand-in opens nothing outside the game.
    if (!disposed_ && loaded_ && onClicked) onClicked();
}

void NativeAd::dispose() {
    disposed_ = true;
    for (auto& p : pictures_) p.reset();
    // Dropping the callbacks also frees what they captured, which could otherwise keep the ad
    // alive in a cycle.
    onLoaded = nullptr;
    onFailed = nullptr;
    onImpression = nullptr;
    onClicked = nullptr;
}

std::string NativeAd::addressProblem(std::string_view url) {
    if (auto p = assetPathProblem(url)) return *p;
    if (url.find('\0') != std::string_view::npos) return "a NUL byte";
    // Normalising resolves inner dots first: "ads/../../x.png" becomes "../x.png" and is refused
    // for its leading "..", while "ads/../x.png" becomes "x.png" and passes this test. The empty()
    // test must come before begin() is dereferenced.
    const auto normal = std::filesystem::path(std::string(url)).lexically_normal();
    if (normal.empty() || normal.is_absolute() || *normal.begin() == "..")
        return "a path out of the asset folder";
    return {};
}

Routine NativeAd::loadImage(std::shared_ptr<NativeAd> ad, Picture which, std::string url) {
    wait_seconds_unscaled wait(kDownloadSeconds);  // named: see routine.h
    co_await wait;
    if (!ad || !ad->isValid()) co_return;
    if (std::string why = addressProblem(url); !why.empty()) {
        log::reportError("native ad \"" + ad->placement_ + "\": image address \"" + url +
                         "\" refused: " + why);
        co_return;
    }
    std::string error;
    TextureRef t = loadTextureFile(ad->root_ / std::filesystem::path(url), url, error);
    if (!t) {
        log::reportError("native ad \"" + ad->placement_ + "\": " + error);
        co_return;
    }
    ad->pictures_[static_cast<int>(which)] = std::move(t);
}

void AdChoices::setAd(const NativeAd& ad) {
    // Takes the picture as it stands at this call, null if not loaded yet, so a picture that
    // arrives later needs another setAd().
    if (auto* img = object().getComponent<Image>()) img->texture = ad.adChoicesImage();
}

}  // namespace engine::host
