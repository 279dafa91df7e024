#include "ads/native_ad_panel.h"

#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/host/native_ad.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

using engine::host::NativeAd;

void NativeAdTest::onEnable() {
    showNativeAd();
    Log("Native ad ready to load.");
}

void NativeAdTest::showNativeAd() {
    if (cnvs) cnvs->setActive(true);
    nativeAd = NativeAd::create(runtime().assetRoot(), pIdNative);
    nativeAd->registerForImpressions(object(), {callToActionButton.get()});
    // The callbacks hold the component weakly: they may come after it is gone.
    auto self = refAs<NativeAdTest>();
    std::weak_ptr<NativeAd> weakAd = nativeAd;
    nativeAd->onLoaded = [self, weakAd] {
        NativeAdTest* me = self.get();
        auto ad = weakAd.lock();
        if (!me || !ad) return;
        me->Log("Native ad loaded.");
        me->Log("Loading images...");
        me->startRoutine(NativeAd::loadImage(ad, NativeAd::Picture::Icon, ad->iconImageUrl()));
        me->startRoutine(NativeAd::loadImage(ad, NativeAd::Picture::Cover, ad->coverImageUrl()));
        me->startRoutine(
            NativeAd::loadImage(ad, NativeAd::Picture::AdChoices, ad->adChoicesImageUrl()));
        me->startRoutine(me->ShowImages(ad));
        me->Log("Images loaded.");  // at once, as the panel always did: the images come later
        if (me->title) me->title->text = ad->title();
        if (me->socialContext) me->socialContext->text = ad->socialContext();
        if (me->callToAction) me->callToAction->text = ad->callToAction();
    };
    nativeAd->onFailed = [self](const std::string& error) {
        if (auto* me = self.get()) me->Log("Native ad failed to load with error: " + error);
    };
    nativeAd->onImpression = [self] {
        if (auto* me = self.get()) me->Log("Native ad logged impression.");
    };
    nativeAd->onClicked = [self] {
        if (auto* me = self.get()) me->Log("Native ad clicked.");
    };
    nativeAd->load();
    Log("Native ad loading...");
}

void NativeAdTest::hideNativeAd() {
    if (cnvs) cnvs->setActive(false);
}

void NativeAdTest::Log(const std::string& s) { engine::log::info(s); }

void NativeAdTest::onUpdate() { applyImages(); }

engine::Routine NativeAdTest::ShowImages(std::shared_ptr<NativeAd> ad) {
    constexpr double kGiveUpSeconds = 5.0;  // an image that failed never arrives
    const double until = runtime().time().unscaledTime + kGiveUpSeconds;
    engine::wait_until arrived([this, ad, until] {
        applyImages();
        const bool all = ad->coverImage() && ad->iconImage() && ad->adChoicesImage();
        return !ad->isValid() || all || runtime().time().unscaledTime > until;
    });
    co_await arrived;
}

void NativeAdTest::applyImages() {
    if (!nativeAd) return;
    if (auto t = nativeAd->coverImage(); t && coverImage) coverImage->texture = t;
    if (auto t = nativeAd->iconImage(); t && iconImage) iconImage->texture = t;
    if (nativeAd->adChoicesImage() && adChoices) adChoices->setAd(*nativeAd);
}

void NativeAdTest::disposeAd() {
    if (nativeAd && nativeAd->isValid()) nativeAd->dispose();
    Log("NativeAdTest was destroyed!");
}

void NativeAdTest::onDisable() { disposeAd(); }
void NativeAdTest::onDestroy() { disposeAd(); }

void NativeAdTest::reflect(engine::TypeBuilder<NativeAdTest>& t) {
    t.field("cnvs", &NativeAdTest::cnvs);
    t.field("pIdNative", &NativeAdTest::pIdNative);
    t.field("title", &NativeAdTest::title);
    t.field("socialContext", &NativeAdTest::socialContext);
    t.field("coverImage", &NativeAdTest::coverImage);
    t.field("iconImage", &NativeAdTest::iconImage);
    t.field("callToAction", &NativeAdTest::callToAction);
    t.field("callToActionButton", &NativeAdTest::callToActionButton);
    t.field("adChoices", &NativeAdTest::adChoices);
    t.op("showNativeAd", &NativeAdTest::showNativeAd);
    t.op("hideNativeAd", &NativeAdTest::hideNativeAd);
    t.op("Log", &NativeAdTest::Log);
}
