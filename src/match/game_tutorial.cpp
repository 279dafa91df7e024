/*
 * Steps through the messages with two values: x is the 1-based number of the message awaited, and
 * nextMsg tells whether it is open for completion. ShowInstruction closes the current message and
 * starts ShowNextMsg, which opens the next one after the gap or reports the objective.
 */
#include "match/game_tutorial.h"

#include "match/level_events.h"
#include "platform/core/runtime.h"

void GameTutorial::show(const engine::Ref<engine::SceneObject>& o, bool on) {
    if (o) o->setActive(on);
}

void GameTutorial::onStart() {
    show(MsgPanel, true);
    if (!Instruction.empty()) show(Instruction[0], true);
    nextMsg = true;
    x = x + 1;
}

void GameTutorial::ShowInstruction(int count) {
    // Repeated calls are dropped: x has already moved on, and nextMsg stays false through the gap.
    if (!nextMsg || count != x) return;
    x = count + 1;
    runtime().setTimeScale(1.0f);
    show(MsgPanel, false);
    if (count >= 1 && count <= static_cast<int>(Instruction.size()))
        show(Instruction[static_cast<std::size_t>(count - 1)], false);
    nextMsg = false;
    startRoutine(ShowNextMsg(count));
}

engine::Routine GameTutorial::ShowNextMsg(int done) {
    engine::wait_seconds gap(kGapSeconds);  // named: see routine.h
    co_await gap;
    const int messages = static_cast<int>(Instruction.size());
    // The 1-based number of the finished message is also the index of the next: with 3 messages, 1
    // opens Instruction[1], while 3 opens nothing and meets the objective.
    if (done < messages) {
        show(MsgPanel, true);
        show(Instruction[static_cast<std::size_t>(done)], true);
        nextMsg = true;
    }
    if (done == messages) {
        if (engine::SceneObject* gc = runtime().findWithTag("GameController"))
            if (auto* level = gc->getComponent<LevelEvents>()) level->ObjectiveMet();
    }
}

void GameTutorial::reflect(engine::TypeBuilder<GameTutorial>& t) {
    t.field("Instruction", &GameTutorial::Instruction);
    t.field("MsgPanel", &GameTutorial::MsgPanel);
    t.op("ShowInstruction", &GameTutorial::ShowInstruction);
}
