/*
 * Brings the autoplay players of a scene in line with the switch and, while it is on, clears the
 * level's prompts frame by frame. A scene's arrival caches its level and forgets the old tutorial,
 * which beginFrame then looks up once.
 */
#include "app/autoplay_switch.h"

#include "career/level_manager.h"
#include "match/autoplay_player.h"
#include "match/game_tutorial.h"

namespace app {

void AutoplaySwitch::set(engine::Runtime& rt, bool value) {
    on = value;
    apply(rt);
}

void AutoplaySwitch::sceneLoaded(engine::Runtime& rt) {
    apply(rt);
    auto* level = rt.findComponent<LevelManager>();
    level_ = level ? level->refAs<LevelManager>() : engine::Ref<LevelManager>{};
    tutorial_ = {};
    lookedForTutorial_ = false;
}

void AutoplaySwitch::beginFrame(engine::Runtime&) {
    if (!on || !level_) return;
    LevelManager& level = *level_;
    const auto& panel = level.Game_Elements.Instruction_Panel;
    if (panel && panel->activeSelf()) level.HideInstruction();
    if (!lookedForTutorial_) {
        const int current = level.current();
        // Level numbers start at 1, so level 3 is Levels[2]; a number out of range is tried again
        // next frame.
        if (current < 1 || current > static_cast<int>(level.Levels.size())) return;
        const auto& content = level.Levels[static_cast<std::size_t>(current - 1)].LevelObject;
        if (!content) {
            lookedForTutorial_ = true;
            return;
        }
        // The search happens only once, so it must not be spent before the content is active.
        if (!content->activeInHierarchy()) return;  // until the scene sets the level up
        lookedForTutorial_ = true;
        if (auto* t = content->getComponentInChildren<GameTutorial>())
            tutorial_ = t->refAs<GameTutorial>();
    }
    if (tutorial_ && tutorial_->waiting()) tutorial_->ShowInstruction(tutorial_->message());
}

// Runs for off as well, which disables players that were enabled.
void AutoplaySwitch::apply(engine::Runtime& rt) const {
    for (const auto& o : rt.objects())
        for (const auto& c : o->components())
            if (auto* a = dynamic_cast<AutoplayPlayer*>(c.get())) {
                a->still = still;
                a->setEnabled(on);
            }
}

}  // namespace app
