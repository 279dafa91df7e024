// The net's trigger volume, the rally's second referee: a struck ball that enters it costs its
// hitter the point, is knocked back, and the rally restarts a second later (unless the bounce
// rule has restarted it meanwhile).
#pragma once

#include "platform/core/component.h"
#include "platform/core/reflection.h"

class Human_Player;
class AI_Player;

class Table_Net : public engine::Component {
  public:
    engine::Ref<Human_Player> userBatScript;
    engine::Ref<AI_Player> aiBatScript;

    static constexpr float kKnockBack = 5.0f;

    void onTriggerEnter(engine::Collider& other) override;
    engine::Routine ResetThings(engine::Transform* other);

    bool armed() const { return getCollision; }
    int faults() const { return faults_; }

    static void reflect(engine::TypeBuilder<Table_Net>& t);

  private:
    bool getCollision = true;
    int faults_ = 0;
    int faultRally_ = -1;  // the ball's rally number at the fault: the one the wait may reset
};
