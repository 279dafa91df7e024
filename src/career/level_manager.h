// Wraps one match in the match scene: set-up from the player's choices, the countdown, the outcome.
// This is the part the match itself calls on: the objectives, the level check and the hit sounds.
#pragma once

#include "platform/audio/audio.h"
#include "platform/core/component.h"
#include "platform/core/reflection.h"

class LevelManager : public engine::Component {
  public:
    int Objectives = 1;
    float LevelTime = 0.0f;
    engine::Ref<engine::AudioSource> FXAudioSource;
    engine::AudioClipRef hitSound;
    engine::AudioClipRef GroundhitSound;
    engine::AudioClipRef LevelCompleteSFX;
    engine::AudioClipRef LevelFailedSFX;

    void onStart() override;
    // Ends the level when no objective remains or the game state says "Loose"; else nothing.
    void OnLevelCheck();
    // Plays the hit sound once on the effects source: GroundhitSound for val != 0, else hitSound.
    void HitSound(int val);

    // Whether OnLevelCheck has decided the level, and how (for the harness and the panels).
    bool decided() const { return decided_; }
    bool lost() const { return lost_; }

    static void reflect(engine::TypeBuilder<LevelManager>& t);

  private:
    bool decided_ = false;
    bool lost_ = false;
};

void registerCareerComponents();
