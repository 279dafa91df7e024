/*
 * Maps five names to their component types in the shared type registry; data that uses a name
 * depends on its spelling here.
 */
#include "legacy/register.h"

#include "legacy/ai_bat.h"
#include "legacy/camera_follow.h"
#include "legacy/net.h"
#include "legacy/rozed_ozarav_ball.h"
#include "legacy/user_bat.h"

void registerLegacyComponents() {
    auto& r = engine::TypeRegistry::instance();
    r.add<RozedOzaravBall>("RozedOzaravBall");
    r.add<UserBat>("UserBat");
    r.add<AiBat>("AiBat");
    r.add<Net>("Net");
    r.add<CameraFollow>("CameraFollow");
}
