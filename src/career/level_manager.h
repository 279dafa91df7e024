// Wraps one match in the match scene: set-up from the player's choices and the saved preferences,
// the level's countdown, the outcome with its reward, unlock and panel, and the player's controls
// on the panels (pause, resume, retry, next level, main menu) with the advertisement hooks.
#pragma once

#include <string>
#include <vector>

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

class LevelManager : public engine::Component {
  public:
    engine::Ref<engine::SceneObject> PlayerMain;
    Game_Dialogues Game_Elements;
    SFX_Objects SFX_Elements;
    std::vector<Level_Data> Levels;
    float LevelTime = 0.0f;
    int Objectives = 1;
    engine::Ref<engine::Text> Coins;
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
    void OnLevelCheck();
    engine::Routine OnLevelStatus();
    void UpdateLevel();
    // Plays a hit sound once on the effects source: GroundhitSound for val != 0, else hitSound.
    void HitSound(int val);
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

    int Current = 1;
    bool isTimerEnabled = false;
    engine::Ref<engine::SceneObject> ads;
    bool decided_ = false;
    bool lost_ = false;
};

void registerCareerComponents();
