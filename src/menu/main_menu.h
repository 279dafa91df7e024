// The main menu: the match set-up (difficulty, own flag, opponent) into the match scene, the back
// key over every panel, the rewarded video for coins, the exit dialog, and the table and racket
// store over the saved preferences.
#pragma once

#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/ui/text.h"

class MainMenu : public engine::Component {
  public:
    engine::Ref<engine::SceneObject> RateUs;
    engine::Ref<engine::SceneObject> ExitDialog;
    engine::Ref<engine::SceneObject> MenuObj;
    engine::Ref<engine::SceneObject> DifficultyObj;
    engine::Ref<engine::SceneObject> SlectTeamObj;
    engine::Ref<engine::SceneObject> SelectOppObj;
    engine::Ref<engine::SceneObject> LoadingObj;
    engine::Ref<engine::SceneObject> StoreObj;
    engine::Ref<engine::SceneObject> SelectTableObj;
    engine::Ref<engine::SceneObject> SelectRacketObj;
    engine::Ref<engine::SceneObject> EnoughCoinsObj;
    engine::Ref<engine::Text> Coins;
    // The difficulty panel's two ways of play: the ring shown on the chosen one.
    engine::Ref<engine::SceneObject> ClassicChosen;
    engine::Ref<engine::SceneObject> ProChosen;
    // The store's prices by entry (entry 0 is owned from the start) and the coins a rewarded video
    // pays: the scene's, which its labels show, so that what is shown is what is charged.
    std::vector<int> TablePrices;
    std::vector<int> RacketPrices;
    int VideoReward = 0;

    void onStart() override;
    void onUpdate() override;

    // ---- set-up steps and panels
    void PlayBtn();
    void SelectDifficulty(int val);
    // Chooses the way of play for the matches to come (0 classic, 1 pro) and saves the choice.
    void ChooseMode(int mode);
    void SelectMyFlag(int val);
    void SelectOpponent(int val);
    void Exit();
    void RateLater();
    void WatchVideo();
    void Store() {}
    void NoExit() {}
    void MoreFunBtn() {}
    void RateUsBtn() {}
    void ShowNativeAd(int) {}

    // ---- store
    void SelectedTable(int val);
    void BuyTable(int val);
    void SelectedRacket(int val);
    void BuyRacket(int val);
    void CheckTableBuy();
    void CheckRacketBuy();
    void AddCoins(int cash);
    void SubCoins(int price);
    void NotEnoughCoins();
    void BuyTableNo(int val);
    void NotBuyTable(int val);
    void BuyRacketNo(int val);
    void NotBuyRacket(int val);

    static void reflect(engine::TypeBuilder<MainMenu>& t);

    // Counts of the store's lists (the saved entries that exist).
    static constexpr int kTables = 6;
    static constexpr int kRackets = 8;

  private:
    // One of the store's two lists; the table and racket operations are the same over each.
    struct Shelf;
    Shelf tables() const;
    Shelf rackets() const;
    void buy(const Shelf& shelf, int val);
    static void choose(const Shelf& shelf, int val);
    static void bringUpToDate(const Shelf& shelf);

    void DiffBack();
    void TeamBack();
    void OppBack();
    void StoreBack();
    engine::Routine StartGame();
    void showCoins();
    void showPro();
    // Closes the topmost open dialog as its "no" control would; false when none is open.
    bool closeTopDialog();

    engine::Ref<engine::SceneObject> ads;
    bool dialogClosedThisPress_ = false;
};
