/*
 * Turns the player's running stroke count into progress: onStart notes the count as a baseline,
 * and onUpdate measures against it until the target is met. If no player or level manager was
 * found, the goal stays idle.
 */
#include "career/rally_goal.h"

#include <algorithm>
#include <string>

#include "career/level_manager.h"
#include "match/game_controller.h"
#include "match/human_player.h"
#include "platform/core/runtime.h"

void RallyGoal::onStart() {
    // Found once: the match's objects outlive this level content. Returns made before the
    // content was switched on do not count.
    if (engine::SceneObject* gc = runtime().findWithTag("GameController")) {
        if (auto* level = gc->getComponent<LevelManager>()) level_ = level->refAs<LevelManager>();
        if (auto* controller = gc->getComponent<GameController>()) player_ = controller->player_;
    }
    if (player_) start_ = player_->strokes();
    showProgress();
}

void RallyGoal::onUpdate() {
    if (reached_ || !player_ || !level_) return;
    // With start_ at 7, a count of 27 gives 20; the cap keeps the shown number from passing the
    // target.
    const int done = std::min(player_->strokes() - start_, returns);
    if (done != done_) {
        done_ = done;
        showProgress();
    }
    if (done_ < returns) return;
    // Latches the goal, so the guard at the top stops later frames from taking another objective.
    reached_ = true;
    level_->Objectives -= 1;
    level_->OnLevelCheck();
}

void RallyGoal::showProgress() {
    if (Progress) Progress->text = std::to_string(done_) + "/" + std::to_string(returns);
}

void RallyGoal::reflect(engine::TypeBuilder<RallyGoal>& t) {
    t.field("returns", &RallyGoal::returns);
    t.field("Progress", &RallyGoal::Progress);
}
