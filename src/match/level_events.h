// What the match tells the level it is played in. The match sits below the career, so it knows the
// level only through this class: the career's level manager implements it, and the match finds it
// on the object tagged "GameController" (the referee's "Manager_script" field in the scene, the
// ball and the tutorial by type). A match set up without a level (as some tests do) has none.
#pragma once

#include "platform/core/component.h"

class LevelEvents : public engine::Component {
  public:
    // One of the level's objectives is met (the match won, the tutorial read to its end): one
    // fewer remains, then the level checks whether it is over.
    virtual void ObjectiveMet() = 0;
    // The level checks whether it is decided: no objective left, or the game state says "Loose".
    virtual void OnLevelCheck() = 0;
    // The ball touched the table: the level plays its hit sound (val != 0: the floor's).
    virtual void HitSound(int val) = 0;
};
