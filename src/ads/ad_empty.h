// The game's one advertisement router: applies the store channel's rules to each request and
// forwards it to the host, and owns the reward and loop dialogs under its own "CustomCanvas" and
// the host's reward callback (with the note that a video paid nothing). Its object lives for the
// whole process; a later router destroys itself at creation.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "ads/advertising_system.h"
#include "platform/core/component.h"
#include "platform/core/reflection.h"

namespace engine {
class Text;
}

// The store channel for which the build runs.
enum class platformName : std::int32_t { TUKA = 0, ZU = 1, DREX = 2 };

class AdEmpty : public engine::Component {
  private:
    // Kept, though nothing reads it: set by Init, SetAdTagToTrue and ADShowReward.
    bool AdTag = false;

  public:
    // The one live router (null once its object is gone).
    static engine::Ref<AdEmpty> Instance;

  private:
    static platformName platform;
    // Kept for the loop dialog's pacing; nothing opens that dialog on a timer yet.
    float delayShowTime = 300.0f;
    float loopShowTime = 30.0f;
    engine::Ref<engine::SceneObject> loopDialog;
    engine::Ref<engine::SceneObject> rewardDialog;
    engine::Ref<engine::SceneObject> canvas;

  public:
    // The reward to grant when the host reports success; empty when none is pending.
    std::function<void()> onReward;
    // Kept for scene data to set; nothing reads them.
    engine::Ref<engine::SceneObject> Loading1;
    engine::Ref<engine::SceneObject> Loading2;

    platformName CurrentPlatform() const { return platform; }

    // Creation: the single-instance rule and the channel; start: the log off, Init.
    void onCreate() override;
    void onStart() override;

    // ---- requests with a channel rule
    void ADShowNative(bool apply);
    void ADShowChaPing();
    void ADShowReward(const std::string& award);
    // ---- requests without a rule
    void ADShowKaiPing() { AdvertisingSystem::ADShowKaiPing(); }
    void ADShowBanner() { AdvertisingSystem::ADShowBanner(); }
    void ADShowNative_IntervalTime() { AdvertisingSystem::ADShowNative_IntervalTime(); }
    void ADShowNative_IntervalNumber() { AdvertisingSystem::ADShowNative_IntervalNumber(); }
    void ADShowQuit() { AdvertisingSystem::ADShowQuit(); }
    void ADShowMoreExciting() { AdvertisingSystem::ADShowMoreExciting(); }
    void ADShowMobileType() { AdvertisingSystem::ADShowMobileType(); }
    void YinSiZhengCe() { AdvertisingSystem::YinSiZhengCe(); }
    // ---- class-wide forms: no router needed, no channel rule
    static void ADShowKaiPing_Static() { AdvertisingSystem::ADShowKaiPing(); }
    static void ADShowBanner_Static() { AdvertisingSystem::ADShowBanner(); }
    static void ADShowNative_Static() { AdvertisingSystem::ADShowNative(); }
    static void ADShowNative_IntervalTime_Static() {
        AdvertisingSystem::ADShowNative_IntervalTime();
    }
    static void ADShowNative_IntervalNumber_Static() {
        AdvertisingSystem::ADShowNative_IntervalNumber();
    }
    static void ADShowChaPing_Static() { AdvertisingSystem::ADShowChaPing(); }
    static void ADShowQuit_Static() { AdvertisingSystem::ADShowQuit(); }
    static void ADShowMoreExciting_Static() { AdvertisingSystem::ADShowMoreExciting(); }
    static void ADShowMobileType_Static() { AdvertisingSystem::ADShowMobileType(); }
    static void YinSiZhengCe_Static() { AdvertisingSystem::YinSiZhengCe(); }
    // ---- scene buttons
    void Btn_DisableShowBanner() { AdvertisingSystem::DisableShowBanner(); }
    void Btn_EnableShowBanner() { AdvertisingSystem::EnableShowBanner(); }
    void Btn_CloseNativeAd() { AdvertisingSystem::DestroyNativeAd(); }
    void SetAdTagToTrue();
    void Init();

    // ---- dialogs and rewards
    // Offers `action` with the text `dialog`; an empty text requests the video at once.
    void ShowRewardPanel(const std::string& dialog, std::function<void()> action);
    // Offers the reward kind named in `dialog` and requests the video at once.
    void ShowRewardPanel(const std::string& dialog);
    void Btn_Yes();
    void Btn_No();
    void Btn_YesLoop();
    void Btn_NoLoop();
    // The host's report after each "ADShowReward": "Reward" grants the pending reward once; any
    // other report grants nothing and shows kNoRewardNote for a while.
    void ReceiveRewardFromAndroid(const std::string& rewardIndex);
    static constexpr const char* kNoRewardNote = "视频未看完，未获得奖励";
    static constexpr float kNoRewardNoteSeconds = 2.0f;
    // Shows `LoadingPanle` for two seconds of scaled time.
    void Input(engine::SceneObject* LoadingPanle);

    // Lookups of the scene content under the router (null when it is missing).
    engine::SceneObject* LoopDialog();
    engine::SceneObject* RewardDialog();
    engine::Text* DialogText();
    engine::SceneObject* m_Canvas();
    // The note that a video paid nothing, "NoRewardNote" on the canvas: made on first use, hidden
    // until a report shows it (null without a canvas).
    engine::SceneObject* NoRewardNote();

    // 1..8: the first reward phrase contained in `dialog`, in the table's order; 0: none.
    static int RewardKindOf(const std::string& dialog);
    // Process-wide state back to launch (tests; each case starts without a router, on TUKA).
    static void ResetProcessState();
    bool adTag() const { return AdTag; }

    static void reflect(engine::TypeBuilder<AdEmpty>& t);

  private:
    // Kept for the loop dialog; nothing opens it yet.
    void ShowLoopDialog();
    // The reward dialog up with `dialog` as its text.
    void ShowOffer(const std::string& dialog);
    engine::SceneObject* FindDialog(engine::Ref<engine::SceneObject>& cache, const char* path,
                                    const char* noOp, const char* yesOp);
    engine::Routine ShowForTwoSeconds(engine::Ref<engine::SceneObject> panel);
    engine::Routine ShowNoRewardNote(engine::Ref<engine::SceneObject> note);
    engine::Ref<engine::SceneObject> noRewardNote;
    engine::RoutineId noteRoutine = 0;
};
