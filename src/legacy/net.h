// The legacy rally's net volume: a struck ball that enters it is knocked back, the other side
// scores, and the net stays disarmed until its routine has reset the rally.
#pragma once

#include "platform/core/component.h"
#include "platform/core/reflection.h"

class Net : public engine::Component {
  public:
    bool getCollision = true;
    // Seconds from the fault to the reset of the rally.
    float resetDelay = 1.0f;

    static constexpr float kKnockBack = 5.0f;

    void onTriggerEnter(engine::Collider& other) override;
    // Waits, resets the ball unless a newer rally has begun meanwhile, and re-arms the net.
    engine::Routine ResetThings(engine::Transform* other);

    static void reflect(engine::TypeBuilder<Net>& t);
};
