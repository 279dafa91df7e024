// Wraps one match in the match scene: set-up from the player's choices and the saved preferences,
// the level's countdown, the outcome with its reward, unlock and panel, and the player's controls
// on the panels (pause, resume, retry, next level, main menu) with the advertisement hooks.
#pragma once

#include <string>
#include <vector>

#include "match/level_events.h"
#include "platform/audio/audio.h"
#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/render/material.h"
#include "platform/render/texture.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

// The panels and texts shown over the match.
struct Game_Dialogues {
    engine::Ref<engine::SceneObject> LevelComplete;
    engine::Ref<engine::SceneObject> FinalComplete;
    engine::Ref<engine::SceneObject> LevelFailed;
    engine::Ref<engine::SceneObject> GameExit;
    engine::Ref<engine::SceneObject> Instruction_Panel;
    engine::Ref<engine::SceneObject> LoadingScreen;
    engine::Ref<engine::SceneObject> Timer;
    engine::Ref<engine::Text> Timer_txt;
    engine::Ref<engine::Text> InstructionText;
    static void reflect(engine::RecordBuilder<Game_Dialogues>& r);
};

// The music and effect sounds of a level.
struct SFX_Objects {
    engine::Ref<engine::SceneObject> Background_SFX;
    engine::Ref<engine::AudioSource> FXAudioSource;
    engine::AudioClipRef LevelCompleteSFX;
    engine::AudioClipRef LevelFailedSFX;
    engine::Ref<engine::SceneObject> CoundDownSFX;
    static void reflect(engine::RecordBuilder<SFX_Objects>& r);
};

// The figures of one outcome panel: the match's points, its longest rally and the player's
// returns, each filled from a template text.
struct Outcome_Stats {
    engine::Ref<engine::Text> Score;
    engine::Ref<engine::Text> LongestRally;
    engine::Ref<engine::Text> Returns;
    static void reflect(engine::RecordBuilder<Outcome_Stats>& r);
};

// What the level has seen of its match, frozen when the level is decided.
struct MatchStats {
    int playerPoints = 0;
    int computerPoints = 0;
    int longestRally = 0;  // shots of the longest rally, its serve included
    int returns = 0;       // the player's returns over the match (serves not counted)
};

class Human_Player;
class AI_Player;

// One level's record.
struct Level_Data {
    engine::Ref<engine::SceneObject> LevelObject;
    engine::Ref<engine::SceneObject> SpawnPoint;  // its transform
    int Objective = 1;
    bool isTimeBased = false;
    float LevelTime = 0.0f;
    std::string Instruction;
    static void reflect(engine::RecordBuilder<Level_Data>& r);
};

// The match reaches it through LevelEvents, the match's own view of the level.
class LevelManager : public LevelEvents {
  public:
    engine::Ref<engine::SceneObject> PlayerMain;
    Game_Dialogues Game_Elements;
    SFX_Objects SFX_Elements;
    std::vector<Level_Data> Levels;
    float LevelTime = 0.0f;
    int Objectives = 1;
    engine::Ref<engine::Text> Coins;
    int WinCoins = 0;  // what a won level pays (the scene's, which the outcome panel shows)
    engine::Ref<engine::Image> MyFlag;
    engine::Ref<engine::Image> OppFlag;
    std::vector<engine::TextureRef> FlagImg;
    std::vector<engine::Ref<engine::SceneObject>> RacketLogo;
    engine::MaterialRef RacketMaterial;
    std::vector<engine::Ref<engine::SceneObject>> TableLogo;
    engine::MaterialRef TableMaterial;
    std::vector<engine::TextureRef> RacketSelTexture;
    std::vector<engine::TextureRef> TableSelTexture;
    engine::AudioClipRef hitSound;
    engine::AudioClipRef GroundhitSound;
    // Our own: the pause panel, shown when the player leaves the window in the middle of a match.
    engine::Ref<engine::SceneObject> PausePanel;
    // Our own: the HUD's "第N关", so the player knows which level is on.
    engine::Ref<engine::Text> LevelLabel;
    // Shows the way of play (经典 or 专业) beside the level.
    engine::Ref<engine::Text> ModeLabel;
    // Our own: the figures on the outcome panels (one entry per panel; all are filled).
    std::vector<Outcome_Stats> OutcomeStats;

    void onStart() override;
    void onUpdate() override;

    void SetFlag();
    void SetRacket();
    void SetTable();
    void SpawnPlayer();
    void ActivateLevel();
    void ShowInstruction();
    void HideInstruction();
    // One tick of a timed level's countdown, called once a second by name.
    void GameTimer();
    // Ends the level when no objective remains or the game state says "Loose"; else nothing.
    void OnLevelCheck() override;
    void ObjectiveMet() override {
        Objectives -= 1;
        OnLevelCheck();
    }
    engine::Routine OnLevelStatus();
    void UpdateLevel();
    // Plays a hit sound once on the effects source: GroundhitSound for val != 0, else hitSound.
    void HitSound(int val) override;
    void PauseGame();
    void ResumeGame();
    void RetryLevel();
    engine::Routine DelayRetry();
    void NextLevel();
    void MainMenu();

    // Whether OnLevelCheck has decided the level, and how (for the harness and tests).
    bool decided() const { return decided_; }
    bool lost() const { return lost_; }
    int current() const { return Current; }
    bool timed() const { return isTimerEnabled; }
    const MatchStats& stats() const { return stats_; }

    static void reflect(engine::TypeBuilder<LevelManager>& t);

  private:
    void ShowAds(int sequence);
    // Entry `index` of a list, or entry 0 (with an error line) when a damaged or edited save file
    // holds a number outside it; null when the list is empty.
    template <class T>
    const T* pick(const std::vector<T>& list, int index, const char* what) const;
    void show(const engine::Ref<engine::SceneObject>& o, bool on);
    // The window lost the focus: a running match pauses behind its pause panel; a match stopped
    // by a panel or dialog keeps it and only falls silent. The player resumes by hand.
    void PlayerLeft();
    // Reads the paddles' counters (read only) into stats_ until the level is decided.
    void FollowMatch();
    void ShowStats();
    void ShowLevelLabel();

    int Current = 1;
    bool isTimerEnabled = false;
    engine::Ref<engine::SceneObject> ads;
    bool decided_ = false;
    bool lost_ = false;
    MatchStats stats_;
    engine::Ref<Human_Player> player_;
    engine::Ref<AI_Player> ai_;
    int servesSeen_ = 0;
    int rallyFrom_ = 0;  // both paddles' strokes before the serve of the rally under way
    int strokesSeen_ = 0;
    bool rallyOn_ = false;
    bool statsShown_ = false;
    unsigned language_ = 0;  // the catalogue the composed texts were made in
};

void registerCareerComponents();
