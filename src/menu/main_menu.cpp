#include "menu/main_menu.h"

#include <array>
#include <span>
#include <string>

#include "ads/ad_empty.h"
#include "menu/settings_panel.h"
#include "platform/audio/audio.h"
#include "platform/core/log.h"
#include "platform/core/player_notices.h"
#include "platform/core/runtime.h"
#include "platform/input/input.h"
#include "platform/ui/localization.h"
#include "state/game_manager.h"
#include "state/preferences.h"
#include "state/settings.h"

using engine::Ref;
using engine::SceneObject;

namespace {

using Getter = std::int32_t (Preferences::*)() const;
using Setter = void (Preferences::*)(std::int32_t);

struct Owned {
    Getter owned;
    Setter buy;
};

// Index: the entry's number; entry 0 is owned from the start.
const std::array<Owned, MainMenu::kTables> kTableEntries{{
    {nullptr, nullptr},
    {&Preferences::BuyTable2, &Preferences::BuyTable2},
    {&Preferences::BuyTable3, &Preferences::BuyTable3},
    {&Preferences::BuyTable4, &Preferences::BuyTable4},
    {&Preferences::BuyTable5, &Preferences::BuyTable5},
    {&Preferences::BuyTable6, &Preferences::BuyTable6},
}};

const std::array<Owned, MainMenu::kRackets> kRacketEntries{{
    {nullptr, nullptr},
    {&Preferences::BuyRacket2, &Preferences::BuyRacket2},
    {&Preferences::BuyRacket3, &Preferences::BuyRacket3},
    {&Preferences::BuyRacket4, &Preferences::BuyRacket4},
    {&Preferences::BuyRacket5, &Preferences::BuyRacket5},
    {&Preferences::BuyRacket6, &Preferences::BuyRacket6},
    {&Preferences::BuyRacket7, &Preferences::BuyRacket7},
    {&Preferences::BuyRacket8, &Preferences::BuyRacket8},
}};

// An unset reference counts as hidden, so a scene without some panel just falls through to the
// next test in the back-key chain.
bool showing(const Ref<SceneObject>& o) { return o && o->activeSelf(); }
void show(const Ref<SceneObject>& o, bool on) {
    if (o) o->setActive(on);
}

// Element `element` of entry `entry` of a store list; null (with an error line) when the scene's
// list lacks it, so a short list is reported rather than read past.
SceneObject* element(const Ref<SceneObject>& list, int entry, int element) {
    // A list that is not set at all is passed over silently; the error below is for one that
    // exists but is too short.
    if (!list) return nullptr;
    // Cast to size_t, a negative entry would become a huge index, so it is treated as missing
    // before the cast.
    engine::Transform* e =
        entry >= 0 ? list->transform().child(static_cast<std::size_t>(entry)) : nullptr;
    engine::Transform* el = e ? e->child(static_cast<std::size_t>(element)) : nullptr;
    if (!el) {
        engine::log::reportError("MainMenu: " + list->name() + " has no element " +
                                 std::to_string(element) + " in entry " + std::to_string(entry));
        return nullptr;
    }
    return &el->object();
}

void setElement(const Ref<SceneObject>& list, int entry, int index, bool on) {
    if (SceneObject* o = element(list, entry, index)) o->setActive(on);
}

// The three looks of an entry; `chosen` leaves the purchase elements as they are.
void ownedLook(const Ref<SceneObject>& list, int entry) {
    // Element 0 is on for the chosen entry, 1 for an entry that is owned but not chosen, and 2 to
    // 4 for one still to be bought.
    setElement(list, entry, 0, false);
    setElement(list, entry, 1, true);
    for (int i = 2; i <= 4; ++i) setElement(list, entry, i, false);
}

void notOwnedLook(const Ref<SceneObject>& list, int entry) {
    setElement(list, entry, 0, false);
    setElement(list, entry, 1, false);
    for (int i = 2; i <= 4; ++i) setElement(list, entry, i, true);
}

}  // namespace

// Its entries in the scene, their saved ownership, their prices and the saved choice.
struct MainMenu::Shelf {
    const Ref<SceneObject>& list;
    std::span<const Owned> entries;
    const std::vector<int>& prices;
    Getter chosen;
    Setter choose;
};

void MainMenu::buy(const Shelf& shelf, int val) {
    if (val < 1 || val >= static_cast<int>(shelf.entries.size())) return;  // not for sale
    const auto n = static_cast<std::size_t>(val);
    if (n >= shelf.prices.size() || shelf.prices[n] <= 0) {
        engine::log::reportError("MainMenu: the scene gives entry " + std::to_string(val) + " of " +
                                 (shelf.list ? shelf.list->name() : "a store list") +
                                 " no price; it is not for sale");
        return;
    }
    const int price = shelf.prices[n];
    Preferences& prefs = Preferences::Instance();
    if (prefs.Coins() < price) {
        NotEnoughCoins();
        return;
    }
    {
        // The price and the ownership in one save: a kill in between loses neither.
        Preferences::Batch batch;
        SubCoins(price);
        (prefs.*(shelf.entries[n].buy))(1);
    }
    ownedLook(shelf.list, val);
}

// Moves the choice from one entry to another. With 0 chosen and val 2, entry 2 gets element 0 on
// and 1 off, entry 0 gets the reverse, and 2 is saved. The purchase elements are left alone
// because an owned entry already has them off.
void MainMenu::choose(const Shelf& shelf, int val) {
    Preferences& prefs = Preferences::Instance();
    // Read before the setter at the end overwrites it; afterwards the entry that has to lose its
    // mark could no longer be told.
    const int previous = (prefs.*(shelf.chosen))();
    setElement(shelf.list, val, 0, true);
    setElement(shelf.list, val, 1, false);
    setElement(shelf.list, previous, 0, false);
    setElement(shelf.list, previous, 1, true);
    (prefs.*(shelf.choose))(val);
}

void MainMenu::bringUpToDate(const Shelf& shelf) {
    Preferences& prefs = Preferences::Instance();
    for (std::size_t n = 1; n < shelf.entries.size(); ++n) {
        if ((prefs.*(shelf.entries[n].owned))() == 1)
            ownedLook(shelf.list, static_cast<int>(n));
        else
            notOwnedLook(shelf.list, static_cast<int>(n));
    }
    const int chosen = (prefs.*(shelf.chosen))();
    setElement(shelf.list, chosen, 0, true);
    for (int i = 1; i <= 4; ++i) setElement(shelf.list, chosen, i, false);
}

MainMenu::Shelf MainMenu::tables() const {
    return {SelectTableObj, kTableEntries, TablePrices, &Preferences::SelectTable,
            &Preferences::SelectTable};
}

MainMenu::Shelf MainMenu::rackets() const {
    return {SelectRacketObj, kRacketEntries, RacketPrices, &Preferences::SelectRacket,
            &Preferences::SelectRacket};
}

void MainMenu::onStart() {
    runtime().setTargetFrameRate(60);
    // Time scale and audio pause belong to the runtime, not to a scene, so a match left while
    // stopped could otherwise pass them on to the menu.
    runtime().setTimeScale(1.0f);
    if (auto* audio = runtime().findService<engine::AudioSystem>()) audio->setPaused(false);
    CheckTableBuy();
    CheckRacketBuy();
    showCoins();
    showPro();
}

// Takes at most one step a frame, testing the deepest panels first. Held from the opponent panel,
// the key shows the team panel in the first frame, difficulty in the second, the menu in the third
// and the exit dialog in the fourth. There it stops, since closing a dialog needs a new press.
void MainMenu::onUpdate() {
    auto* input = runtime().findService<engine::Input>();
    if (!input) return;
    if (!input->getKey(engine::kBackKey)) {
        // Letting go of the key is what ends a press, so the latch is cleared here and nowhere
        // else.
        dialogClosedThisPress_ = false;
        return;
    }
    // A match is already on its way in StartGame; going back now would change panels under the
    // loading screen.
    if (showing(LoadingObj)) return;
    // An open dialog closes first, as its "no" would, once per press: the press that closes it
    // must not reopen the exit dialog from the menu row below a frame later.
    if (input->getKeyDown(engine::kBackKey) && closeTopDialog()) {
        dialogClosedThisPress_ = true;
        return;
    }
    if (dialogClosedThisPress_) return;
    // Held, not pressed: a long press walks back one panel per frame.
    if (showing(EnoughCoinsObj)) {
        show(EnoughCoinsObj, false);
    } else if (showing(SelectRacketObj)) {
        show(SelectRacketObj, false);
        show(StoreObj, true);
    } else if (showing(SelectTableObj)) {
        show(SelectTableObj, false);
        show(StoreObj, true);
    } else if (showing(StoreObj)) {
        StoreBack();
    } else if (showing(SelectOppObj)) {
        OppBack();
    } else if (showing(SlectTeamObj)) {
        TeamBack();
    } else if (showing(DifficultyObj)) {
        DiffBack();
    } else if (showing(MenuObj)) {
        show(ExitDialog, true);
    }
}

bool MainMenu::closeTopDialog() {
    // Topmost first: the exit dialog is drawn over the router's dialogs, which are over rate us.
    if (showing(ExitDialog)) {
        show(ExitDialog, false);
        // NoExit has an empty body, so it is the line above that closes the dialog; the call keeps
        // this path the same as the "no" button.
        NoExit();
        return true;
    }
    if (SettingsPanel::closeOpen(runtime())) return true;
    if (AdEmpty* router = AdEmpty::Instance.get()) {
        if (engine::SceneObject* d = router->RewardDialog(); d && d->activeSelf()) {
            // The router's own "no" handler is called instead of hiding its dialog from here, so
            // its handling of a refusal is not bypassed.
            router->Btn_No();
            return true;
        }
        if (engine::SceneObject* d = router->LoopDialog(); d && d->activeSelf()) {
            router->Btn_NoLoop();
            return true;
        }
    }
    if (showing(RateUs)) {
        // Saves the "later" answer first, so closing by the back key is recorded like the button.
        RateLater();
        show(RateUs, false);
        return true;
    }
    return false;
}

void MainMenu::PlayBtn() {
    show(MenuObj, false);
    show(DifficultyObj, true);
}

void MainMenu::SelectDifficulty(int val) {
    GameManager::Instance().Dificullity = val;
    show(SlectTeamObj, true);
    show(DifficultyObj, false);
}

void MainMenu::ChooseMode(int mode) {
    GameManager& gm = GameManager::Instance();
    gm.pro = mode == 1;
    Settings::Instance().pro(gm.pro);
    showPro();
}

void MainMenu::showPro() {
    const bool on = GameManager::Instance().pro;
    show(ClassicChosen, !on);
    show(ProChosen, on);
}

void MainMenu::SelectMyFlag(int val) {
    GameManager::Instance().MyFlag = val;
    show(SlectTeamObj, false);
    show(SelectOppObj, true);
}

void MainMenu::SelectOpponent(int val) {
    GameManager::Instance().OpponentFlag = val;
    startRoutine(StartGame());
}

void MainMenu::DiffBack() {
    show(MenuObj, true);
    show(DifficultyObj, false);
}

void MainMenu::TeamBack() {
    show(DifficultyObj, true);
    show(SlectTeamObj, false);
}

void MainMenu::OppBack() {
    show(SlectTeamObj, true);
    show(SelectOppObj, false);
}

void MainMenu::StoreBack() {
    show(MenuObj, true);
    show(StoreObj, false);
}

engine::Routine MainMenu::StartGame() {
    show(LoadingObj, true);
    engine::log::info("选择队伍后进入游戏");
    engine::log::info("因广告弹出频繁被设置为ZU平台才可弹出");
    if (AdEmpty::Instance) AdEmpty::Instance->ADShowNative(false);
    engine::wait_seconds wait(3.0f);
    co_await wait;
    // In the background, so that a match that cannot load gives the menu back rather than
    // leaving the loading screen up for good.
    auto load = runtime().loadSceneAsync("GamePlay");
    engine::wait_until loaded([load] { return load->isDone(); });
    co_await loaded;
    if (!load->failed()) co_return;
    // The scene error is on the terminal; the player is told and is back on the menu.
    show(LoadingObj, false);
    show(SelectOppObj, false);
    show(MenuObj, true);
    if (auto* notices = runtime().findService<engine::PlayerNotices>())
        notices->post(engine::trKey("无法载入“{0}”，已返回。请重新安装游戏。"),
                      {load->sceneName()});
}

void MainMenu::Exit() { runtime().quit(0); }

void MainMenu::RateLater() { Preferences::Instance().isRate(0); }  // the setter saves

void MainMenu::WatchVideo() {
    engine::log::info("获取金币");
    if (!AdEmpty::Instance) return;
    // The menu may be gone when the host reports the reward: the coins are still saved.
    // The dialog's text is the game's own; the shown-numbers test keeps its figure the reward's.
    AdEmpty::Instance->ShowRewardPanel("是否观看广告获取1000金币",
                                       [self = refAs<MainMenu>(), reward = VideoReward] {
                                           if (self) {
                                               self->AddCoins(reward);
                                           } else {
                                               Preferences::Instance().AddCoins(reward);
                                           }
                                       });
}

void MainMenu::showCoins() {
    if (Coins) Coins->text = std::to_string(Preferences::Instance().Coins());
}

void MainMenu::AddCoins(int cash) {
    Preferences::Instance().AddCoins(cash);
    showCoins();
}

void MainMenu::SubCoins(int price) {
    // Widened to 64 bits before the minus, so negating cannot overflow an int. The balance is not
    // checked here: buy compares it with the price first.
    Preferences::Instance().AddCoins(-std::int64_t{price});
    showCoins();
}

void MainMenu::NotEnoughCoins() {
    show(EnoughCoinsObj, true);
    engine::log::info("Enough coinss");
}

// In all of these, val is the entry's index counted from 0, the same number for the price array
// and the scene list.
void MainMenu::BuyTable(int val) { buy(tables(), val); }
void MainMenu::BuyRacket(int val) { buy(rackets(), val); }
void MainMenu::SelectedTable(int val) { choose(tables(), val); }
void MainMenu::SelectedRacket(int val) { choose(rackets(), val); }
void MainMenu::CheckTableBuy() { bringUpToDate(tables()); }
void MainMenu::CheckRacketBuy() { bringUpToDate(rackets()); }

// These four change only how an entry looks; coins, ownership and the saved choice stay as they
// are.
void MainMenu::BuyTableNo(int val) { ownedLook(SelectTableObj, val); }
void MainMenu::NotBuyTable(int val) { notOwnedLook(SelectTableObj, val); }
void MainMenu::BuyRacketNo(int val) { ownedLook(SelectRacketObj, val); }
void MainMenu::NotBuyRacket(int val) { notOwnedLook(SelectRacketObj, val); }

void MainMenu::reflect(engine::TypeBuilder<MainMenu>& t) {
    t.field("RateUs", &MainMenu::RateUs);
    t.field("ExitDialog", &MainMenu::ExitDialog);
    t.field("MenuObj", &MainMenu::MenuObj);
    t.field("DifficultyObj", &MainMenu::DifficultyObj);
    t.field("SlectTeamObj", &MainMenu::SlectTeamObj);
    t.field("SelectOppObj", &MainMenu::SelectOppObj);
    t.field("LoadingObj", &MainMenu::LoadingObj);
    t.field("StoreObj", &MainMenu::StoreObj);
    t.field("SelectTableObj", &MainMenu::SelectTableObj);
    t.field("SelectRacketObj", &MainMenu::SelectRacketObj);
    t.field("EnoughCoinsObj", &MainMenu::EnoughCoinsObj);
    t.field("Coins", &MainMenu::Coins);
    t.field("ClassicChosen", &MainMenu::ClassicChosen);
    t.field("ProChosen", &MainMenu::ProChosen);
    t.field("TablePrices", &MainMenu::TablePrices);
    t.field("RacketPrices", &MainMenu::RacketPrices);
    t.field("VideoReward", &MainMenu::VideoReward, engine::FieldLimit::between(0, 1000000));
    t.op("PlayBtn", &MainMenu::PlayBtn);
    t.op("SelectDifficulty", &MainMenu::SelectDifficulty);
    t.op("ChooseMode", &MainMenu::ChooseMode);
    t.op("SelectMyFlag", &MainMenu::SelectMyFlag);
    t.op("SelectOpponent", &MainMenu::SelectOpponent);
    t.op("Exit", &MainMenu::Exit);
    t.op("RateLater", &MainMenu::RateLater);
    t.op("WatchVideo", &MainMenu::WatchVideo);
    t.op("Store", &MainMenu::Store);
    t.op("NoExit", &MainMenu::NoExit);
    t.op("MoreFunBtn", &MainMenu::MoreFunBtn);
    t.op("RateUsBtn", &MainMenu::RateUsBtn);
    t.op("ShowNativeAd", &MainMenu::ShowNativeAd);
    t.op("SelectedTable", &MainMenu::SelectedTable);
    t.op("BuyTable", &MainMenu::BuyTable);
    t.op("SelectedRacket", &MainMenu::SelectedRacket);
    t.op("BuyRacket", &MainMenu::BuyRacket);
    t.op("AddCoins", &MainMenu::AddCoins);
}
