#include "menu/coin_effect.h"

#include <algorithm>
#include <string>

#include "platform/core/runtime.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_rect.h"
#include "state/preferences.h"

void CoinGainEffect::onStart() {
    seen_ = Preferences::Instance().Coins();
    auto* text = object().getComponent<engine::Text>();
    if (auto* rect = object().getComponent<engine::UiRect>()) home_ = rect->anchoredPosition;
    if (text) {
        colour_ = text->color;
        text->text.clear();
    }
}

void CoinGainEffect::onUpdate() {
    auto* text = object().getComponent<engine::Text>();
    auto* rect = object().getComponent<engine::UiRect>();
    const std::int32_t coins = Preferences::Instance().Coins();
    if (coins > seen_) {
        // A second rise while one shows starts again with the new amount.
        gain_ = std::int64_t{coins} - seen_;
        age_ = 0.0f;
    }
    seen_ = coins;
    if (!playing() || !text) return;
    if (age_ >= duration) {
        age_ = -1.0f;
        text->text.clear();
        text->color = colour_;
        if (rect) rect->anchoredPosition = home_;
        return;
    }
    showFrame(*text, rect);
    // Real time: the effect plays out over a match stopped by a panel or dialog too.
    age_ += runtime().time().unscaledDeltaTime;
}

void CoinGainEffect::showFrame(engine::Text& text, engine::UiRect* rect) const {
    const float t = duration > 0.0f ? std::clamp(age_ / duration, 0.0f, 1.0f) : 1.0f;
    text.text = "+" + std::to_string(gain_);
    // Quick at first, then settling; fully seen for the first half, then fading out.
    const float eased = 1.0f - (1.0f - t) * (1.0f - t);
    if (rect) rect->anchoredPosition = home_ + engine::Vec2(0.0f, rise * eased);
    text.color = colour_;
    text.color.a = colour_.a * (t < 0.5f ? 1.0f : (1.0f - t) * 2.0f);
}

void CoinGainEffect::reflect(engine::TypeBuilder<CoinGainEffect>& t) {
    t.field("duration", &CoinGainEffect::duration);
    t.field("rise", &CoinGainEffect::rise);
}

void registerCoinEffect() {
    engine::TypeRegistry::instance().add<CoinGainEffect>("CoinGainEffect");
}
