// Pro mode's knowledge of the table and of the ball's flight, shared by both paddles: where the
// playing surface and the net are, where a ball in flight will cross a plane, and what launch
// puts a ball where it is wanted. The flight is stepped as the physics steps the ball (drag, then
// gravity, moving by the mean velocity of each step), so what is worked out here is what happens.
#pragma once

#include "platform/core/math.h"

namespace engine {
class Runtime;
class SceneObject;
class RigidBody;
}  // namespace engine

namespace pro_play {

// Pro shots and bounces are traced on standard error (the app turns it on with TT_TRACE).
bool tracing();
void setTracing(bool on);

struct Table {
    float top = 1.0f;        // height of the playing surface
    float halfWidth = 1.9f;  // of the surface
    float nearEnd = -3.5f;   // z of the player's end
    float farEnd = 3.5f;     // z of the computer's end
    float netTop = 1.2f;     // top of the net volume, at z = 0
    float ballRadius = 0.05f;
    float bounce = 0.8f;     // of the ball on the surface
    float friction = 0.1f;   // of the ball on the surface: a bounce brakes it along the table
    float gravity = -9.81f;  // along y
    float drag = 0.0f;       // the ball's, per second
    float step = 0.02f;      // seconds of one physics step

    // Lowest height of the ball's centre that passes over the net with a little room.
    float netClearance() const { return netTop + ballRadius + 0.08f; }
};

// The table as the scene builds it: its halves "UserSideTable" and "AiSideTable", the net volume
// (the Table_Net component) and the ball; what is missing keeps the values above.
Table readTable(engine::Runtime& rt, const engine::SceneObject* ball);

// ---- spin
// A ball's spin is its rotation in radians per second about world axes. In flight it bends the
// ball by a lift along spin × velocity (a Magnus force) added each physics step, and it wears off
// slowly; on the table, topspin kicks the ball on and keeps it low, backspin checks it and makes
// it sit up. The same rules drive the physics (PingPong_Ball) and every prediction here.
inline constexpr float kSpinFull = 100.0f;  // rad/s of a full brush (about 16 turns a second)
inline constexpr float kMagnus = 0.005f;    // acceleration = kMagnus · (spin × velocity)
inline constexpr float kSpinDecay = 0.3f;   // per second: each step divides spin by 1 + decay·dt
inline constexpr float kBounceKick = 0.3f;  // full topspin: forward speed × 1.3, backspin × 0.7
inline constexpr float kBounceSit = 0.3f;   // full topspin: rise × 0.7, backspin × 1.3
inline constexpr float kBounceSpinKept = 0.6f;

// The acceleration the spin gives a ball moving at `v`.
engine::Vec3 magnus(engine::Vec3 spin, engine::Vec3 v);
// The topspin share of `spin` for a ball moving along `v` (−1 full backspin .. 1 full topspin):
// the component about the horizontal axis across its path.
float topspinShare(engine::Vec3 spin, engine::Vec3 v);
// Topspin for a ball moving along the table toward +z (toward the computer) or −z.
engine::Vec3 topspinFor(float share, float towardZ);
// What the table does to a ball that has just bounced (its velocity `v` already rising): the
// kick or check of its spin; the spin keeps part of itself.
void spinBounce(engine::Vec3& v, engine::Vec3& spin);

// One physics step of free flight: drag, then gravity and the spin's lift, moving by the mean
// velocity of the step; the spin wears off.
void flightStep(const struct Table& table, engine::Vec3& at, engine::Vec3& v, engine::Vec3& spin);

// The ball's bounce on the table, as the physics gives it (its rise, the surface's braking) and
// then the spin's kick or check.
void tableBounce(const struct Table& table, engine::Vec3& v, engine::Vec3& spin);

// Where the ball first comes down on the table half toward which it flies along z (`towardZ` > 0:
// the computer's), flown as the physics flies it, spin included; false when it misses the table
// or does not arrive within `within` seconds.
bool landing(const struct Table& table, engine::Vec3 at, engine::Vec3 v, engine::Vec3 spin,
             engine::Vec3& where, float within = 3.0f);

// Where a ball at `at` with velocity `v` first crosses the plane z = `planeZ` going toward it,
// bouncing on the table on the way, and in how many seconds; false when it falls below the table
// or turns back first (or takes longer than `within` seconds).
bool crossing(const Table& table, engine::Vec3 at, engine::Vec3 v, float planeZ,
              engine::Vec3& where, float& seconds, float within = 2.5f,
              engine::Vec3 spin = engine::Vec3(0.0f));

// The upward speed that brings a ball at `from`, moving along the table at `vz`, to height `y`
// where it crosses z = `planeZ`; 0 when it is not moving toward that plane.
float liftToCross(const Table& table, engine::Vec3 from, float vz, float planeZ, float y);

// The launch velocity that lands a ball at `from` on the table at (x, z), with about `pace`
// world units per second along the table, passing over the net and staying under `ceiling`.
// With `spin`, the launch is corrected until the spinning ball lands there too.
engine::Vec3 launchToLand(const Table& table, engine::Vec3 from, float x, float z, float pace,
                          float ceiling, engine::Vec3 spin = engine::Vec3(0.0f));

// A serve: the launch (`pace` along the table, toward (x, z) on the far half) that first bounces on
// the server's own half and then lands at (x, z), flown with its spin and staying under
// `ceiling`; false when no downward launch of that pace passes the net with room (the closest
// one is given then).
bool serveToLand(const Table& table, engine::Vec3 from, float x, float z, float pace, float ceiling,
                 engine::Vec3 spin, engine::Vec3& launch);

// Whether that launch lands on the table and, crossing the net, passes over it.
bool clearsAndLands(const Table& table, engine::Vec3 from, engine::Vec3 launch, engine::Vec3 spin);

// launchToLand for a stroke that means to put `spin` on the ball: where no launch with that much
// spin both clears the net and lands on the table, the stroke gives half of it, then none;
// `spin` is left at what it gives.
engine::Vec3 spunLaunch(const Table& table, engine::Vec3 from, float x, float z, float pace,
                        float ceiling, engine::Vec3& spin);

}  // namespace pro_play
