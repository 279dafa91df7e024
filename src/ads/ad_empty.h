// The game's one advertisement router: applies the store channel's rules to each request and
// forwards it to the host, and owns the reward and loop dialogs under its own "CustomCanvas" and
// the host's reward callback. Its object lives for the whole process; a later router destroys
// itself at creation.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/component.h"
#include "platform/core/reflection.h"

namespace engine {
class Text;
}

// The store channel for which the build runs.
enum class platformName : std::int32_t { TUKA = 0, ZU = 1, DREX = 2 };

class AdEmpty : public engine::Component {
  private:
    bool AdTag = false;

  public:
    // The one live router (null once its object is gone).
    static engine::Ref<AdEmpty> Instance;

  private:
    static platformName platform;
    float delayShowTime = 300.0f;
    float loopShowTime = 30.0f;
    engine::Ref<engine::SceneObject> loopDialog;
    engine::Ref<engine::SceneObject> rewardDialog;
    engine::Ref<engine::SceneObject> canvas;

  public:
    // The reward to grant when the host reports success; empty when none is pending.
    std::function<void()> onReward;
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
    void ADShowKaiPing();
    void ADShowBanner();
    void ADShowNative_IntervalTime();
    void ADShowNative_IntervalNumber();
    void ADShowQuit();
    void ADShowMoreExciting();
    void ADShowMobileType();
    void YinSiZhengCe();
    // ---- class-wide forms: no router needed, no channel rule
    static void ADShowKaiPing_Static();
    static void ADShowBanner_Static();
    static void ADShowNative_Static();
    static void ADShowNative_IntervalTime_Static();
    static void ADShowNative_IntervalNumber_Static();
    static void ADShowChaPing_Static();
    static void ADShowQuit_Static();
    static void ADShowMoreExciting_Static();
    static void ADShowMobileType_Static();
    static void YinSiZhengCe_Static();
    // ---- scene buttons
    void Btn_DisableShowBanner();
    void Btn_EnableShowBanner();
    void Btn_CloseNativeAd();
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
    // The host's report after each "ADShowReward": "Reward" grants the pending reward once.
    void ReceiveRewardFromAndroid(const std::string& rewardIndex);
    // Shows `LoadingPanle` for two seconds of scaled time.
    void Input(engine::SceneObject* LoadingPanle);

    // Lookups of the scene content under the router (null when it is missing).
    engine::SceneObject* LoopDialog();
    engine::SceneObject* RewardDialog();
    engine::Text* DialogText();
    engine::SceneObject* m_Canvas();

    // 1..8: the first reward phrase contained in `dialog`, in the table's order; 0: none.
    static int RewardKindOf(const std::string& dialog);
    // Process-wide state back to launch (tests; each case starts without a router, on TUKA).
    static void ResetProcessState();
    bool adTag() const { return AdTag; }

    static void reflect(engine::TypeBuilder<AdEmpty>& t);

  private:
    void ShowLoopDialog();
    engine::SceneObject* FindDialog(engine::Ref<engine::SceneObject>& cache, const char* path,
                                    const char* noOp, const char* yesOp);
    engine::Routine ShowForTwoSeconds(engine::Ref<engine::SceneObject> panel);
};
