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

struct Table {
    float top = 1.0f;        // height of the playing surface
    float halfWidth = 1.9f;  // of the surface
    float nearEnd = -3.5f;   // z of the player's end
    float farEnd = 3.5f;     // z of the computer's end
    float netTop = 1.2f;     // top of the net volume, at z = 0
    float ballRadius = 0.05f;
    float bounce = 0.8f;     // of the ball on the surface
    float gravity = -9.81f;  // along y
    float drag = 0.0f;       // the ball's, per second
    float step = 0.02f;      // seconds of one physics step

    // Lowest height of the ball's centre that passes over the net with a little room.
    float netClearance() const { return netTop + ballRadius + 0.08f; }
};

// The table as the scene builds it: its halves "UserSideTable" and "AiSideTable", the net volume
// (the Table_Net component) and the ball; what is missing keeps the values above.
Table readTable(engine::Runtime& rt, const engine::SceneObject* ball);

// Where a ball at `at` with velocity `v` first crosses the plane z = `planeZ` going toward it,
// bouncing on the table on the way, and in how many seconds; false when it falls below the table
// or turns back first (or takes longer than `within` seconds).
bool crossing(const Table& table, engine::Vec3 at, engine::Vec3 v, float planeZ,
              engine::Vec3& where, float& seconds, float within = 2.5f);

// The upward speed that brings a ball at `from`, moving along the table at `vz`, to height `y`
// where it crosses z = `planeZ`; 0 when it is not moving toward that plane.
float liftToCross(const Table& table, engine::Vec3 from, float vz, float planeZ, float y);

// The launch velocity that lands a ball at `from` on the table at (x, z), with about `pace`
// world units per second along the table, passing over the net and staying under `ceiling`.
engine::Vec3 launchToLand(const Table& table, engine::Vec3 from, float x, float z, float pace,
                          float ceiling);

}  // namespace pro_play
