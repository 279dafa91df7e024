#include "career/rally_goal.h"

#include <algorithm>
#include <string>

#include "career/level_manager.h"
#include "match/game_controller.h"
#include "match/human_player.h"
#include "platform/core/runtime.h"

namespace {

struct Match {
    LevelManager* level = nullptr;
    Human_Player* player = nullptr;
};

Match findMatch(engine::Runtime& rt) {
    Match m;
    if (engine::SceneObject* gc = rt.findWithTag("GameController")) {
        m.level = gc->getComponent<LevelManager>();
        if (auto* controller = gc->getComponent<GameController>())
            m.player = controller->player_.get();
    }
    return m;
}

}  // namespace

void RallyGoal::onStart() {
    // Returns made before the level's content was switched on do not count.
    if (Human_Player* p = findMatch(runtime()).player) start_ = p->strokes();
    showProgress();
}

void RallyGoal::onUpdate() {
    if (reached_) return;
    Match m = findMatch(runtime());
    if (!m.player || !m.level) return;
    const int done = std::min(m.player->strokes() - start_, returns);
    if (done != done_) {
        done_ = done;
        showProgress();
    }
    if (done_ < returns) return;
    reached_ = true;
    m.level->Objectives -= 1;
    m.level->OnLevelCheck();
}

void RallyGoal::showProgress() {
    if (Progress) Progress->text = std::to_string(done_) + "/" + std::to_string(returns);
}

void RallyGoal::reflect(engine::TypeBuilder<RallyGoal>& t) {
    t.field("returns", &RallyGoal::returns);
    t.field("Progress", &RallyGoal::Progress);
}
