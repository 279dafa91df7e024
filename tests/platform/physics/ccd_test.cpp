// Continuous detection: a small ball at up to 40 units per second against thin paddles (kinematic,
// still or moving toward it) and a thin static table top, in randomised trials.
#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtx/quaternion.hpp>
#include <random>
#include <sstream>

#include "physics_fixture.h"

namespace engine::test {
namespace {

enum class Target { CylinderPaddle, BoxPaddle, TableTop };

struct Trial {
    Target target;
    float radius;       // ball
    float speed;        // ball
    float paddleSpeed;  // toward the ball along the face normal
    float bounciness;
    Vec3 normal;     // of the face the ball comes to
    Vec3 center;     // of the target
    Vec3 impact;     // where the ball's centre path meets the face plane
    Vec3 direction;  // of the ball
    float approach;  // distance to travel before contact
};

Trial makeTrial(std::mt19937& rng, int index) {
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    auto unit = [&] {
        Vec3 v;
        do v = Vec3(u(rng), u(rng), u(rng)) * 2.0f - 1.0f;
        while (glm::length(v) < 0.1f || glm::length(v) > 1.0f);
        return glm::normalize(v);
    };
    Trial t;
    t.target = static_cast<Target>(index % 3);
    t.radius = 0.04f + 0.06f * u(rng);
    t.speed = index % 4 == 0 ? 40.0f : 20.0f + 20.0f * u(rng);
    t.paddleSpeed = t.target != Target::TableTop && index % 2 ? 5.0f * u(rng) : 0.0f;
    t.bounciness = 0.2f + 0.7f * u(rng);
    t.normal = t.target == Target::TableTop ? kUp : unit();
    t.center = Vec3(u(rng), u(rng), u(rng)) * 2.0f - 1.0f;
    // A point on the face, away from its rim, and an incoming direction within 60° of the normal.
    Vec3 tangent = glm::normalize(glm::cross(t.normal, unit()));
    const float reach = t.target == Target::TableTop ? 0.5f : 0.06f;
    t.impact = t.center + t.normal * 0.01f + tangent * (reach * u(rng));
    const float tilt = glm::radians(60.0f) * u(rng);
    const Vec3 side = glm::normalize(glm::cross(t.normal, unit()));
    t.direction = glm::normalize(-t.normal * std::cos(tilt) + side * std::sin(tilt));
    t.approach = 0.3f + 1.2f * u(rng);
    return t;
}

std::string describe(const Trial& t, int index) {
    std::ostringstream s;
    s << "trial " << index << " target " << static_cast<int>(t.target) << " r " << t.radius << " v "
      << t.speed << " paddle v " << t.paddleSpeed << " n (" << t.normal.x << ", " << t.normal.y
      << ", " << t.normal.z << ")";
    return s.str();
}

// Runs one trial in a fresh world; returns an empty string when everything held.
std::string runTrial(const Trial& t, int index) {
    Runtime rt;
    PhysicsWorld::install(rt);
    const PhysicsMaterial mat{t.bounciness, 0.3f, 0.3f, Combine::Average, Combine::Average};
    SceneObject& target = rt.createObject("Target");
    target.transform().setPosition(t.center);
    // Local +z of the target is its face normal.
    target.transform().setRotation(glm::rotation(kForward, t.normal));
    Collider* face = nullptr;
    if (t.target == Target::CylinderPaddle) {
        auto& c = target.addComponent<CylinderCollider>();
        c.setRadius(0.1f);
        c.setHeight(0.02f);
        c.setDirection(Axis::Z);
        face = &c;
    } else {
        auto& b = target.addComponent<BoxCollider>();
        b.setSize(t.target == Target::TableTop ? Vec3(1.5f, 1.4f, 0.02f)
                                               : Vec3(0.16f, 0.16f, 0.02f));
        face = &b;
    }
    face->setMaterial(mat);
    if (t.target != Target::TableTop) target.addComponent<RigidBody>().setKinematic(true);
    EventLog& targetLog = target.addComponent<EventLog>();

    SceneObject& ballObject = rt.createObject("Ball");
    // Seen from the target, which may be coming toward it, the ball heads for the impact point.
    const Vec3 relative = t.direction * t.speed - t.normal * t.paddleSpeed;
    ballObject.transform().setPosition(t.impact + t.normal * t.radius -
                                       glm::normalize(relative) * t.approach);
    auto& sphere = ballObject.addComponent<SphereCollider>();
    sphere.setRadius(t.radius);
    sphere.setMaterial(mat);
    EventLog& ballLog = ballObject.addComponent<EventLog>();
    auto& body = ballObject.addComponent<RigidBody>();
    body.setMass(0.0027f);
    body.setUseGravity(false);
    body.setVelocity(t.direction * t.speed);

    const int steps = static_cast<int>(t.approach / glm::length(relative) / 0.02f) + 6;
    for (int i = 0; i < steps; ++i) {
        if (t.paddleSpeed > 0.0f) target.transform().translate(t.normal * (t.paddleSpeed * 0.02f));
        rt.frame(0.02f);
        const float side =
            glm::dot(ballObject.transform().position() - target.transform().position(), t.normal);
        if (side <= 0.0f)
            return describe(t, index) + ": passed through at step " + std::to_string(i);
    }
    if (ballLog.collisions() != 1 || targetLog.collisions() != 1)
        return describe(t, index) + ": " + std::to_string(ballLog.collisions()) +
               " collision begins";
    const ContactPoint& c = ballLog.entries[0].contacts.at(0);
    // A moving target travels through the step of the contact: measure from where it started it.
    const float perStep = t.paddleSpeed * 0.02f;
    const float travelled = perStep * static_cast<float>(ballLog.entries[0].step - 1);
    const Vec3 faceCenter = t.center + t.normal * (0.01f + travelled);
    const float offPlane = glm::dot(c.point - faceCenter, t.normal);
    const float lateral = glm::length((c.point - faceCenter) - t.normal * offPlane);
    const float limit = t.target == Target::CylinderPaddle ? 0.1f
                        : t.target == Target::BoxPaddle    ? 0.08f * 1.415f
                                                           : 1.1f;
    if (offPlane < -0.005f || offPlane > perStep + 0.005f || lateral > limit ||
        glm::dot(c.normal, t.normal) < 0.99f)
        return describe(t, index) + ": contact off the face (" + std::to_string(offPlane) + ", " +
               std::to_string(lateral) + ")";
    return {};
}

TEST(PhysicsCcd, FastSmallBallNeverPassesThinTargetsAndReportsOneBeginOnTheFace) {
    std::mt19937 rng(20240601);
    int failures = 0;
    for (int i = 0; i < 1000; ++i) {
        const std::string problem = runTrial(makeTrial(rng, i), i);
        if (!problem.empty() && ++failures <= 5) ADD_FAILURE() << problem;
    }
    EXPECT_EQ(failures, 0);
}

}  // namespace
}  // namespace engine::test
