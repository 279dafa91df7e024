// The game's own "GamePlay" scene, loaded headless with real physics: what the tests that play or
// look at the shipped match share.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "app/components.h"
#include "career/level_manager.h"
#include "match/ai_player.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_switch.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_world.h"
#include "platform/render/render_world.h"
#include "platform/ui/text.h"
#include "state/game_manager.h"

namespace shipped_match {

// Every component type of the game, as the binary registers them.
inline void registerComponents() { app::registerComponents(); }

// A plain match (level 2: no tutorial, no countdown) at `difficulty`, the computer's paddle
// standing where the scene puts it, and the log quiet.
inline void setUpPlainMatch(int difficulty) {
    registerComponents();
    GameManager& gm = GameManager::Instance();
    gm.CurrentLevel = 2;
    gm.GameStatus.reset();
    gm.Dificullity = difficulty;
    gm.pro = false;
    AI_Player::move = false;
    engine::log::setEnabled(false);
}

// The game state as the other tests expect it, and the log back on (the scene's advertisement
// router switches it off).
inline void tearDownMatch() {
    GameManager& gm = GameManager::Instance();
    gm.pro = false;
    gm.CurrentLevel = 1;
    gm.GameStatus.reset();
    gm.Dificullity = 0;
    engine::log::setEnabled(true);
}

// The game's assets, physics, sound and build list on `rt`, so that "GamePlay" can load.
inline ::testing::AssertionResult prepare(engine::Runtime& rt) {
    rt.setAssetRoot(std::filesystem::path(TT_SOURCE_DIR) / "assets");
    engine::PhysicsWorld::install(rt);
    engine::AudioSystem::install(rt);
    if (!rt.loadBuildList(rt.assetRoot() / "scenes" / "build.json"))
        return ::testing::AssertionFailure() << "the build list does not load";
    return ::testing::AssertionSuccess();
}

}  // namespace shipped_match
