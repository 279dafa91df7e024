// The main menu: the set-up path into the match, the back key over every panel, and the table and
// racket store with its saved ownership, choices and coins.
#include "menu/main_menu.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "ads/ads_world.h"
#include "ads/register.h"
#include "menu/store_manager.h"
#include "platform/audio/audio.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/input/input_stage.h"
#include "platform/storage/key_value_store.h"
#include "platform/ui/button.h"
#include "state/game_manager.h"
#include "state/preferences.h"
#include "state/settings.h"
#include "support/recorder.h"
#include "support/temp_preferences.h"

using engine::SceneObject;

namespace {

// Checks the main menu on objects made in code: the way through the set-up panels, the back key,
// the store and the rewarded video. The fixture builds the panels and store lists, wires them to
// the menu, and the tests call the menu's button methods or hold the back key over a number of
// frames. They then read back which panels are shown, how store entries look and what was saved.
// The order of this array matters: the helper that lists the visible panels follows it, so
// expected lists must be written in the same order.
const char* const kPanels[] = {"Menu",        "Difficulty", "Team",      "Opponent",
                               "Loading",     "Store",      "TableList", "RacketList",
                               "EnoughCoins", "ExitDialog", "RateUs"};

// The menu's objects made in code: every panel hidden but the main one, and the two store lists
// with one five-element entry per number.
class MainMenuTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The singleton keeps its values between tests, so a choice made by an earlier one would
        // otherwise show up here.
        GameManager& gm = GameManager::Instance();
        gm.CurrentLevel = 1;
        gm.Dificullity = gm.MyFlag = gm.OpponentFlag = 0;
        gm.pro = false;
        // The menu's start resumes the sound through this service, so it has to be there before
        // the first frame.
        rt.setService(std::make_shared<engine::AudioSystem>());
        rt.addStage(&stage);
        build();
    }
    // The stage is a member declared after the runtime and is destroyed before it, so it is taken
    // out while both still exist.
    void TearDown() override { rt.removeStage(&stage); }

    void build() {
        for (const char* name : kPanels) {
            SceneObject& o = rt.createObject(name);
            o.setActive(std::string(name) == "Menu");
        }
        for (auto [list, count] : {std::pair{"TableList", 6}, std::pair{"RacketList", 8}}) {
            SceneObject* parent = rt.findByPath(list);
            for (int n = 0; n < count; ++n) {
                SceneObject& entry = rt.createObject("E" + std::to_string(n), parent);
                for (int e = 0; e < 5; ++e)
                    rt.createObject("el" + std::to_string(e), &entry).setActive(e == 1);
            }
        }
        menu = &rt.createObject("MainMenu").addComponent<MainMenu>();
        auto ref = [&](const char* path) { return rt.findByPath(path)->ref(); };
        menu->MenuObj = ref("Menu");
        menu->DifficultyObj = ref("Difficulty");
        menu->SlectTeamObj = ref("Team");
        menu->SelectOppObj = ref("Opponent");
        menu->LoadingObj = ref("Loading");
        menu->StoreObj = ref("Store");
        menu->SelectTableObj = ref("TableList");
        menu->SelectRacketObj = ref("RacketList");
        menu->EnoughCoinsObj = ref("EnoughCoins");
        menu->ExitDialog = ref("ExitDialog");
        menu->RateUs = ref("RateUs");
        coins = &rt.createObject("Coins").addComponent<engine::Text>();
        menu->Coins = coins->refAs<engine::Text>();
        menu->ClassicChosen = rt.createObject("ClassicChosen").ref();
        menu->ProChosen = rt.createObject("ProChosen").ref();
        // The shipped scene's prices, so that the cases below charge what a player is charged.
        const engine::Json fields =
            ads_test::sceneObject("main_menu.json", "MainMenu").at("components").at(0).at("fields");
        menu->TablePrices = fields.at("TablePrices").get<std::vector<int>>();
        menu->RacketPrices = fields.at("RacketPrices").get<std::vector<int>>();
        menu->VideoReward = fields.at("VideoReward").get<int>();
    }

    // Reads the object's own flag, not its parents', so an entry's look can be checked while its
    // list is hidden.
    bool shown(const std::string& path) { return rt.findByPath(path)->activeSelf(); }
    // The looks of an entry as five characters, "1" for a shown element: "10000" chosen, "01000"
    // owned, "00111" not owned.
    std::string look(const std::string& list, int n) {
        std::string s;
        for (int e = 0; e < 5; ++e)
            s += shown(list + "/E" + std::to_string(n) + "/el" + std::to_string(e)) ? '1' : '0';
        return s;
    }
    // Comparing the full list also catches a panel that should have been closed, which asking for
    // one panel would miss.
    std::vector<std::string> showing() {
        std::vector<std::string> out;
        for (const char* name : kPanels)
            if (shown(name)) out.emplace_back(name);
        return out;
    }
    // The key stays down for the given number of frames, and the menu takes a step on each. The
    // extra frame after the release lets the menu see the key up, so a later call starts as a new
    // press.
    void back(int frames) {
        input.pressKey(engine::Key::Escape);
        for (int i = 0; i < frames; ++i) rt.frame(0.1f);
        input.releaseKey(engine::Key::Escape);
        rt.frame(0.1f);
    }

    // Declared before the runtime, so it is destroyed after it, and the menu works on temporary
    // preferences for its whole life.
    testing_support::TempPreferences saved;
    engine::Runtime rt;
    // Members are initialised in the order they are declared: the runtime must come before this
    // service, and the stage that takes it must come after.
    engine::Input& input = rt.setService(std::make_shared<engine::Input>());
    engine::InputStage stage{input};
    MainMenu* menu = nullptr;
    engine::Text* coins = nullptr;
};

using Panels = std::vector<std::string>;

TEST_F(MainMenuTest, StartSetsTimeAudioAndShowsSavedCoinsAndLooks) {
    Preferences::Instance().Coins(1234);
    // The names in the preferences count from 1 and the lists from 0, so this purchase belongs to
    // entry 2.
    Preferences::Instance().BuyRacket3(1);
    // Time and sound are left stopped on purpose; the first frame runs the menu's start, which has
    // to undo both.
    rt.setTimeScale(0.0f);
    rt.findService<engine::AudioSystem>()->setPaused(true);
    rt.frame(0.1f);
    EXPECT_EQ(rt.timeScale(), 1.0f);
    EXPECT_FALSE(rt.findService<engine::AudioSystem>()->paused());
    EXPECT_EQ(coins->text, "1234");
    EXPECT_EQ(look("TableList", 0), "10000");
    EXPECT_EQ(look("TableList", 1), "00111");
    EXPECT_EQ(look("RacketList", 2), "01000");
}

TEST_F(MainMenuTest, TheModeChoiceSetsProModeRingsTheChosenOneAndSavesIt) {
    engine::KeyValueStore store(saved.dir(), "settings.json");
    Settings::attach(&store);
    auto savedValue = [&] {
        std::ifstream in(saved.dir() / "settings.json");
        return nlohmann::json::parse(in).value("pro", -1);
    };
    GameManager::Instance().pro = true;  // as --pro leaves it
    rt.frame(0.1f);
    EXPECT_TRUE(shown("ProChosen"));
    EXPECT_FALSE(shown("ClassicChosen"));
    for (int pass = 0; pass < 2; ++pass) {  // a choice made again changes nothing
        menu->ChooseMode(0);
        EXPECT_FALSE(GameManager::Instance().pro);
        EXPECT_FALSE(shown("ProChosen"));
        EXPECT_TRUE(shown("ClassicChosen"));
        EXPECT_EQ(savedValue(), 0);
    }
    menu->ChooseMode(1);
    EXPECT_TRUE(GameManager::Instance().pro);
    EXPECT_TRUE(shown("ProChosen"));
    EXPECT_FALSE(shown("ClassicChosen"));
    EXPECT_EQ(savedValue(), 1);
    Settings::attach(nullptr);
    GameManager::Instance().pro = false;
}

TEST_F(MainMenuTest, SetUpPathStoresTheChoicesAndLoadsTheMatchAfterThreeSeconds) {
    testing_support::LogCapture logs;
    rt.frame(0.1f);
    menu->PlayBtn();
    EXPECT_EQ(showing(), (Panels{"Difficulty"}));
    menu->SelectDifficulty(2);
    EXPECT_EQ(showing(), (Panels{"Team"}));
    menu->SelectMyFlag(4);
    EXPECT_EQ(showing(), (Panels{"Opponent"}));
    // Loading opens on top of the opponent panel, which stays shown beneath it, so this step is
    // checked by single panel and not by the whole list.
    menu->SelectOpponent(7);
    EXPECT_TRUE(shown("Loading"));
    EXPECT_TRUE(logs.contains("选择队伍后进入游戏"));
    EXPECT_TRUE(logs.contains("因广告弹出频繁被设置为ZU平台才可弹出"));
    const GameManager& gm = GameManager::Instance();
    EXPECT_EQ(gm.Dificullity, 2);
    EXPECT_EQ(gm.MyFlag, 4);
    EXPECT_EQ(gm.OpponentFlag, 7);
    EXPECT_EQ(gm.CurrentLevel, 1) << "the menu does not choose the level";

    // The back key is ignored while loading.
    back(2);
    EXPECT_TRUE(shown("Loading"));
    EXPECT_TRUE(shown("Opponent"));
    EXPECT_FALSE(shown("ExitDialog"));
}

TEST_F(MainMenuTest, BackKeyWalksOnePanelPerFrameWhileHeld) {
    rt.frame(0.1f);
    menu->PlayBtn();
    menu->SelectDifficulty(1);
    menu->SelectMyFlag(3);
    // One held frame is one step back, from the opponent to the team panel; the frame after the
    // release adds none.
    back(1);
    EXPECT_EQ(showing(), (Panels{"Team"}));
    menu->SelectMyFlag(3);
    // Held for four frames: opponent, own flag, difficulty, menu, then the dialog.
    back(4);
    // The exit dialog opens over the menu and does not replace it, so both are listed.
    EXPECT_EQ(showing(), (Panels{"Menu", "ExitDialog"}));
}

TEST_F(MainMenuTest, BackKeyClosesTheStoreInItsOrder) {
    // The panels open before the key press, topmost last, and those left after it. Only the top
    // one closes: the coins notice goes first and leaves the racket list and the store as they
    // were.
    struct Case {
        Panels open;
        Panels after;
    } cases[] = {
        {{"Store", "RacketList", "EnoughCoins"}, {"Store", "RacketList"}},
        {{"RacketList"}, {"Store"}},
        {{"TableList"}, {"Store"}},
        {{"Store"}, {"Menu"}},
    };
    rt.frame(0.1f);
    for (const Case& c : cases) {
        // Hides everything first, so that a row does not inherit what the row before it left open.
        for (const char* name : kPanels) rt.findByPath(name)->setActive(false);
        for (const std::string& name : c.open) rt.findByPath(name)->setActive(true);
        back(1);
        EXPECT_EQ(showing(), c.after) << c.open.back();
    }
}

TEST_F(MainMenuTest, BuyingChargesExactlyThePriceAndNeverMoreThanTheBalance) {
    rt.frame(0.1f);
    Preferences& prefs = Preferences::Instance();
    prefs.Coins(2000);
    menu->BuyTable(3);
    EXPECT_EQ(prefs.Coins(), 0);
    EXPECT_EQ(prefs.BuyTable4(), 1);
    EXPECT_EQ(look("TableList", 3), "01000");
    EXPECT_EQ(prefs.SelectTable(), 0) << "buying does not choose";
    EXPECT_EQ(coins->text, "0");

    testing_support::LogCapture logs;
    prefs.Coins(9999);
    menu->BuyRacket(7);
    EXPECT_TRUE(shown("EnoughCoins"));
    EXPECT_TRUE(logs.contains("Enough coinss"));
    EXPECT_EQ(prefs.Coins(), 9999);
    EXPECT_EQ(prefs.BuyRacket8(), 0);
    EXPECT_EQ(look("RacketList", 7), "00111");

    prefs.Coins(100000);
    for (int bad : {0, 6, -1}) menu->BuyTable(bad);
    for (int bad : {0, 8}) menu->BuyRacket(bad);
    EXPECT_EQ(prefs.Coins(), 100000);

    // Every price, charged once each.
    for (int n = 1; n <= 5; ++n) {
        const int before = prefs.Coins();
        menu->BuyTable(n);
        EXPECT_EQ(before - prefs.Coins(), menu->TablePrices[n]) << "table " << n;
    }
    for (int n = 1; n <= 7; ++n) {
        const int before = prefs.Coins();
        menu->BuyRacket(n);
        EXPECT_EQ(before - prefs.Coins(), menu->RacketPrices[n]) << "racket " << n;
    }

    // An entry the scene prices at nothing is not for sale, and says so.
    testing_support::LogCapture missing;
    menu->TablePrices.resize(2);
    prefs.BuyTable3(0);
    const int before = prefs.Coins();
    menu->BuyTable(2);
    EXPECT_EQ(prefs.Coins(), before);
    EXPECT_EQ(prefs.BuyTable3(), 0);
    EXPECT_TRUE(missing.contains("no price"));
}

TEST_F(MainMenuTest, ChoosingMovesTheMarkAndSurvivesARestart) {
    Preferences& prefs = Preferences::Instance();
    prefs.BuyRacket3(1);
    prefs.BuyRacket5(1);
    // The choice is saved before the first frame, so the menu's start has to mark entry 2 from the
    // preferences.
    prefs.SelectRacket(2);
    rt.frame(0.1f);
    EXPECT_EQ(look("RacketList", 2), "10000");
    menu->SelectedRacket(4);
    EXPECT_EQ(look("RacketList", 4), "10000");
    // The old choice falls back to owned, not to unowned: the mark moves and the ownership stays.
    EXPECT_EQ(look("RacketList", 2), "01000");

    // A new process: tables 1 and 4 owned, 4 chosen.
    prefs.BuyTable2(1);
    prefs.BuyTable5(1);
    prefs.SelectTable(4);
    // Opens the preferences anew from what was saved, which stands in for a restart of the game.
    saved.reopen();
    EXPECT_EQ(Preferences::Instance().SelectRacket(), 4);
    // The scene's own looks, then the menu's start-up pass.
    for (int n = 0; n < 6; ++n)
        for (int e = 0; e < 5; ++e)
            rt.findByPath("TableList/E" + std::to_string(n) + "/el" + std::to_string(e))
                ->setActive(e == 1);
    // Called by hand because the menu's start has already run. It must rebuild every look from the
    // saved values: 1 owned, 4 chosen, and the rest of those checked not owned.
    menu->CheckTableBuy();
    EXPECT_EQ(look("TableList", 1), "01000");
    EXPECT_EQ(look("TableList", 4), "10000");
    for (int n : {2, 3, 5}) EXPECT_EQ(look("TableList", n), "00111") << n;
}

TEST_F(MainMenuTest, RateLaterClearsTheFlagAndExitQuits) {
    Preferences::Instance().isRate(1);
    rt.frame(0.1f);
    menu->RateLater();
    EXPECT_EQ(Preferences::Instance().isRate(), 0);
    // Putting off the rating must not close the game; only Exit asks the runtime to quit.
    EXPECT_FALSE(rt.quitRequested());
    menu->Exit();
    EXPECT_TRUE(rt.quitRequested());
}

// The rewarded video through the shipped router and a recording host.
class MenuRewardTest : public ads_test::AdsWorld {};

TEST_F(MenuRewardTest, WatchVideoGrantsAThousandCoinsOnlyWhenTheHostReportsTheReward) {
    testing_support::TempPreferences saved;
    Preferences::Instance().Coins(30);
    loadRouter("TUKA");
    step();
    auto& menu = rt.createObject("MainMenu").addComponent<MainMenu>();
    menu.VideoReward = 1000;
    auto& coins = rt.createObject("Coins").addComponent<engine::Text>();
    menu.Coins = coins.refAs<engine::Text>();
    step();
    engine::log::setEnabled(true);  // the router switched it off at its start
    menu.WatchVideo();
    EXPECT_TRUE(logs.contains("获取金币"));
    const std::string dialog = "AdEmpty/CustomCanvas/Panel/RewardDialog";
    at(dialog + "/Button_Yes").getComponent<engine::Button>()->click();
    report("fail");
    EXPECT_EQ(Preferences::Instance().Coins(), 30);
    report("Reward");
    EXPECT_EQ(Preferences::Instance().Coins(), 1030);
    EXPECT_EQ(coins.text, "1030");

    // A reward reported after the menu has gone is still paid.
    menu.WatchVideo();
    at(dialog + "/Button_Yes").getComponent<engine::Button>()->click();
    menu.object().destroy();
    step();
    report("Reward");
    EXPECT_EQ(Preferences::Instance().Coins(), 2030);

    saved.reopen();
    EXPECT_EQ(Preferences::Instance().Coins(), 2030) << "the rewards are saved";
}

}  // namespace
