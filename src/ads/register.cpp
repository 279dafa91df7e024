/*
 * Ties each component type to the name scene files use, then lets the platform add its own
 * widgets; a renamed entry no longer matches those files.
 */
#include "ads/register.h"

#include "ads/ad_empty.h"
#include "ads/ishtehaar.h"
#include "ads/native_ad_test.h"
#include "ads/plat.h"
#include "ads/reward_offer.h"
#include "platform/host/native_ad.h"

void registerAdsComponents() {
    auto& r = engine::TypeRegistry::instance();
    r.add<AdEmpty>("AdEmpty");
    r.add<ishtehaar>("ishtehaar");
    r.add<plat>("plat");
    r.add<NativeAdTest>("NativeAdTest");
    r.add<RewardOffer>("RewardOffer");
    engine::host::registerNativeAdComponents();
}
