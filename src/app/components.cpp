/*
 * Gathers the separate registration functions of the engine and the game into one call, which
 * startRuntime() makes before it creates the runtime.
 */
#include "app/components.h"

#include "ads/register.h"
#include "career/level_manager.h"
#include "legacy/register.h"
#include "match/register.h"
#include "menu/store_manager.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/core/scene_switch.h"
#include "platform/physics/physics.h"
#include "platform/render/particle_quads.h"
#include "platform/render/render_world.h"
#include "platform/ui/text.h"
#include "util/register.h"

namespace app {

// Has to run before a scene file is built, which can be earlier than the first scene: with
// --level, checkAgainstGame() builds the match scene just to count its levels.
void registerComponents() {
    engine::registerCoreComponents();
    engine::registerPhysicsComponents();
    engine::registerDrawingComponents();
    engine::registerAnimComponents();
    engine::registerAudioComponents();
    engine::registerUiComponents();
    registerMatchComponents();
    registerCareerComponents();
    registerMenuComponents();
    registerAdsComponents();
    registerLegacyComponents();
    registerUtilComponents();
    engine::registerParticleComponents();
}

}  // namespace app
