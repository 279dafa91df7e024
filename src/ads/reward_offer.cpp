#include "ads/reward_offer.h"

#include "ads/ad_empty.h"
#include "platform/core/log.h"
#include "platform/ui/text.h"

void RewardOffer::Offer() {
    if (!AdEmpty::Instance) {
        engine::log::reportError("RewardOffer: no advertisement router in the scene");
        return;
    }
    auto self = refAs<RewardOffer>();
    AdEmpty::Instance->ShowRewardPanel(offerText, [self] {
        RewardOffer* me = self.get();
        if (!me) return;
        me->granted += me->amount;
        if (me->grantedText) me->grantedText->text = std::to_string(me->granted);
    });
}

void RewardOffer::reflect(engine::TypeBuilder<RewardOffer>& t) {
    t.field("offerText", &RewardOffer::offerText);
    t.field("amount", &RewardOffer::amount);
    t.field("grantedText", &RewardOffer::grantedText);
    t.op("Offer", &RewardOffer::Offer);
}
