#include "match/game_tutorial.h"

#include <cmath>

#include "match/game_controller.h"
#include "match/human_player.h"
#include "match/level_events.h"
#include "platform/core/runtime.h"

void GameTutorial::show(const engine::Ref<engine::SceneObject>& o, bool on) {
    if (o) o->setActive(on);
}

void GameTutorial::onStart() {
    if (auto* p = runtime().findComponent<Human_Player>()) player_ = p->refAs<Human_Player>();
    if (auto* g = runtime().findComponent<GameController>()) gc_ = g->refAs<GameController>();
    show(MsgPanel, true);
    if (!Instruction.empty()) show(Instruction[0], true);
    nextMsg = true;
    x = x + 1;
    messageShown();
}

void GameTutorial::messageShown() {
    framesUp_ = 0;
    guard_ = 0.0f;
    travel_ = 0.0f;
    if (const Human_Player* p = player_.get()) {
        servesAtShow_ = p->serves();
        strokesAtShow_ = p->strokes();
        lastX_ = p->transform().position().x;
    }
}

const std::string& GameTutorial::action() const {
    static const std::string kNone;
    const auto i = static_cast<std::size_t>(x - 1);
    return x >= 1 && i < Actions.size() ? Actions[i] : kNone;
}

bool GameTutorial::actionDone() const {
    const Human_Player* p = player_.get();
    if (!p) return false;
    const std::string& a = action();
    if (a == "drag") return travel_ >= dragDistance;
    if (a == "serve") return p->serves() > servesAtShow_;
    if (a == "return") return p->strokes() > strokesAtShow_;
    return false;
}

void GameTutorial::hold(bool on) {
    holding_ = on;
    if (GameController* gc = gc_.get()) gc->computerHeld = on;
}

void GameTutorial::onUpdate() {
    if (guard_ > 0.0f) {
        guard_ -= runtime().time().unscaledDeltaTime;
        if (guard_ <= 0.0f && !nextMsg) show(MsgPanel, false);
    }
    if (!nextMsg || action().empty()) return;
    if (const Human_Player* p = player_.get()) {
        const float px = p->transform().position().x;
        travel_ += std::abs(px - lastX_);
        lastX_ = px;
    }
    if (actionDone()) {
        ShowInstruction(x);
        return;
    }
    // From the message's second frame: a message closed at once (the autoplay player reads them
    // so) holds nothing up.
    if (++framesUp_ >= 2 && !holding_) hold(true);
}

void GameTutorial::ShowInstruction(int count) {
    if (!nextMsg || count != x) return;
    x = count + 1;
    runtime().setTimeScale(1.0f);
    if (count >= 1 && count <= static_cast<int>(Instruction.size()))
        show(Instruction[static_cast<std::size_t>(count - 1)], false);
    // The panel stays a moment, empty, so that a quick second click lands on it.
    guard_ = kClickGuardSeconds;
    nextMsg = false;
    if (holding_) hold(false);
    startRoutine(ShowNextMsg(count));
}

engine::Routine GameTutorial::ShowNextMsg(int done) {
    engine::wait_seconds gap(kGapSeconds);  // named: see routine.h
    co_await gap;
    const int messages = static_cast<int>(Instruction.size());
    if (done < messages) {
        show(MsgPanel, true);
        show(Instruction[static_cast<std::size_t>(done)], true);
        nextMsg = true;
        messageShown();
    }
    if (done == messages) {
        if (engine::SceneObject* gc = runtime().findWithTag("GameController"))
            if (auto* level = gc->getComponent<LevelEvents>()) level->ObjectiveMet();
    }
}

void GameTutorial::reflect(engine::TypeBuilder<GameTutorial>& t) {
    t.field("Instruction", &GameTutorial::Instruction);
    t.field("MsgPanel", &GameTutorial::MsgPanel);
    t.field("Actions", &GameTutorial::Actions);
    t.field("dragDistance", &GameTutorial::dragDistance);
    t.op("ShowInstruction", &GameTutorial::ShowInstruction);
}
