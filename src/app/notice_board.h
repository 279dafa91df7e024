// Shows the player's notices (platform/core/player_notices.h) as a card at the top of the screen,
// over the game and its dialogs, until the player taps 知道了 or some seconds pass; the game goes
// on underneath and takes no other input from the card. Headless, the card is there all the same
// ("Notices/Canvas/Card/Text"), so scripts can read it.
#pragma once

#include <deque>
#include <string>

#include "platform/core/player_notices.h"
#include "platform/core/ref.h"
#include "platform/core/runtime.h"

namespace app {

class NoticeBoard : public engine::FrameStage {
  public:
    // Installs the notices service on `rt` (when there is none) and shows what is posted to it.
    explicit NoticeBoard(engine::Runtime& rt);

    static constexpr double kShownSeconds = 8.0;

    void beginFrame(engine::Runtime& rt) override;
    void close() { closeAt_ = 0.0; }

  private:
    void build(engine::Runtime& rt);

    engine::Ref<engine::SceneObject> root_, card_, text_;
    std::deque<engine::PlayerNotices::Notice> queue_;
    double closeAt_ = 0.0;
};

}  // namespace app
