// A control-side offer of a rewarded video through the router's reward dialog, counting what the
// host granted into a text; it keeps no coins itself. Kept for the tests' demo scene, which the
// game binary runs in place of the main menu.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/reflection.h"

namespace engine {
class Text;
}

class RewardOffer : public engine::Component {
  public:
    std::string offerText = "是否观看广告获取1000金币";
    int amount = 1000;
    // Shows the total granted so far; optional.
    engine::Ref<engine::Text> grantedText;
    int granted = 0;

    // Asks the router to offer the video; the grant adds `amount` once per reported reward.
    void Offer();

    static void reflect(engine::TypeBuilder<RewardOffer>& t);
};
