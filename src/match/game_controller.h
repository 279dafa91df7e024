// The referee of one match: a game to 11 with deuce at 10-10 and a win by two from deuce. The
// paddles count the points; this decides when the match is over and tells the level.
#pragma once

#include "match/level_events.h"
#include "platform/core/component.h"
#include "platform/core/reflection.h"

class Human_Player;
class AI_Player;

class GameController : public engine::Component {
  public:
    engine::Ref<Human_Player> player_;
    engine::Ref<AI_Player> ai_;
    bool deuce_ = false;
    bool gp_player = false;
    bool gp_ai = false;
    bool game_over = false;
    bool win_ = false;
    engine::Ref<engine::SceneObject> you_Win;
    engine::Ref<engine::SceneObject> you_lose;
    // The level the match is played in (the career's level manager), or none.
    engine::Ref<LevelEvents> Manager_script;
    // Set while the tutorial waits for the player to do what its message asks: the computer
    // neither serves nor scores meanwhile.
    bool computerHeld = false;

    // The player / the computer has just won a point (its counter already includes it).
    void PlayerPoint();
    void AIPoint();
    // The match is won by the player / by the computer.
    void GameComp();
    void GameOver();

    static void reflect(engine::TypeBuilder<GameController>& t);

  private:
    int playerPoints() const;
    int aiPoints() const;
    void checkRegular();
};
