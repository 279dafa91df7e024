/*
 * Logs on each enable, and skips the ad request when AdEmpty has no instance.
 */
#include "match/game_over.h"

#include "ads/ad_empty.h"
#include "platform/core/log.h"

void GameOver::onEnable() {
    engine::log::info("游戏结束");
    if (AdEmpty::Instance) AdEmpty::Instance->ADShowChaPing();
}
