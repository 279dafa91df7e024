// The older advertisement facade: every operation does nothing. The level manager's by-name hooks
// ("showVideoAd", "showNativeAd", "hideNativeAd") land here without effect.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/reflection.h"

class ishtehaar : public engine::Component {
  public:
    void onCreate() override {}
    void onUpdate() override {}
    void onDestroy() override {}

    void showVideoAd() {}
    void showNativeAd() {}
    void hideNativeAd() {}
    void LoadInterstitial() {}
    void ShowRewardedAd() {}
    void ShowInterstitial() {}
    void ShowInterstitialPause() {}
    void ShowBanner() {}
    void HideBanner() {}
    // Named after the ad networks the facade once served.
    void ShowAdMobInterstitial() {}
    void ShowUnityAdsInterstitial() {}
    void ShowAdMobRewardedVideo() {}
    void ShowUnityAdsRewardedVideo() {}

    static void reflect(engine::TypeBuilder<ishtehaar>& t) {
        t.op("showVideoAd", &ishtehaar::showVideoAd);
        t.op("showNativeAd", &ishtehaar::showNativeAd);
        t.op("hideNativeAd", &ishtehaar::hideNativeAd);
        t.op("LoadInterstitial", &ishtehaar::LoadInterstitial);
        t.op("ShowRewardedAd", &ishtehaar::ShowRewardedAd);
        t.op("ShowInterstitial", &ishtehaar::ShowInterstitial);
        t.op("ShowInterstitialPause", &ishtehaar::ShowInterstitialPause);
        t.op("ShowBanner", &ishtehaar::ShowBanner);
        t.op("HideBanner", &ishtehaar::HideBanner);
        t.op("ShowAdMobInterstitial", &ishtehaar::ShowAdMobInterstitial);
        t.op("ShowUnityAdsInterstitial", &ishtehaar::ShowUnityAdsInterstitial);
        t.op("ShowAdMobRewardedVideo", &ishtehaar::ShowAdMobRewardedVideo);
        t.op("ShowUnityAdsRewardedVideo", &ishtehaar::ShowUnityAdsRewardedVideo);
    }

  private:
    void WaitForAdMobInterstitial() {}
    void WaitForUnityAdsRewardedVideo() {}
    void onInterstitialEvent(const std::string& /*eventName*/, const std::string& /*msg*/) {}
    void onBannerEvent(const std::string& /*eventName*/, const std::string& /*msg*/) {}
    void onRewardedVideoEvent(const std::string& /*eventName*/, const std::string& /*msg*/) {}
};
