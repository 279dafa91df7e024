// Leads the player through the level's instruction messages, one at a time with three seconds
// between them; the finished tutorial counts as one of the level's objectives.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/reflection.h"

class GameTutorial : public engine::Component {
  public:
    std::vector<engine::Ref<engine::SceneObject>> Instruction;
    engine::Ref<engine::SceneObject> MsgPanel;

    static constexpr float kGapSeconds = 3.0f;

    void onStart() override;
    // The player has completed message `count` (1-based); ignored unless it is the one on screen.
    void ShowInstruction(int count);
    engine::Routine ShowNextMsg(int x);

    bool waiting() const { return nextMsg; }
    int message() const { return x; }

    static void reflect(engine::TypeBuilder<GameTutorial>& t);

  private:
    void show(const engine::Ref<engine::SceneObject>& o, bool on);
    bool nextMsg = false;
    int x = 0;
};
