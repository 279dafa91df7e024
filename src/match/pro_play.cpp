/*
 * Predicts the ball's flight and solves for launches that reach a wanted point. readTable()
 * gathers the table, net, ball and physics values into a Table, which the other functions use as
 * their whole picture of the scene. crossing() flies the ball forward step by step, bounces
 * included, while liftToCross() and launchToLand() turn the same arithmetic round to find the
 * vertical speed. The sums repeat the update in step(), so a change to one must be made in the
 * others.
 */
#include "match/pro_play.h"

#include <algorithm>
#include <cmath>

#include "match/table_net.h"
#include "platform/core/runtime.h"
#include "platform/physics/physics.h"

using engine::Vec3;

namespace pro_play {
namespace {

// One physics step of free flight.
void step(const Table& t, Vec3& at, Vec3& v) {
    // Drag divides the speed first, then gravity is added, and the ball moves by the mean of the
    // speeds on either side of gravity. With no drag, gravity -10 and a step of 0.02, a ball at
    // rest reaches -0.2 and drops 0.002.
    const Vec3 start = v / (1.0f + t.drag * t.step);
    v = start + Vec3(0.0f, t.gravity * t.step, 0.0f);
    at += (start + v) * (0.5f * t.step);
}

bool overTable(const Table& t, Vec3 at) {
    return std::abs(at.x) <= t.halfWidth && at.z >= t.nearEnd && at.z <= t.farEnd;
}

// Over n steps the drag leaves the launch speed a sum `share` of its full value as distance
// (times the step), and gravity alone moves the ball by `fall`: height after n steps =
// from + vy * step * share + fall.
void stepsSums(const Table& t, int n, float& share, float& fall) {
    // With no drag, gravity -10, a step of 0.02 and n = 2, share is 2 and fall is -0.008.
    const float d = 1.0f / (1.0f + t.drag * t.step);
    share = 0.0f;
    fall = 0.0f;
    float dk = 1.0f, vy = 0.0f;
    for (int k = 0; k < n; ++k) {
        dk *= d;
        share += dk;
        const float start = vy * d;
        vy = start + t.gravity * t.step;
        fall += (start + vy) * 0.5f * t.step;
    }
}

float topOf(const engine::SceneObject& o, const engine::BoxCollider& box) {
    return o.transform().position().y + box.center().y + box.size().y * 0.5f;
}

}  // namespace

Table readTable(engine::Runtime& rt, const engine::SceneObject* ball) {
    Table t;
    // Anything not found in the scene keeps the default from Table.
    float tableBounce = t.bounce;
    for (const char* name : {"UserSideTable", "AiSideTable"}) {
        const engine::SceneObject* half = rt.find(name);
        const auto* box = half ? half->getComponent<engine::BoxCollider>() : nullptr;
        if (!box) continue;
        const Vec3 c = half->transform().position() + box->center();
        t.top = topOf(*half, *box);
        t.halfWidth = box->size().x * 0.5f;
        // The sign of a half's centre in z tells which end of the table it supplies.
        if (c.z < 0.0f)
            t.nearEnd = c.z - box->size().z * 0.5f;
        else
            t.farEnd = c.z + box->size().z * 0.5f;
        tableBounce = box->material().bounciness;
    }
    if (const auto* net = rt.findComponent<Table_Net>())
        if (const auto* box = net->object().getComponent<engine::BoxCollider>())
            t.netTop = topOf(net->object(), *box);
    if (const auto* world = rt.findService<engine::PhysicsWorld>()) t.gravity = world->gravity().y;
    t.step = rt.time().fixedDeltaTime;
    // Stands when the ball has no sphere collider; otherwise the average below replaces it, 0.8
    // and 0.6 giving 0.7.
    t.bounce = tableBounce;
    if (ball) {
        if (const auto* sphere = ball->getComponent<engine::SphereCollider>()) {
            t.ballRadius = sphere->radius();
            // The two materials' bounciness, averaged as the physics combines them by default.
            t.bounce = (tableBounce + sphere->material().bounciness) * 0.5f;
        }
        if (const auto* body = ball->getComponent<engine::RigidBody>()) t.drag = body->drag();
    }
    return t;
}

bool crossing(const Table& t, Vec3 at, Vec3 v, float planeZ, Vec3& where, float& seconds,
              float within) {
    const float toward = planeZ >= at.z ? 1.0f : -1.0f;
    for (float time = 0.0f; time < within; time += t.step) {
        // Gives up once the ball no longer moves toward the plane or has sunk more than 0.6 below
        // the table top.
        if (v.z * toward <= 0.0f || at.y < t.top - 0.6f) return false;
        const Vec3 was = at;
        step(t, at, v);
        if ((at.z - planeZ) * toward >= 0.0f) {
            // Share of the step at which the plane was met: going from z -0.1 to 0.3 past a plane
            // at 0 gives 0.25.
            const float k = (planeZ - was.z) / (at.z - was.z);
            where = was + (at - was) * k;
            seconds = time + t.step * k;
            return true;
        }
        if (overTable(t, at) && v.y < 0.0f && at.y - t.ballRadius <= t.top) {
            // Set back on the surface so that the next step starts above the table; a fall at 3
            // with bounce 0.8 rises at 2.4.
            at.y = t.top + t.ballRadius;
            v.y = -v.y * t.bounce;
        }
    }
    return false;
}

float liftToCross(const Table& t, Vec3 from, float vz, float planeZ, float y) {
    const float gap = planeZ - from.z;
    // A ball on the plane already, or not moving toward it, gets no lift. Past this test the loop
    // runs at least once, so share is not zero below.
    if (gap * vz <= 0.0f) return 0.0f;
    // The sums of stepsSums(), taken step by step until the ball has come the distance.
    const float d = 1.0f / (1.0f + t.drag * t.step);
    float share = 0.0f, fall = 0.0f, dk = 1.0f, vy = 0.0f;
    // The limit ends the loop when drag would stop the ball short of the plane.
    for (int n = 0; n < 1000 && std::abs(vz * t.step * share) < std::abs(gap); ++n) {
        dk *= d;
        share += dk;
        const float start = vy * d;
        vy = start + t.gravity * t.step;
        fall += (start + vy) * 0.5f * t.step;
    }
    // Solves y = from.y + lift * step * share + fall for the lift, with no bounce on the way.
    return (y - from.y - fall) / (t.step * share);
}

Vec3 launchToLand(const Table& t, Vec3 from, float x, float z, float pace, float ceiling) {
    const Vec3 span{x - from.x, 0.0f, z - from.z};
    const float distance = std::sqrt(span.x * span.x + span.z * span.z);
    constexpr int kFewest = 8;
    // The flight time is chosen first, in whole steps: 3 units at pace 6 with a step of 0.02 take
    // 25.
    int n = std::max(kFewest,
                     static_cast<int>(std::lround(distance / (std::max(pace, 1.0f) * t.step))));
    const float landY = t.top + t.ballRadius;
    Vec3 launch{0.0f};
    // The bound matters when one length breaks the ceiling and the next shorter one meets the net,
    // which would alternate forever; the last launch tried is then returned.
    for (int attempt = 0; attempt < 80; ++attempt) {
        float share = 0.0f, fall = 0.0f;
        stepsSums(t, n, share, fall);
        launch = span / (t.step * share);
        launch.y = (landY - from.y - fall) / (t.step * share);
        // Fly it once to see the net and the ceiling.
        Vec3 at = from, v = launch;
        // Starts huge so that a flight that never changes sides of z = 0 passes the net test.
        float netY = 1e9f, apex = from.y;
        for (int k = 0; k < n; ++k) {
            const Vec3 was = at;
            step(t, at, v);
            if ((was.z > 0.0f) != (at.z > 0.0f))
                netY = was.y + (at.y - was.y) * (was.z / (was.z - at.z));
            apex = std::max(apex, at.y);
        }
        // Tested before the net, so the ceiling wins when both fail.
        if (apex > ceiling) {
            if (n <= kFewest) break;
            --n;  // flatter and faster
        } else if (netY < t.netClearance()) {
            ++n;  // a higher, slower arc
        } else {
            break;
        }
    }
    return launch;
}

}  // namespace pro_play
