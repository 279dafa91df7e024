#include "ads/register.h"

#include "ads/ad_empty.h"
#include "ads/ishtehaar.h"
#include "ads/native_ad_panel.h"
#include "ads/plat.h"
#include "platform/host/native_ad.h"

void registerAdsComponents() {
    auto& r = engine::TypeRegistry::instance();
    r.add<AdEmpty>("AdEmpty");
    r.add<ishtehaar>("ishtehaar");
    r.add<plat>("plat");
    r.add<NativeAdTest>("NativeAdTest");
    engine::host::registerNativeAdComponents();
}
