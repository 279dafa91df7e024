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
    // Two ad sources the facade once switched between: a primary one and a backup.
    void ShowPrimaryInterstitial() {}
    void ShowBackupInterstitial() {}
    void ShowPrimaryRewardedVideo() {}
    void ShowBackupRewardedVideo() {}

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
        t.op("ShowPrimaryInterstitial", &ishtehaar::ShowPrimaryInterstitial);
        t.op("ShowBackupInterstitial", &ishtehaar::ShowBackupInterstitial);
        t.op("ShowPrimaryRewardedVideo", &ishtehaar::ShowPrimaryRewardedVideo);
        t.op("ShowBackupRewardedVideo", &ishtehaar::ShowBackupRewardedVideo);
    }

  private:
    // Kept, though nothing calls them: the old facade's waits and event receivers.
    void WaitForPrimaryInterstitial() {}
    void WaitForBackupRewardedVideo() {}
    void onInterstitialEvent(const std::string& /*eventName*/, const std::string& /*msg*/) {}
    void onBannerEvent(const std::string& /*eventName*/, const std::string& /*msg*/) {}
    void onRewardedVideoEvent(const std::string& /*eventName*/, const std::string& /*msg*/) {}
};
