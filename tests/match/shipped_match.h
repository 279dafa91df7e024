// The game's own "GamePlay" scene, loaded headless with real physics: what the tests that play or
// look at the shipped match share.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "ads/register.h"
#include "career/level_manager.h"
#include "match/register.h"
#include "menu/coin_effect.h"
#include "menu/settings_panel.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_switch.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_world.h"
#include "platform/render/render_world.h"
#include "platform/ui/text.h"

namespace shipped_match {

// Every component type the match scene names.
inline void registerComponents() {
    engine::registerCoreComponents();
    engine::registerPhysicsComponents();
    engine::registerDrawingComponents();
    engine::registerAnimComponents();
    engine::registerAudioComponents();
    engine::registerUiComponents();
    registerMatchComponents();
    registerCareerComponents();
    registerAdsComponents();
    registerCoinEffect();  // on the score bar
    registerSettingsPanel();  // from the pause panel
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
