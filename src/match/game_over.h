// The game-over panel's component: asks for an interstitial each time its panel is shown.
#pragma once

#include "platform/core/component.h"
#include "platform/core/reflection.h"

class GameOver : public engine::Component {
  public:
    void onEnable() override;
};
