#include "ads/ad_empty.h"

#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_rect.h"

engine::Ref<AdEmpty> AdEmpty::Instance;
// This value stands when the host gives no channel name or one that is not recognised, such as
// "zu" in lower case.
platformName AdEmpty::platform = platformName::TUKA;

// The statics outlive any one Runtime. Without this reset a channel read earlier would carry over,
// because onCreate() leaves it alone when no known name is found.
void AdEmpty::ResetProcessState() {
    Instance = nullptr;
    platform = platformName::TUKA;
}

void AdEmpty::onCreate() {
    engine::log::info("awake()...");
    // A second router leaves before it touches the instance or the channel. If the earlier
    // router's object is gone, the reference tests false and the new one takes its place.
    if (Instance && Instance.get() != this) {
        engine::log::info("销毁自身");
        object().destroy();
        return;
    }
    engine::log::info("赋值自身instance");
    Instance = refAs<AdEmpty>();
    // Without this a scene load would take the router with it, along with any pending reward.
    object().keepAcrossLoads();
    // Exact, case-sensitive, in this order; anything else keeps the channel.
    if (auto name = AdvertisingSystem::ReadActivityText("platformName")) {
        if (*name == "ZU")
            platform = platformName::ZU;
        else if (*name == "TUKA")
            platform = platformName::TUKA;
        else if (*name == "DREX")
            platform = platformName::DREX;
    }
}

void AdEmpty::onStart() {
    // Every log line of the game is diagnostic; the shipped game writes none after this.
    engine::log::setEnabled(false);
    Init();
}

void AdEmpty::Init() { AdTag = true; }
void AdEmpty::SetAdTagToTrue() { AdTag = true; }

// On ZU every request goes through. On the other channels only a caller that passes true gets the
// advertisement, and false merely writes a log line.
void AdEmpty::ADShowNative(bool apply) {
    if (platform == platformName::ZU || apply)
        AdvertisingSystem::ADShowNative();
    else
        engine::log::info("非ZU平台，原生已禁用");
}

void AdEmpty::ADShowChaPing() {
    if (platform == platformName::DREX) {
        // Goes straight to AdvertisingSystem, because this class's own ADShowNative(false) would
        // drop the request on DREX.
        AdvertisingSystem::ADShowNative();
        engine::log::info("DREX平台插屏自动转化为原生");
    } else {
        AdvertisingSystem::ADShowChaPing();
    }
}

// The award goes to the host unchanged. ReceiveRewardFromAndroid pays only for the exact word
// "Reward", which is what all the dialog paths send.
void AdEmpty::ADShowReward(const std::string& award) {
    AdTag = true;
    AdvertisingSystem::ADShowReward(award);
}

// ---- dialogs

engine::SceneObject* AdEmpty::FindDialog(engine::Ref<engine::SceneObject>& cache, const char* path,
                                         const char* noOp, const char* yesOp) {
    if (cache) return cache.get();
    engine::Transform* t = transform().find(path);
    cache = t ? t->object().ref() : nullptr;
    if (!cache) return nullptr;
    // The dialog's buttons call back into this router directly, as an editor-set listener would.
    auto listen = [&](const char* child, const char* op) {
        engine::Transform* c = cache->transform().find(child);
        auto* button = c ? c->object().getComponent<engine::Button>() : nullptr;
        if (!button) {
            engine::log::reportError(std::string("AdEmpty: ") + path + "/" + child +
                                     " has no Button");
            return;
        }
        engine::UiBinding b;
        b.target = object().ref();
        b.component = type();
        b.operation = op;
        button->onClick.push_back(std::move(b));
    };
    listen("Button_No", noOp);
    listen("Button_Yes", yesOp);
    return cache.get();
}

engine::SceneObject* AdEmpty::LoopDialog() {
    return FindDialog(loopDialog, "CustomCanvas/Panel/LoopDialog", "Btn_NoLoop", "Btn_YesLoop");
}

engine::SceneObject* AdEmpty::RewardDialog() {
    return FindDialog(rewardDialog, "CustomCanvas/Panel/RewardDialog", "Btn_No", "Btn_Yes");
}

engine::Text* AdEmpty::DialogText() {
    engine::SceneObject* d = RewardDialog();
    engine::Transform* t = d ? d->transform().find("Text_Dialog") : nullptr;
    return t ? t->object().getComponent<engine::Text>() : nullptr;
}

// The router's own child wins; only without it is an object tagged "CustomCanvas" taken from
// elsewhere. The dialogs do not use this fallback, as their paths start at the router.
engine::SceneObject* AdEmpty::m_Canvas() {
    if (canvas) return canvas.get();
    engine::Transform* t = transform().find("CustomCanvas");
    canvas = t ? t->object().ref() : nullptr;
    if (!canvas) {
        engine::SceneObject* tagged = runtime().findWithTag("CustomCanvas");
        canvas = tagged ? tagged->ref() : nullptr;
    }
    return canvas.get();
}

namespace {
// Accepts null, so a missing dialog makes showing or hiding do nothing while the caller's request
// still goes out.
void setShown(engine::SceneObject* o, bool on) {
    if (o) o->setActive(on);
}
}  // namespace

void AdEmpty::ShowOffer(const std::string& dialog) {
    if (engine::Text* text = DialogText()) text->text = dialog;
    setShown(RewardDialog(), true);
}

void AdEmpty::ShowRewardPanel(const std::string& dialog, std::function<void()> action) {
    if (dialog.empty()) {
        // Stored before the request, so that a report arriving during the call already finds its
        // action. A new offer replaces one still pending.
        onReward = std::move(action);
        ADShowReward("Reward");
        return;
    }
    ShowOffer(dialog);
    onReward = std::move(action);
}

int AdEmpty::RewardKindOf(const std::string& dialog) {
    static const char* const phrases[] = {
        "观看广告增加金币", "观看广告增加生命值", "观看广告增加钻石", "观看广告解锁皮肤",
        "观看广告免费复活", "观看广告解锁格子",   "观看广告解锁角色", "观看广告解锁地图",
    };
    // The first phrase contained anywhere in the text decides, and its index plus one is the kind:
    // "观看广告增加钻石" is at index 2 and gives 3. The bound 8 must stay equal to the number of phrases.
    for (int i = 0; i < 8; ++i)
        if (dialog.find(phrases[i]) != std::string::npos) return i + 1;
    return 0;
}

void AdEmpty::ShowRewardPanel(const std::string& dialog) {
    // No kind carries a grant in this game: the action only names what would have been granted.
    const int kind = RewardKindOf(dialog);
    // The kind is captured by value because the action runs later, after this call has returned.
    onReward = [kind] {
        engine::log::info("reward kind " + std::to_string(kind) + " (nothing to grant)");
    };
    ShowOffer(dialog);
    ADShowReward("Reward");
}

void AdEmpty::Btn_Yes() {
    // Scaled time stands still until the host's report sets the scale back to 1. The pending
    // action is left alone, since ShowRewardPanel has already stored it.
    runtime().setTimeScale(0.0f);
    setShown(RewardDialog(), false);
    ADShowReward("Reward");
}

void AdEmpty::Btn_No() {
    setShown(RewardDialog(), false);
    // Goes through this class's method, so refusing on DREX brings up a native advertisement
    // instead.
    ADShowChaPing();
}

void AdEmpty::Btn_YesLoop() {
    runtime().setTimeScale(0.0f);
    setShown(LoopDialog(), false);
    // An action that does nothing replaces whatever was pending, so that a loop video cannot pay
    // out an earlier offer.
    onReward = [] {};
    ADShowReward("Reward");
}

void AdEmpty::Btn_NoLoop() {
    setShown(LoopDialog(), false);
    ADShowChaPing();
}

void AdEmpty::ReceiveRewardFromAndroid(const std::string& rewardIndex) {
    if (rewardIndex != "Reward") {
        // A video closed early (or that failed) pays nothing: say so, or the player is left
        // wondering where the coins went.
        if (engine::SceneObject* note = NoRewardNote()) {
            // A note already on screen has its timer stopped first. With reports at 0 s and 1.5 s
            // the old timer would hide the note at 2 s; restarted, it stays until 3.5 s.
            if (runtime().routineState(noteRoutine) == engine::RoutineState::Running)
                stopRoutine(noteRoutine);
            noteRoutine = startRoutine(ShowNoRewardNote(note->ref()));
        }
    } else if (onReward) {
        // Taken out before it runs, so an action that offers again keeps its new offer.
        auto grant = std::move(onReward);
        // A moved-from std::function has an unspecified state, so it is cleared explicitly; a
        // second "Reward" report then finds nothing to pay.
        onReward = nullptr;
        grant();
    }
    // Every report, paid or not, ends the pause that a yes button began. As it comes after
    // grant(), it also overrides a time scale set by the action.
    runtime().setTimeScale(1.0f);
}

engine::SceneObject* AdEmpty::NoRewardNote() {
    if (noRewardNote) return noRewardNote.get();
    engine::SceneObject* canvasObject = m_Canvas();
    if (!canvasObject) return nullptr;
    // A dark strip low in the middle of the screen, above the banner's band; it takes no clicks.
    engine::SceneObject& note = runtime().createObject("NoRewardNote", canvasObject);
    auto& rect = note.addComponent<engine::UiRect>();
    rect.anchoredPosition = {0.0f, -200.0f};
    rect.size = {560.0f, 84.0f};
    auto& back = note.addComponent<engine::Image>();
    back.color = {0.05f, 0.07f, 0.13f, 0.96f};
    back.cornerRadius = 20.0f;
    back.raycastTarget = false;
    engine::SceneObject& label = runtime().createObject("Text", &note);
    auto& labelRect = label.addComponent<engine::UiRect>();
    // Anchors on opposite corners with no extra size stretch the label over the whole strip, so it
    // follows the strip's size.
    labelRect.anchorMin = {0.0f, 0.0f};
    labelRect.anchorMax = {1.0f, 1.0f};
    labelRect.size = {0.0f, 0.0f};
    auto& text = label.addComponent<engine::Text>();
    text.text = kNoRewardNote;
    text.fontSize = 32.0f;
    note.setActive(false);
    noRewardNote = note.ref();
    return &note;
}

// The reference is taken by value so that the coroutine keeps its own copy across the wait. It is
// tested again afterwards because the note may have been destroyed meanwhile.
engine::Routine AdEmpty::ShowNoRewardNote(engine::Ref<engine::SceneObject> note) {
    if (note) note->setActive(true);
    // Real time: whatever paused the game, the note goes.
    engine::wait_seconds_unscaled wait(kNoRewardNoteSeconds);
    co_await wait;
    if (note) note->setActive(false);
}

void AdEmpty::ShowLoopDialog() {
    // Nothing is shown in the scene at position 0. Elsewhere the native request passes true and so
    // goes out on every channel.
    if (runtime().scenePosition() == 0) return;
    ADShowNative(true);
    setShown(LoopDialog(), true);
}

void AdEmpty::Input(engine::SceneObject* LoadingPanle) {
    if (!LoadingPanle) return;
    // The raw pointer becomes a reference here, before the wait, so that a panel destroyed within
    // the two seconds is noticed instead of used.
    startRoutine(ShowForTwoSeconds(LoadingPanle->ref()));
}

engine::Routine AdEmpty::ShowForTwoSeconds(engine::Ref<engine::SceneObject> panel) {
    if (panel) panel->setActive(true);
    // Counts scaled time, unlike the reward note: while a yes button has time stopped, the panel
    // stays up.
    engine::wait_seconds wait(2.0f);  // named: see routine.h
    co_await wait;
    if (panel) panel->setActive(false);
}

void AdEmpty::reflect(engine::TypeBuilder<AdEmpty>& t) {
    t.field("Loading1", &AdEmpty::Loading1);
    t.field("Loading2", &AdEmpty::Loading2);
    t.op("ADShowNative", &AdEmpty::ADShowNative);
    t.op("ADShowChaPing", &AdEmpty::ADShowChaPing);
    t.op("ADShowReward", &AdEmpty::ADShowReward);
    t.op("ADShowKaiPing", &AdEmpty::ADShowKaiPing);
    t.op("ADShowBanner", &AdEmpty::ADShowBanner);
    t.op("ADShowNative_IntervalTime", &AdEmpty::ADShowNative_IntervalTime);
    t.op("ADShowNative_IntervalNumber", &AdEmpty::ADShowNative_IntervalNumber);
    t.op("ADShowQuit", &AdEmpty::ADShowQuit);
    t.op("ADShowMoreExciting", &AdEmpty::ADShowMoreExciting);
    t.op("ADShowMobileType", &AdEmpty::ADShowMobileType);
    t.op("YinSiZhengCe", &AdEmpty::YinSiZhengCe);
    t.op("Btn_DisableShowBanner", &AdEmpty::Btn_DisableShowBanner);
    t.op("Btn_EnableShowBanner", &AdEmpty::Btn_EnableShowBanner);
    t.op("Btn_CloseNativeAd", &AdEmpty::Btn_CloseNativeAd);
    t.op("SetAdTagToTrue", &AdEmpty::SetAdTagToTrue);
    t.op("Init", &AdEmpty::Init);
    // FindDialog binds the dialog buttons to these four by their text, so renaming one here means
    // renaming it in LoopDialog() or RewardDialog() too; the compiler does not check the match.
    t.op("Btn_Yes", &AdEmpty::Btn_Yes);
    t.op("Btn_No", &AdEmpty::Btn_No);
    t.op("Btn_YesLoop", &AdEmpty::Btn_YesLoop);
    t.op("Btn_NoLoop", &AdEmpty::Btn_NoLoop);
    t.op("ReceiveRewardFromAndroid", &AdEmpty::ReceiveRewardFromAndroid);
    t.op("Input", &AdEmpty::Input);
    // The one-text offer; the offer with an action is for code only.
    t.op("ShowRewardPanel",
         static_cast<void (AdEmpty::*)(const std::string&)>(&AdEmpty::ShowRewardPanel));
}
