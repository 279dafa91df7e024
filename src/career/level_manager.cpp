#include "career/level_manager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ads/ad_empty.h"
#include "career/level_select.h"
#include "career/rally_goal.h"
#include "match/ai_player.h"
#include "match/human_player.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/input/input.h"
#include "platform/ui/button.h"
#include "platform/ui/localization.h"
#include "state/game_manager.h"
#include "state/preferences.h"

using engine::Ref;
using engine::SceneObject;

// Timer is the object that is shown or hidden as a whole; Timer_txt is the text GameTimer writes
// and colours.
void Game_Dialogues::reflect(engine::RecordBuilder<Game_Dialogues>& r) {
    r.field("LevelComplete", &Game_Dialogues::LevelComplete);
    r.field("FinalComplete", &Game_Dialogues::FinalComplete);
    r.field("LevelFailed", &Game_Dialogues::LevelFailed);
    r.field("GameExit", &Game_Dialogues::GameExit);
    r.field("Instruction_Panel", &Game_Dialogues::Instruction_Panel);
    r.field("LoadingScreen", &Game_Dialogues::LoadingScreen);
    r.field("Timer", &Game_Dialogues::Timer);
    r.field("Timer_txt", &Game_Dialogues::Timer_txt);
    r.field("InstructionText", &Game_Dialogues::InstructionText);
}

// Background_SFX and CoundDownSFX are scene objects switched on and off, while the two outcome
// clips are played through FXAudioSource.
void SFX_Objects::reflect(engine::RecordBuilder<SFX_Objects>& r) {
    r.field("Background_SFX", &SFX_Objects::Background_SFX);
    r.field("FXAudioSource", &SFX_Objects::FXAudioSource);
    r.field("LevelCompleteSFX", &SFX_Objects::LevelCompleteSFX);
    r.field("LevelFailedSFX", &SFX_Objects::LevelFailedSFX);
    r.field("CoundDownSFX", &SFX_Objects::CoundDownSFX);
}

// ShowStats skips a text left unset, so a panel may carry just some of the figures.
void Outcome_Stats::reflect(engine::RecordBuilder<Outcome_Stats>& r) {
    r.field("Score", &Outcome_Stats::Score);
    r.field("LongestRally", &Outcome_Stats::LongestRally);
    r.field("Returns", &Outcome_Stats::Returns);
}

// Objective is the number of ObjectiveMet calls needed to win. LevelTime counts down only with
// isTimeBased set, since onStart starts the timer for no other level.
void Level_Data::reflect(engine::RecordBuilder<Level_Data>& r) {
    r.field("LevelObject", &Level_Data::LevelObject);
    r.field("SpawnPoint", &Level_Data::SpawnPoint);
    r.field("Objective", &Level_Data::Objective);
    r.field("isTimeBased", &Level_Data::isTimeBased);
    r.field("LevelTime", &Level_Data::LevelTime);
    r.field("Instruction", &Level_Data::Instruction);
}

// The result points into the list itself, so it holds only until that vector changes. Callers must
// still test for null, the answer to an empty list.
template <class T>
const T* LevelManager::pick(const std::vector<T>& list, int index, const char* what) const {
    if (list.empty()) return nullptr;
    // With 3 entries the indices 0 to 2 pass; -1 and 3 both fall through to the error line and
    // entry 0.
    if (index >= 0 && index < static_cast<int>(list.size()))
        return &list[static_cast<std::size_t>(index)];
    engine::log::reportError(std::string("LevelManager: ") + what + " " + std::to_string(index) +
                             " is outside the list of " + std::to_string(list.size()) +
                             "; entry 0 is used");
    return &list.front();
}

// An unset reference is passed over, so a scene may leave out panels, logos or sounds.
void LevelManager::show(const Ref<SceneObject>& o, bool on) {
    if (o) o->setActive(on);
}

void LevelManager::onStart() {
    GameManager& gm = GameManager::Instance();
    // NextLevel and MainMenu load a scene without touching the time scale, so the match sets its
    // own running speed.
    runtime().setTimeScale(1.0f);
    // GameManager outlives the match; a "Loose" left from the one before would make the first
    // OnLevelCheck decide this level as lost.
    gm.GameStatus.reset();
    Current = gm.CurrentLevel;
    // Levels count from 1 and the list from 0, so level 1 is entry 0. With an empty list the level
    // is null and the match runs untimed.
    const Level_Data* level = pick(Levels, Current - 1, "level");
    isTimerEnabled = level && level->isTimeBased;
    ShowLevelLabel();
    if (auto* p = runtime().findComponent<Human_Player>()) player_ = p->refAs<Human_Player>();
    if (auto* a = runtime().findComponent<AI_Player>()) ai_ = a->refAs<AI_Player>();
    FollowMatch();
    show(Game_Elements.Timer, isTimerEnabled);
    SetFlag();
    gm.isFirstTime = true;
    // The first tick comes without delay, then one each second until cancelInvoke in
    // OnLevelStatus. The method is found by the name registered in reflect.
    if (isTimerEnabled) invokeRepeating("GameTimer", 0.0f, 1.0f);
    SetRacket();
    SetTable();
}

void LevelManager::onUpdate() {
    FollowMatch();
    // Composed texts are made again in a language chosen during the match.
    if (language_ != engine::languageGeneration()) {
        ShowLevelLabel();
        if (statsShown_) ShowStats();
    }
    if (!ads) {
        if (SceneObject* found = runtime().find("ads")) ads = found->ref();
    }
    // Held, not pressed: a long press repeats this every frame, which changes nothing more.
    // Ignored while a loading screen is up: a dialog under it would stop time, and with it the
    // wait that ends the loading, for good.
    auto* input = runtime().findService<engine::Input>();
    const bool loading =
        Game_Elements.LoadingScreen && Game_Elements.LoadingScreen->activeInHierarchy();
    if (input && input->focusLost() && !loading) PlayerLeft();
    // An open settings panel (the scene tags it) closes first; the press does nothing more.
    if (input && input->getKeyDown(engine::kBackKey))
        if (SceneObject* settings = runtime().findWithTag("SettingsPanel")) {
            settings->setActive(false);
            input->consumeKey(engine::kBackKey);
        }
    // A new press while the quit question is up answers it as its 否 does: the match goes on. The
    // press that asks keeps its meaning (held, it only asks again).
    SceneObject* exitDialog = Game_Elements.GameExit.get();
    if (input && input->getKeyDown(engine::kBackKey) && !loading && exitDialog &&
        exitDialog->activeInHierarchy()) {
        input->consumeKey(engine::kBackKey);
        if (engine::Transform* no = exitDialog->transform().find("Card/NoButton"))
            if (auto* button = no->object().getComponent<engine::Button>()) button->click();
        return;
    }
    if (input && input->getKey(engine::kBackKey) && !loading) {
        show(Game_Elements.GameExit, true);
        runtime().setTimeScale(0.0f);
    }
}

// Both flags come from the same list, and their numbers are used as indices directly, without the
// minus one that levels need. The coin text is refreshed here too.
void LevelManager::SetFlag() {
    GameManager& gm = GameManager::Instance();
    if (MyFlag)
        if (const auto* t = pick(FlagImg, gm.MyFlag, "flag")) MyFlag->texture = *t;
    if (OppFlag)
        if (const auto* t = pick(FlagImg, gm.OpponentFlag, "opponent flag")) OppFlag->texture = *t;
    if (Coins) Coins->text = std::to_string(Preferences::Instance().Coins());
}

// Switches on the chosen logo and hides none of the others. Logo and texture are separate lists
// read with the same index, so their entries must be in the same order.
void LevelManager::SetRacket() {
    const int r = Preferences::Instance().SelectRacket();
    if (const auto* logo = pick(RacketLogo, r, "racket")) show(*logo, true);
    if (RacketMaterial)
        if (const auto* t = pick(RacketSelTexture, r, "racket texture"))
            RacketMaterial->mainTexture = *t;
}

// Works as SetRacket does, with the table's own lists and material.
void LevelManager::SetTable() {
    const int t = Preferences::Instance().SelectTable();
    if (const auto* logo = pick(TableLogo, t, "table")) show(*logo, true);
    if (TableMaterial)
        if (const auto* tex = pick(TableSelTexture, t, "table texture"))
            TableMaterial->mainTexture = *tex;
}

// Copies the spawn point's position and rotation once; the player does not follow it afterwards. A
// missing level, spawn point or player leaves everything in place.
void LevelManager::SpawnPlayer() {
    const Level_Data* level = pick(Levels, Current - 1, "level");
    if (!level || !level->SpawnPoint || !PlayerMain) return;
    PlayerMain->transform().setPosition(level->SpawnPoint->transform().position());
    PlayerMain->transform().setRotation(level->SpawnPoint->transform().rotation());
}

// Copies the level's goal and time into the working members that ObjectiveMet and GameTimer count
// down, so the record keeps its starting values. Calling it again during a match restarts both
// counts.
void LevelManager::ActivateLevel() {
    const Level_Data* level = pick(Levels, Current - 1, "level");
    if (!level) return;
    show(level->LevelObject, true);
    Objectives = level->Objective;
    LevelTime = level->LevelTime;
}

// Stops game time and sound together; HideInstruction must follow to start both again.
void LevelManager::ShowInstruction() {
    if (auto* audio = runtime().findService<engine::AudioSystem>()) audio->setPaused(true);
    const Level_Data* level = pick(Levels, Current - 1, "level");
    if (Game_Elements.InstructionText && level)
        Game_Elements.InstructionText->text = level->Instruction;
    show(Game_Elements.Instruction_Panel, true);
    runtime().setTimeScale(0.0f);
}

void LevelManager::HideInstruction() {
    if (auto* audio = runtime().findService<engine::AudioSystem>()) audio->setPaused(false);
    runtime().setTimeScale(1.0f);
    show(Game_Elements.Instruction_Panel, false);
}

// For example, 76 seconds drop to 75 and are shown as "01:15". The count stands still once the
// level is lost or no objective remains, though the ticks go on until cancelInvoke.
void LevelManager::GameTimer() {
    const bool loose = GameManager::Instance().isLoose();
    if (LevelTime >= 0.0f && !loose && Objectives >= 1) LevelTime -= 1.0f;
    const int s = static_cast<int>(std::trunc(LevelTime));
    if (Game_Elements.Timer_txt) {
        char text[32];
        std::snprintf(text, sizeof text, "%02d:%02d", s / 60, s % 60);
        Game_Elements.Timer_txt->text = text;
    }
    // From 15 seconds down to 1 the text is red and the countdown sound is on; repeating this each
    // tick changes nothing more.
    if (LevelTime > 0.0f && LevelTime <= 15.0f) {
        if (Game_Elements.Timer_txt) Game_Elements.Timer_txt->color = {1.0f, 0.0f, 0.0f, 1.0f};
        show(SFX_Elements.CoundDownSFX, true);
    } else if (LevelTime == 0.0f && !GameManager::Instance().isLoose() && Objectives >= 1) {
        // The status has to be set first: with objectives left, OnLevelCheck returns at once
        // unless the game state says "Loose".
        GameManager::Instance().GameStatus = "Loose";
        show(SFX_Elements.CoundDownSFX, false);
        OnLevelCheck();
    }
}

void LevelManager::OnLevelCheck() {
    const bool loose = GameManager::Instance().isLoose();
    // ObjectiveMet calls this after each objective, so with 3 to meet the first two calls end
    // here.
    if (Objectives > 0 && !loose) return;
    show(SFX_Elements.Background_SFX, false);
    // The clip follows the objectives; the panel follows the game state.
    if (SFX_Elements.FXAudioSource)
        SFX_Elements.FXAudioSource->playOneShot(
            Objectives <= 0 ? SFX_Elements.LevelCompleteSFX : SFX_Elements.LevelFailedSFX, 1.0f);
    FollowMatch();  // the last stroke may have come this frame
    // Set after the FollowMatch call, which does nothing once this is true and would miss the last
    // stroke.
    decided_ = true;
    lost_ = loose;
    startRoutine(OnLevelStatus());
}

// Runs shortly after the decision, so the reward, the unlock and the panel come 0.1 seconds after
// the outcome sound is started.
engine::Routine LevelManager::OnLevelStatus() {
    engine::wait_seconds wait(0.1f);  // named: see routine.h
    co_await wait;
    // A tick during the wait can switch the countdown sound on again, as when the last objective
    // is met with 10 seconds left. So the timer is stopped first and the sound after it.
    cancelInvoke();
    show(SFX_Elements.CoundDownSFX, false);
    ShowStats();
    if (GameManager::Instance().isLoose()) {
        show(Game_Elements.LevelFailed, true);
    } else {
        UpdateLevel();
        // Current counts from 1, so it equals the list's size on the last level: with 10 levels,
        // winning level 10 shows FinalComplete.
        show(Current == static_cast<int>(Levels.size()) ? Game_Elements.FinalComplete
                                                        : Game_Elements.LevelComplete,
             true);
    }
    ShowAds(1);
}

void LevelManager::UpdateLevel() {
    Preferences& prefs = Preferences::Instance();
    {
        // The pay and the unlock in one save.
        Preferences::Batch batch;
        prefs.AddCoins(WinCoins);
        if (Current == prefs.Level() && Current < static_cast<int>(Levels.size()))
            prefs.Level(prefs.Level() + 1);
    }
    if (Coins) Coins->text = std::to_string(prefs.Coins());
}

void LevelManager::ShowLevelLabel() {
    language_ = engine::languageGeneration();
    if (LevelLabel) LevelLabel->text = engine::trFormat("第{0}关", {std::to_string(Current)});
    if (ModeLabel)
        ModeLabel->text =
            GameManager::Instance().pro ? engine::trKey("专业") : engine::trKey("经典");
}

// Works from running totals, comparing each reading with the one before, so it needs no event from
// the paddles. A paddle that was not found counts as zero.
void LevelManager::FollowMatch() {
    if (decided_) return;
    const int serves = (player_ ? player_->serves() : 0) + (ai_ ? ai_->serves() : 0);
    const int strokes = (player_ ? player_->strokes() : 0) + (ai_ ? ai_->strokes() : 0);
    // A serve opens a rally. A serve and the first return never fall in one frame (the ball has
    // to cross the table), so the strokes seen before this frame belong to the rally before.
    if (serves != servesSeen_) {
        servesSeen_ = serves;
        // strokesSeen_ must still hold the last frame's total here; it is brought up to date only
        // after this block.
        rallyFrom_ = strokesSeen_;
        rallyOn_ = true;
    }
    strokesSeen_ = strokes;
    // The 1 is the serve, which strokes leave out. With 6 strokes before the serve and 9 now, the
    // rally stands at 1 + 9 - 6 = 4 shots. Strokes before the first serve count for no rally.
    if (rallyOn_) stats_.longestRally = std::max(stats_.longestRally, 1 + strokes - rallyFrom_);
    stats_.playerPoints = player_ ? player_->points : 0;
    stats_.computerPoints = ai_ ? ai_->points : 0;
    stats_.returns = player_ ? player_->strokes() : 0;
}

// Fills the panels of every outcome, whichever is shown. A later call for a new language gives the
// same figures, as stats_ no longer changes once the level is decided.
void LevelManager::ShowStats() {
    statsShown_ = true;
    language_ = engine::languageGeneration();
    const std::string player = std::to_string(stats_.playerPoints);
    const std::string computer = std::to_string(stats_.computerPoints);
    const std::string longest = std::to_string(stats_.longestRally);
    const std::string returns = std::to_string(stats_.returns);
    for (const Outcome_Stats& panel : OutcomeStats) {
        if (panel.Score) panel.Score->text = engine::trFormat("比分 {0}:{1}", {player, computer});
        if (panel.LongestRally)
            panel.LongestRally->text = engine::trFormat("最长回合 {0} 拍", {longest});
        if (panel.Returns) panel.Returns->text = engine::trFormat("回球 {0} 次", {returns});
    }
}

void LevelManager::HitSound(int val) {
    if (SFX_Elements.FXAudioSource)
        SFX_Elements.FXAudioSource->playOneShot(val != 0 ? GroundhitSound : hitSound, 1.0f);
}

// Sends 1 at the outcome, 2 on pause and 3 on resume; another number sends nothing.
void LevelManager::ShowAds(int sequence) {
    const char* message = sequence == 1   ? "showVideoAd"
                          : sequence == 2 ? "showNativeAd"
                          : sequence == 3 ? "hideNativeAd"
                                          : nullptr;
    if (message && ads) ads->sendMessage(message);
}

// ResumeGame undoes all three steps. Neither method touches PausePanel, which PlayerLeft shows
// itself.
void LevelManager::PauseGame() {
    ShowAds(2);
    runtime().setTimeScale(0.0f);
    if (auto* audio = runtime().findService<engine::AudioSystem>()) audio->setPaused(true);
}

void LevelManager::PlayerLeft() {
    if (decided_) return;  // the outcome panel comes up anyway
    // A scale of zero means a panel or dialog already holds the match, so no second panel is laid
    // over it. After the first call the scale is zero, and a repeat only pauses the audio again.
    if (runtime().timeScale() > 0.0f) {
        PauseGame();
        show(PausePanel, true);
    } else if (auto* audio = runtime().findService<engine::AudioSystem>()) {
        audio->setPaused(true);
    }
}

void LevelManager::ResumeGame() {
    ShowAds(3);
    runtime().setTimeScale(1.0f);
    if (auto* audio = runtime().findService<engine::AudioSystem>()) audio->setPaused(false);
}

void LevelManager::RetryLevel() { startRoutine(DelayRetry()); }

engine::Routine LevelManager::DelayRetry() {
    // The wait below runs on game time, so a retry from a paused match would never get past it at
    // scale zero.
    runtime().setTimeScale(1.0f);
    engine::log::info("暂停界面重新开始按钮");
    engine::log::info("游戏胜利界面重新开始按钮");
    if (AdEmpty::Instance) AdEmpty::Instance->ADShowNative(true);
    // While this is up, onUpdate ignores the back key and a lost focus, either of which could stop
    // time again.
    show(Game_Elements.LoadingScreen, true);
    engine::log::info("开");
    engine::wait_seconds wait(1.0f);  // named: see routine.h
    co_await wait;
    engine::log::info("关");
    // CurrentLevel is unchanged, so the fresh scene starts the same level.
    runtime().loadScene("GamePlay");
}

void LevelManager::NextLevel() {
    if (Current == static_cast<int>(Levels.size())) return;
    // The shared number is raised, not Current, which stays with the match just played; the next
    // match's onStart copies it.
    GameManager::Instance().CurrentLevel += 1;
    show(Game_Elements.LoadingScreen, true);
    runtime().loadScene(2);
}

// Loads at once, without the one-second wait of DelayRetry, so the time scale does not matter
// here.
void LevelManager::MainMenu() {
    engine::log::info("暂停界面主菜单按钮");
    engine::log::info("游戏结束界面主菜单按钮");
    if (AdEmpty::Instance) AdEmpty::Instance->ADShowNative(true);
    show(Game_Elements.LoadingScreen, true);
    runtime().loadScene(0);
}

void LevelManager::reflect(engine::TypeBuilder<LevelManager>& t) {
    t.field("PlayerMain", &LevelManager::PlayerMain);
    t.field("PausePanel", &LevelManager::PausePanel);
    t.field("ModeLabel", &LevelManager::ModeLabel);
    t.field("LevelLabel", &LevelManager::LevelLabel);
    t.field("OutcomeStats", &LevelManager::OutcomeStats);
    t.field("Game_Elements", &LevelManager::Game_Elements);
    t.field("SFX_Elements", &LevelManager::SFX_Elements);
    t.field("Levels", &LevelManager::Levels);
    t.field("LevelTime", &LevelManager::LevelTime);
    t.field("Objectives", &LevelManager::Objectives);
    t.field("Coins", &LevelManager::Coins);
    t.field("WinCoins", &LevelManager::WinCoins, engine::FieldLimit::between(0, 1000000));
    t.field("MyFlag", &LevelManager::MyFlag);
    t.field("OppFlag", &LevelManager::OppFlag);
    t.field("FlagImg", &LevelManager::FlagImg);
    t.field("RacketLogo", &LevelManager::RacketLogo);
    t.field("RacketMaterial", &LevelManager::RacketMaterial);
    t.field("TableLogo", &LevelManager::TableLogo);
    t.field("TableMaterial", &LevelManager::TableMaterial);
    t.field("RacketSelTexture", &LevelManager::RacketSelTexture);
    t.field("TableSelTexture", &LevelManager::TableSelTexture);
    t.field("hitSound", &LevelManager::hitSound);
    t.field("GroundhitSound", &LevelManager::GroundhitSound);
    t.op("SetFlag", &LevelManager::SetFlag);
    t.op("SetRacket", &LevelManager::SetRacket);
    t.op("SetTable", &LevelManager::SetTable);
    t.op("SpawnPlayer", &LevelManager::SpawnPlayer);
    t.op("ActivateLevel", &LevelManager::ActivateLevel);
    t.op("ShowInstruction", &LevelManager::ShowInstruction);
    t.op("HideInstruction", &LevelManager::HideInstruction);
    t.op("GameTimer", &LevelManager::GameTimer);
    t.op("OnLevelCheck", &LevelManager::OnLevelCheck);
    t.op("HitSound", &LevelManager::HitSound);
    t.op("PauseGame", &LevelManager::PauseGame);
    t.op("ResumeGame", &LevelManager::ResumeGame);
    t.op("RetryLevel", &LevelManager::RetryLevel);
    t.op("NextLevel", &LevelManager::NextLevel);
    t.op("MainMenu", &LevelManager::MainMenu);
}

// Registers each component under a text name of its own, separate from the C++ type: renaming a
// class alone leaves its registered name as it was.
void registerCareerComponents() {
    auto& r = engine::TypeRegistry::instance();
    r.add<LevelManager>("LevelManager");
    r.add<LevelSelect>("LevelSelect");
    r.add<loadingAnimation>("loadingAnimation");
    r.add<RallyGoal>("RallyGoal");
}
