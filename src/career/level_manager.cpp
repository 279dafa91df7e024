#include "career/level_manager.h"

#include "match/game_manager.h"
#include "platform/core/runtime.h"

void LevelManager::onStart() {
    runtime().setTimeScale(1.0f);
    GameManager::Instance().GameStatus.reset();
    GameManager::Instance().isFirstTime = true;
}

void LevelManager::OnLevelCheck() {
    const bool loose = GameManager::Instance().isLoose();
    if (Objectives > 0 && !loose) return;
    // The clip follows the objectives, the outcome follows the game state.
    if (FXAudioSource)
        FXAudioSource->playOneShot(Objectives <= 0 ? LevelCompleteSFX : LevelFailedSFX, 1.0f);
    decided_ = true;
    lost_ = loose;
}

void LevelManager::HitSound(int val) {
    if (FXAudioSource) FXAudioSource->playOneShot(val != 0 ? GroundhitSound : hitSound, 1.0f);
}

void LevelManager::reflect(engine::TypeBuilder<LevelManager>& t) {
    t.field("Objectives", &LevelManager::Objectives);
    t.field("LevelTime", &LevelManager::LevelTime);
    t.field("FXAudioSource", &LevelManager::FXAudioSource);
    t.field("hitSound", &LevelManager::hitSound);
    t.field("GroundhitSound", &LevelManager::GroundhitSound);
    t.field("LevelCompleteSFX", &LevelManager::LevelCompleteSFX);
    t.field("LevelFailedSFX", &LevelManager::LevelFailedSFX);
    t.op("OnLevelCheck", &LevelManager::OnLevelCheck);
    t.op("HitSound", &LevelManager::HitSound);
}

void registerCareerComponents() {
    engine::TypeRegistry::instance().add<LevelManager>("LevelManager");
}
