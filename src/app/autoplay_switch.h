// Whether the computer plays the near paddle: switched on by --autoplay or a script's
// "autoplay on", applied to the scene there is and to every scene that arrives. While on, it also
// answers what the level asks of the player before and during play, as a player would: it starts
// the level from its instruction panel and confirms each tutorial message. With `still` the
// autoplay player only serves and otherwise leaves the paddle parked (--autoplay still).
#pragma once

#include "platform/core/runtime.h"

class GameTutorial;
class LevelManager;

namespace app {

class AutoplaySwitch : public engine::FrameStage {
  public:
    bool on = false;
    bool still = false;
    void set(engine::Runtime& rt, bool value);
    void sceneLoaded(engine::Runtime& rt) override;
    void beginFrame(engine::Runtime& rt) override;

  private:
    void apply(engine::Runtime& rt) const;
    engine::Ref<LevelManager> level_;
    engine::Ref<GameTutorial> tutorial_;
    bool lookedForTutorial_ = false;  // once the level's content is on
};

}  // namespace app
