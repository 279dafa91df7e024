// Leads the player through the level's instruction messages, one at a time with three seconds
// between them; the finished tutorial counts as one of the level's objectives. A message may ask
// for an action ("drag": move the paddle about, "serve", "return": strike the ball back): doing it
// moves on as its 知道了 does, and while such a message is up the computer neither serves nor
// scores. A card just closed keeps taking clicks a moment, so a quick second click does not fall
// through into the game.
#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/reflection.h"

class GameController;
class Human_Player;

class GameTutorial : public engine::Component {
  public:
    std::vector<engine::Ref<engine::SceneObject>> Instruction;
    engine::Ref<engine::SceneObject> MsgPanel;
    // The action each message asks for, by index ("" or missing: only 知道了 moves on).
    std::vector<std::string> Actions;
    // How far the paddle has to travel, all told, for "drag".
    float dragDistance = 0.6f;

    static constexpr float kGapSeconds = 3.0f;
    // After a card closes, its panel takes clicks this long (and shows nothing).
    static constexpr float kClickGuardSeconds = 0.5f;

    void onStart() override;
    void onUpdate() override;
    // The player has completed message `count` (1-based); ignored unless it is the one on screen.
    void ShowInstruction(int count);
    engine::Routine ShowNextMsg(int x);

    bool waiting() const { return nextMsg; }
    int message() const { return x; }
    // The message on screen asks for an action, and the computer is held meanwhile.
    bool holding() const { return holding_; }

    static void reflect(engine::TypeBuilder<GameTutorial>& t);

  private:
    void show(const engine::Ref<engine::SceneObject>& o, bool on);
    void messageShown();
    const std::string& action() const;
    bool actionDone() const;
    void hold(bool on);
    bool nextMsg = false;
    int x = 0;
    engine::Ref<Human_Player> player_;
    engine::Ref<GameController> gc_;
    int framesUp_ = 0;      // frames the message on screen has been seen up
    int servesAtShow_ = 0;  // the player's counters when it came up
    int strokesAtShow_ = 0;
    float lastX_ = 0.0f;  // the paddle's place last frame, and its travel since the message
    float travel_ = 0.0f;
    bool holding_ = false;
    float guard_ = 0.0f;  // seconds the closed card's panel still takes clicks
};
