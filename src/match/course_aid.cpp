#include "match/course_aid.h"

#include "match/ping_pong_ball.h"
#include "platform/core/runtime.h"
#include "platform/physics/physics.h"
#include "platform/render/mesh_renderer.h"
#include "state/settings.h"

using engine::Vec3;

void CourseAid::onStart() { place(false); }

bool CourseAid::predict(Vec3& where) const {
    if (!ball) return false;
    const auto* body = ball->getComponent<engine::RigidBody>();
    if (!body || !body->useGravity() || body->isKinematic()) return false;
    const Vec3 v = body->velocity();
    if (v.z > -0.5f) return false;  // not coming toward the player
    const auto* script = ball->getComponent<PingPong_Ball>();
    const Vec3 spin = script ? script->spin : Vec3(0.0f);
    return pro_play::landing(table_, ball->transform().position(), v, spin, where) &&
           where.z < 0.0f;
}

void CourseAid::place(bool shown) {
    if (shown == shown_) return;
    shown_ = shown;
    if (auto* r = object().getComponent<engine::MeshRenderer>()) r->setEnabled(shown);
}

void CourseAid::onLateUpdate() {
    if (!Settings::Instance().courseAid() || !ball) return place(false);
    if (!tableRead_) {
        table_ = pro_play::readTable(runtime(), ball.get());
        tableRead_ = true;
    }
    Vec3 where;
    if (!predict(where)) return place(false);
    transform().setPosition({where.x, table_.top + lift, where.z});
    place(true);
}

void CourseAid::reflect(engine::TypeBuilder<CourseAid>& t) {
    t.field("ball", &CourseAid::ball);
    t.field("lift", &CourseAid::lift);
}
