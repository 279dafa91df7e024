// Level 1's tutorial follows the player: a drag, a serve and a return each move it on as 知道了
// does; while a message asks for an action the computer neither serves nor scores; a card just
// closed keeps taking clicks for a moment.
#include "match/game_tutorial.h"
#include "match_fixture.h"

namespace match_test {
namespace {

class TutorialActions : public MatchTest {
  protected:
    void SetUp() override {
        MatchTest::SetUp();
        panel = &rt.createObject("MsgPanel");
        panel->setActive(false);
        auto& t = rt.createObject("Tutorial");
        tutorial = &t.addComponent<GameTutorial>();
        tutorial->MsgPanel = panel->ref();
        for (const char* name : {"Msg1", "Msg2", "Msg3"}) {
            auto& m = rt.createObject(name);
            m.setActive(false);
            tutorial->Instruction.push_back(m.ref());
        }
        tutorial->Actions = {"drag", "serve", "return"};
        step();  // its start: the first message shows
    }
    void step(int n = 1) { frames(n, 1.0f / 60.0f); }
    bool shown(const char* name) { return rt.findByPath(name)->activeSelf(); }
    // The next message, after the three-second gap.
    void gap() { step(static_cast<int>(GameTutorial::kGapSeconds * 60.0f) + 2); }
    void drag(float dx) {
        userObj->transform().setPosition(userObj->transform().position() + Vec3(dx, 0.0f, 0.0f));
        step();
    }
    void serve() {
        user->firstServe = true;
        AI_Player::move = false;
        user->onTriggerEnter(*ballCollider);
        step();
    }
    void strikeBack() {
        user->firstServe = false;
        AI_Player::move = false;
        user->onCollisionBegin(contactWith(*ballObj));
        step();
    }

    engine::SceneObject* panel = nullptr;
    GameTutorial* tutorial = nullptr;
};

TEST_F(TutorialActions, ADragAServeAndAReturnEachMoveItOn) {
    ASSERT_TRUE(shown("Msg1"));
    step();
    EXPECT_TRUE(tutorial->holding());
    EXPECT_TRUE(gc->computerHeld);
    serve();  // not what this message asks
    EXPECT_EQ(tutorial->message(), 1);
    for (int i = 0; i < 4; ++i) drag(i % 2 ? 0.2f : -0.2f);
    EXPECT_EQ(tutorial->message(), 2) << "the paddle has travelled 0.8 of the 0.6 asked";
    EXPECT_FALSE(shown("Msg1"));
    EXPECT_FALSE(gc->computerHeld) << "between messages the match goes on";

    gap();
    ASSERT_TRUE(shown("Msg2"));
    step();
    EXPECT_TRUE(gc->computerHeld);
    serve();
    EXPECT_EQ(tutorial->message(), 3);
    EXPECT_FALSE(shown("Msg2"));

    gap();
    ASSERT_TRUE(shown("Msg3"));
    strikeBack();
    EXPECT_EQ(tutorial->message(), 4);
    EXPECT_FALSE(shown("Msg3"));
    EXPECT_FALSE(gc->computerHeld);
    EXPECT_EQ(level->Objectives, 1);
    gap();
    EXPECT_EQ(level->Objectives, 0) << "read to its end: the tutorial's objective is met";
}

TEST_F(TutorialActions, WhileAMessageAsksTheComputerNeitherScoresNorServes) {
    step();
    ASSERT_TRUE(gc->computerHeld);
    ai->AddPoint();
    EXPECT_EQ(ai->points, 0);
    user->AddPoint();
    EXPECT_EQ(user->points, 1) << "the player's points still count";
    ai->AIServe();
    step(180);
    EXPECT_FALSE(AI_Player::move) << "the serve waits";
    tutorial->ShowInstruction(1);  // 知道了 still moves on
    EXPECT_FALSE(gc->computerHeld);
    step(40);
    EXPECT_TRUE(AI_Player::move) << "and then the computer serves";
    ai->AddPoint();
    EXPECT_EQ(ai->points, 1);
}

TEST_F(TutorialActions, AClosedCardsPanelTakesClicksAMomentThenGoes) {
    tutorial->ShowInstruction(1);
    EXPECT_FALSE(shown("Msg1"));
    EXPECT_TRUE(shown("MsgPanel")) << "empty, still in the way of a second quick click";
    step(static_cast<int>(GameTutorial::kClickGuardSeconds * 60.0f) + 2);
    EXPECT_FALSE(shown("MsgPanel"));
    gap();
    EXPECT_TRUE(shown("MsgPanel"));
    EXPECT_TRUE(shown("Msg2"));
}

TEST_F(TutorialActions, AMessageClosedInTheFrameAfterItCameUpHoldsNothing) {
    // As the autoplay player reads them, so that its runs play as they did before.
    EXPECT_FALSE(gc->computerHeld);
    tutorial->ShowInstruction(1);
    EXPECT_FALSE(gc->computerHeld);
    for (int i = 0; i < 400 && !shown("Msg2"); ++i) step();
    ASSERT_TRUE(shown("Msg2"));
    EXPECT_FALSE(gc->computerHeld);
    tutorial->ShowInstruction(2);
    EXPECT_FALSE(gc->computerHeld);
}

}  // namespace
}  // namespace match_test
