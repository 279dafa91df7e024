/*
 * Chases the ball while move is set; on contact it stops the ball, relaunches it along its own
 * backward axis and clears move. The player's stroke sets move again and passes a sideways
 * direction through HitDirection, which the next contact may flip or halve. Reset, called when the
 * ball resets, also re-arms the chase from the starting spot.
 */
#include "legacy/ai_bat.h"

#include "legacy/rozed_ozarav_ball.h"
#include "legacy/stroke.h"
#include "platform/core/runtime.h"
#include "platform/physics/physics.h"

using engine::ForceMode;
using engine::Vec3;

bool AiBat::move = false;
int AiBat::points = 0;

void AiBat::onStart() {
    points = 0;
    move = true;
    firstPostion = transform().position();
}

void AiBat::onUpdate() {
    const Vec3 angles = transform().eulerAngles();
    // At x = 1.5 the roll is -15 degrees.
    transform().setEulerAngles({angles.x, angles.y, -10.0f * transform().position().x});
    Vec3 pos = transform().position();
    if (move && ball && pos.y >= kFloor && pos.x > -kReach && pos.x < kReach) {
        const Vec3 b = ball->transform().position();
        // Closes a fraction of the remaining gap per frame: at speed 8 a 0.02 s frame covers 16
        // percent. The bat's own z is kept, so it never advances on the ball.
        pos =
            engine::lerp(pos, Vec3(b.x, b.y + 0.2f, pos.z), runtime().time().deltaTime * batSpeed);
        transform().setPosition(pos);
    }
    if (pos.y < kFloor) transform().setPosition({pos.x, kFloor, pos.z});
}

void AiBat::onCollisionBegin(const engine::Collision& collision) {
    if (!collision.object || !collision.object->compareTag("ball")) return;
    engine::SceneObject& ballObject = legacyBallObject(collision);
    const Vec3 pos = transform().position();
    // Beyond the edge the direction turns back at half strength, 0.8 becoming -0.4; elsewhere a
    // random draw may flip it.
    if (pos.x < -kEdge || pos.x > kEdge)
        hitDirection *= -0.5f;
    else if (runtime().random().range(1, 3) == 1)
        hitDirection = -hitDirection;
    if (auto* b = ballObject.getComponent<RozedOzaravBall>()) b->batStatus = "abat";
    speed = 15.0f;
    legacyTrace(runtime(), "computer stroke", transform().position());
    // Must come before the impulses, because it zeroes the ball's velocity.
    legacyPlaceBall(ballObject, collision, -0.1f);
    if (auto* rb = ballObject.getComponent<engine::RigidBody>()) {
        const Vec3 up{0.0f, 1.0f, 0.0f};
        const Vec3 backward = -transform().forward();
        float f;
        // A low contact trades drive for lift: at height 1.5 the lift is 4 and the drive 15 / 1.5
        // = 10, while at 1.6 they are 2 and 15.
        if (pos.y >= 1.55f) {
            rb->addForce(up * (pos.y >= 1.7f ? 1.5f : 2.0f), ForceMode::Impulse);
            rb->addForce(backward * speed, ForceMode::Impulse);
            f = 2.0f;
        } else {
            rb->addForce(up * 4.0f, ForceMode::Impulse);
            rb->addForce(backward * (speed / 1.5f), ForceMode::Impulse);
            f = 1.5f;
        }
        rb->addForce(transform().right() * (hitDirection * f), ForceMode::Impulse);
    }
    legacyHitEffect(p, particleTexture);
    move = false;
}

void AiBat::Reset() {
    transform().setPosition(firstPostion);
    move = true;
}

void AiBat::HitDirection(float x) { hitDirection = x; }

void AiBat::reflect(engine::TypeBuilder<AiBat>& t) {
    t.field("batSpeed", &AiBat::batSpeed);
    t.field("ball", &AiBat::ball);
    t.field("hitDirection", &AiBat::hitDirection);
    t.field("particleTexture", &AiBat::particleTexture);
    t.field("p", &AiBat::p);
    t.op("Reset", &AiBat::Reset);
    t.op("HitDirection", &AiBat::HitDirection);
}
