#include "ads/plat.h"

#include "ads/ad_empty.h"
#include "platform/core/log.h"

void plat::onStart() {
    self = object().ref();
    if (!self) {
        engine::log::info("获取不到游戏对象");
        return;
    }
    // Without a router the channel is the launch default, TUKA, which hides the object.
    if (AdEmpty::Instance && AdEmpty::Instance->CurrentPlatform() == platformName::DREX) return;
    self->setActive(false);
    engine::log::info("成功设置");
}
