// A short "+N" beside a coin counter when the saved balance goes up (a video reward, a won
// level): the text rises a little and fades out. The balance read at start is the baseline, so
// entering a scene never shows one; a balance that goes down (a purchase) shows nothing.
#pragma once

#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/reflection.h"

namespace engine {
class Text;
class UiRect;
}  // namespace engine

class CoinGainEffect : public engine::Component {
  public:
    // Seconds from the rise to the text gone.
    float duration = 1.2f;
    // Reference pixels the text moves up over that time.
    float rise = 30.0f;

    void onStart() override;
    void onUpdate() override;

    // Whether a "+N" is showing, and the N it shows (0 before the first rise).
    bool playing() const { return age_ >= 0.0f; }
    std::int64_t gain() const { return gain_; }

    static void reflect(engine::TypeBuilder<CoinGainEffect>& t);

  private:
    void showFrame(engine::Text& text, engine::UiRect* rect) const;

    std::int32_t seen_ = 0;
    std::int64_t gain_ = 0;
    float age_ = -1.0f;  // seconds since the rise; below 0 while nothing shows
    engine::Vec2 home_{0.0f};
    engine::Color colour_{1.0f, 1.0f, 1.0f, 1.0f};
};

// Registers CoinGainEffect for scene files (the menus and the match's score bar carry one).
void registerCoinEffect();
