// A level's extra objective: return the ball a number of times during the level's match. Sits in
// a level's own scene content, so it counts only when that level is activated; reaching the count
// takes one objective off the level manager and lets it check the level, once.
#pragma once

#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/ui/text.h"

class Human_Player;
class LevelManager;

class RallyGoal : public engine::Component {
  public:
    int returns = 20;
    // Optional: shows the progress as "{done}/{returns}".
    engine::Ref<engine::Text> Progress;

    void onStart() override;
    void onUpdate() override;

    bool reached() const { return reached_; }
    int done() const { return done_; }

    static void reflect(engine::TypeBuilder<RallyGoal>& t);

  private:
    void showProgress();
    engine::Ref<LevelManager> level_;
    engine::Ref<Human_Player> player_;
    int start_ = 0;
    int done_ = 0;
    bool reached_ = false;
};
