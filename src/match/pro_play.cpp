#include "match/pro_play.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "match/table_net.h"
#include "platform/core/runtime.h"
#include "platform/physics/physics.h"

using engine::Vec3;

namespace pro_play {
namespace {

bool spinning(Vec3 spin) { return spin.x != 0.0f || spin.y != 0.0f || spin.z != 0.0f; }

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

namespace {
bool gTracing = false;
}  // namespace

bool tracing() { return gTracing; }
void setTracing(bool on) { gTracing = on; }

Vec3 magnus(Vec3 spin, Vec3 v) { return glm::cross(spin, v) * kMagnus; }

float topspinShare(Vec3 spin, Vec3 v) {
    const float h = std::sqrt(v.x * v.x + v.z * v.z);
    if (h < 1e-4f) return 0.0f;
    // Topspin turns the ball's top the way it travels: about up × direction.
    const Vec3 axis = glm::cross(Vec3(0.0f, 1.0f, 0.0f), Vec3(v.x, 0.0f, v.z) / h);
    return std::clamp(glm::dot(spin, axis) / kSpinFull, -1.0f, 1.0f);
}

Vec3 topspinFor(float share, float towardZ) {
    return Vec3(towardZ >= 0.0f ? 1.0f : -1.0f, 0.0f, 0.0f) * (share * kSpinFull);
}

void spinBounce(Vec3& v, Vec3& spin) {
    const float s = topspinShare(spin, v);
    if (s != 0.0f) {
        v.x *= 1.0f + kBounceKick * s;
        v.z *= 1.0f + kBounceKick * s;
        v.y *= 1.0f - kBounceSit * s;
    }
    spin *= kBounceSpinKept;
}

void tableBounce(const Table& t, Vec3& v, Vec3& spin) {
    const float in = std::max(-v.y, 0.0f);
    v.y = in * t.bounce;
    // Friction takes up to its share of the push that turned the ball, along its slide.
    const float along = std::sqrt(v.x * v.x + v.z * v.z);
    if (along > 1e-4f) {
        const float kept = std::max(along - t.friction * (in + v.y), 0.0f) / along;
        v.x *= kept;
        v.z *= kept;
    }
    spinBounce(v, spin);
}

void flightStep(const Table& t, Vec3& at, Vec3& v, Vec3& spin) {
    // The physics: the step's force is worked out from the velocity before the step (the step
    // hook), then drag, then gravity and the force over the step.
    const Vec3 lift = spinning(spin) ? magnus(spin, v) : Vec3(0.0f);
    const Vec3 start = v / (1.0f + t.drag * t.step);
    v = start + (Vec3(0.0f, t.gravity, 0.0f) + lift) * t.step;
    at += (start + v) * (0.5f * t.step);
    spin /= 1.0f + kSpinDecay * t.step;
}

bool landing(const Table& t, Vec3 at, Vec3 v, Vec3 spin, Vec3& where, float within) {
    const bool far = v.z > 0.0f;
    for (float time = 0.0f; time < within; time += t.step) {
        const Vec3 was = at;
        flightStep(t, at, v, spin);
        if (v.y < 0.0f && at.y - t.ballRadius <= t.top && was.y - t.ballRadius > t.top) {
            // Where the bottom of the ball reaches the surface within this step.
            const float k = (was.y - t.ballRadius - t.top) / (was.y - at.y);
            where = was + (at - was) * k;
            return overTable(t, where) && (far ? where.z > 0.0f : where.z < 0.0f);
        }
        if (at.y < t.top - 0.6f) return false;
    }
    return false;
}

Table readTable(engine::Runtime& rt, const engine::SceneObject* ball) {
    Table t;
    float tableBounce = t.bounce;
    float tableFriction = t.friction;
    for (const char* name : {"UserSideTable", "AiSideTable"}) {
        const engine::SceneObject* half = rt.find(name);
        const auto* box = half ? half->getComponent<engine::BoxCollider>() : nullptr;
        if (!box) continue;
        const Vec3 c = half->transform().position() + box->center();
        t.top = topOf(*half, *box);
        t.halfWidth = box->size().x * 0.5f;
        if (c.z < 0.0f)
            t.nearEnd = c.z - box->size().z * 0.5f;
        else
            t.farEnd = c.z + box->size().z * 0.5f;
        tableBounce = box->material().bounciness;
        tableFriction = box->material().dynamicFriction;
    }
    if (const auto* net = rt.findComponent<Table_Net>())
        if (const auto* box = net->object().getComponent<engine::BoxCollider>())
            t.netTop = topOf(net->object(), *box);
    if (const auto* world = rt.findService<engine::PhysicsWorld>()) t.gravity = world->gravity().y;
    t.step = rt.time().fixedDeltaTime;
    t.bounce = tableBounce;
    t.friction = tableFriction;
    if (ball) {
        if (const auto* sphere = ball->getComponent<engine::SphereCollider>()) {
            t.ballRadius = sphere->radius();
            // The two materials' bounciness, averaged as the physics combines them by default.
            t.bounce = (tableBounce + sphere->material().bounciness) * 0.5f;
            t.friction = (tableFriction + sphere->material().dynamicFriction) * 0.5f;
        }
        if (const auto* body = ball->getComponent<engine::RigidBody>()) t.drag = body->drag();
    }
    return t;
}

bool crossing(const Table& t, Vec3 at, Vec3 v, float planeZ, Vec3& where, float& seconds,
              float within, Vec3 spin) {
    const float toward = planeZ >= at.z ? 1.0f : -1.0f;
    for (float time = 0.0f; time < within; time += t.step) {
        if (v.z * toward <= 0.0f || at.y < t.top - 0.6f) return false;
        const Vec3 was = at;
        flightStep(t, at, v, spin);
        if ((at.z - planeZ) * toward >= 0.0f) {
            const float k = (planeZ - was.z) / (at.z - was.z);
            where = was + (at - was) * k;
            seconds = time + t.step * k;
            return true;
        }
        if (overTable(t, at) && v.y < 0.0f && at.y - t.ballRadius <= t.top) {
            at.y = t.top + t.ballRadius;
            tableBounce(t, v, spin);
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

namespace {

// The launch that lands a ball without spin at (x, z); the net and the ceiling are checked with
// the spin's flight.
Vec3 launchFlat(const Table& t, Vec3 from, float x, float z, float pace, float ceiling, Vec3 spin) {
    const Vec3 span{x - from.x, 0.0f, z - from.z};
    const float distance = std::sqrt(span.x * span.x + span.z * span.z);
    constexpr int kFewest = 8;
    int n = std::max(kFewest,
                     static_cast<int>(std::lround(distance / (std::max(pace, 1.0f) * t.step))));
    const float landY = t.top + t.ballRadius;
    Vec3 launch{0.0f};
    for (int attempt = 0; attempt < 80; ++attempt) {
        float share = 0.0f, fall = 0.0f;
        stepsSums(t, n, share, fall);
        launch = span / (t.step * share);
        launch.y = (landY - from.y - fall) / (t.step * share);
        // Fly it once to see the net and the ceiling.
        Vec3 at = from, v = launch, turning = spin;
        float netY = 1e9f, apex = from.y;
        for (int k = 0; k < n; ++k) {
            const Vec3 was = at;
            flightStep(t, at, v, turning);
            if ((was.z > 0.0f) != (at.z > 0.0f))
                netY = was.y + (at.y - was.y) * (was.z / (was.z - at.z));
            apex = std::max(apex, at.y);
        }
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

// Where the ball's bottom first reaches the table's height on the way down, on the table or not.
bool landingAnywhere(const Table& t, Vec3 at, Vec3 v, Vec3 spin, Vec3& where) {
    for (float time = 0.0f; time < 3.0f; time += t.step) {
        const Vec3 was = at;
        flightStep(t, at, v, spin);
        if (v.y < 0.0f && at.y - t.ballRadius <= t.top) {
            const float k = std::clamp((was.y - t.ballRadius - t.top) / (was.y - at.y), 0.0f, 1.0f);
            where = was + (at - was) * k;
            return true;
        }
    }
    return false;
}

}  // namespace

Vec3 launchToLand(const Table& t, Vec3 from, float x, float z, float pace, float ceiling,
                  Vec3 spin) {
    if (!spinning(spin)) return launchFlat(t, from, x, z, pace, ceiling, spin);
    // The spin bends the flight: aim at a mark moved by what the last try missed by, until the
    // spinning ball comes down where it is wanted (damped: a floating backspin ball lands
    // farther the farther it is aimed).
    Vec3 mark{x, 0.0f, z};
    Vec3 launch = launchFlat(t, from, mark.x, mark.z, pace, ceiling, spin);
    for (int attempt = 0; attempt < 16; ++attempt) {
        Vec3 where;
        // Off the table altogether: the best mark so far stands.
        if (!landingAnywhere(t, from, launch, spin, where)) break;
        const Vec3 miss{where.x - x, 0.0f, where.z - z};
        if (std::abs(miss.x) < 0.02f && std::abs(miss.z) < 0.02f) break;
        mark -= miss * 0.8f;
        launch = launchFlat(t, from, mark.x, mark.z, pace, ceiling, spin);
    }
    return launch;
}

namespace {

// A served ball's flight: its bounce on the server's half, then where it comes down beyond the
// net (false: it does not) and how high it crossed the net.
bool flyServe(const Table& t, Vec3 at, Vec3 v, Vec3 spin, Vec3& where, float& netY, float& apex) {
    bool bounced = false;
    netY = -1e9f;
    apex = at.y;
    const float toward = v.z >= 0.0f ? 1.0f : -1.0f;
    for (float time = 0.0f; time < 3.0f; time += t.step) {
        const Vec3 was = at;
        flightStep(t, at, v, spin);
        apex = std::max(apex, at.y);
        if ((was.z * toward < 0.0f) != (at.z * toward < 0.0f))
            netY = was.y + (at.y - was.y) * (was.z / (was.z - at.z));
        if (v.y < 0.0f && at.y - t.ballRadius <= t.top) {
            const float k = std::clamp((was.y - t.ballRadius - t.top) / (was.y - at.y), 0.0f, 1.0f);
            const Vec3 hit = was + (at - was) * k;
            if (!bounced && hit.z * toward < 0.0f && overTable(t, hit)) {
                bounced = true;
                at.y = t.top + t.ballRadius;
                tableBounce(t, v, spin);
                continue;
            }
            where = hit;
            return bounced && hit.z * toward > 0.0f;
        }
    }
    return false;
}

}  // namespace

bool serveToLand(const Table& t, Vec3 from, float x, float z, float pace, float ceiling, Vec3 spin,
                 Vec3& launch) {
    Vec3 mark{x, 0.0f, z};
    bool good = false;
    for (int round = 0; round < 4; ++round) {
        const Vec3 span{mark.x - from.x, 0.0f, mark.z - from.z};
        const Vec3 flat = span * (pace / std::max(std::abs(span.z), 0.01f));
        // Bisection on the downward speed: a harder throw down bounces higher and goes longer.
        float lo = -9.0f, hi = 0.5f;
        Vec3 best = flat, where{0.0f};
        for (int i = 0; i < 24; ++i) {
            const float mid = (lo + hi) * 0.5f;
            Vec3 v = flat;
            v.y = mid;
            float netY = 0.0f, apex = 0.0f;
            Vec3 landed{0.0f};
            const bool over = flyServe(t, from, v, spin, landed, netY, apex) && apex <= ceiling;
            const bool longEnough =
                apex > ceiling || (over && (landed.z - z) * (from.z < 0.0f ? 1.0f : -1.0f) >= 0.0f);
            // Too long, or over and long enough: throw less hard; short or into the net: harder.
            if (longEnough)
                lo = mid;
            else
                hi = mid;
            if (over) {
                best = v;
                where = landed;
                good = netY >= t.netClearance() - 0.04f;
            }
        }
        launch = best;
        const float missX = where.x - x;
        if (std::abs(missX) < 0.03f) break;
        mark.x -= missX;
    }
    return good;
}

bool clearsAndLands(const Table& t, Vec3 from, Vec3 launch, Vec3 spin) {
    Vec3 where{0.0f}, net{0.0f};
    float seconds = 0.0f;
    if (!landing(t, from, launch, spin, where)) return false;
    if (from.z * where.z >= 0.0f) return true;  // does not cross the net
    return crossing(t, from, launch, 0.0f, net, seconds, 3.0f, spin) &&
           net.y >= t.netTop + t.ballRadius + 0.03f;
}

Vec3 spunLaunch(const Table& t, Vec3 from, float x, float z, float pace, float ceiling,
                Vec3& spin) {
    Vec3 launch{0.0f};
    for (int tries = 0; tries < 3; ++tries) {
        launch = launchToLand(t, from, x, z, pace, ceiling, spin);
        if (!spinning(spin) || clearsAndLands(t, from, launch, spin)) return launch;
        spin *= tries == 1 ? 0.0f : 0.5f;
    }
    return launch;
}

}  // namespace pro_play
