// The call over the table after a point: each call comes from the referee's decision it names
// (the net, the bounce rule's contacts since the stroke), none when no point is given, a long
// rally said on top, and the classic match's hint when a rally loops with the paddle left still.
#include "match/point_call.h"

#include "match_fixture.h"

namespace match_test {
namespace {

using Contact = PointCall::Contact;

class PointCallTest : public MatchTest {
  protected:
    void SetUp() override {
        MatchTest::SetUp();
        auto& o = rt.createObject("Call");
        text = &o.addComponent<engine::Text>();
        source = &o.addComponent<engine::AudioSource>();
        source->clip = engine::makeSilentClip("call", 0.05);
        call = &o.addComponent<PointCall>();
        call->label = text->refAs<engine::Text>();
        call->sound = source->refAs<engine::AudioSource>();
        rt.frame(1.0f / 60.0f);  // its start
    }
    // The ball touches these in turn, `hitter` having struck it last.
    void afterStroke(const char* hitter, std::initializer_list<engine::SceneObject*> touched) {
        ball->batStatus = hitter;
        ball->groundCount = 0;  // as a stroke leaves it
        for (engine::SceneObject* o : touched) ballTouches(*o);
    }

    engine::Text* text = nullptr;
    engine::AudioSource* source = nullptr;
    PointCall* call = nullptr;
};

struct BounceCase {
    const char* label;
    const char* hitter;
    const char* before;   // the half the ball bounced on before the stroke ("" none)
    const char* touches;  // after it: 'U' the player's half, 'A' the computer's, 'W' the floor
    bool playerScores;
    const char* call;
};

class BounceCall : public PointCallTest, public ::testing::WithParamInterface<BounceCase> {};

TEST_P(BounceCall, NamesWhatTheBounceRuleSawAndGoesWithItsPoint) {
    const BounceCase& c = GetParam();
    auto half = [&](char k) { return k == 'U' ? userTable : (k == 'A' ? aiTable : wall); };
    for (const char* k = c.before; *k; ++k) ballTouches(*half(*k));
    std::vector<engine::SceneObject*> touched;
    for (const char* k = c.touches; *k; ++k) touched.push_back(half(*k));
    ball->batStatus = c.hitter;
    ball->groundCount = 0;
    for (engine::SceneObject* o : touched) ballTouches(*o);

    EXPECT_EQ(user->points, c.playerScores ? 1 : 0);
    EXPECT_EQ(ai->points, c.playerScores ? 0 : 1);
    EXPECT_EQ(call->calls(), 1);
    EXPECT_EQ(call->shown(), c.call);
    EXPECT_EQ(text->text, c.call);
    EXPECT_EQ(played("call"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, BounceCall,
    ::testing::Values(
        BounceCase{"ReturnLandsAndPassesTheComputer", "ubat", "", "AWWW", true, "漏接"},
        BounceCase{"ReturnBouncesTwiceOnTheComputersHalf", "ubat", "", "AAWW", true, "两跳"},
        BounceCase{"ReturnFallsBackOnTheOwnHalf", "ubat", "U", "UUUU", false, "下网"},
        BounceCase{"ReturnGoesStraightOut", "ubat", "U", "WWWW", false, "出界"},
        BounceCase{"ComputersReturnPassesThePlayer", "abat", "", "UWWW", false, "漏接"},
        BounceCase{"ComputersReturnGoesOut", "abat", "A", "WWWW", true, "出界"},
        BounceCase{"ComputersReturnBouncesTwice", "abat", "", "UUWW", false, "两跳"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(PointCallTest, TheNetsFaultIsCalledNetAndARallyWithoutAPointIsNotCalled) {
    ball->batStatus = "ubat";
    net->onTriggerEnter(*ballCollider);
    EXPECT_EQ(ai->points, 1);
    EXPECT_EQ(call->shown(), "下网");
    EXPECT_EQ(call->calls(), 1);
    // The same rally's bounce rule gives no second point, and so no second call.
    afterStroke("ubat", {aiTable, wall, wall, wall});
    EXPECT_EQ(user->points, 0);
    EXPECT_EQ(call->calls(), 1);
    // Nobody struck the ball: the rule resets the rally without a point or a call.
    frames(70, 1.0f / 60.0f);
    afterStroke("", {wall, wall, wall, wall});
    EXPECT_EQ(user->points + ai->points, 1);
    EXPECT_EQ(call->calls(), 1);
}

TEST_F(PointCallTest, ALongRallyIsSaidOnTopAndTheCallFadesAfterItsHold) {
    call->longRally = 0;  // every rally counts as long (at the default 10 the calls above are bare)
    afterStroke("ubat", {aiTable, wall, wall, wall});
    EXPECT_EQ(text->text, "漏接\n长回合：0 拍");
    EXPECT_EQ(text->color.a, 1.0f);
    frames(static_cast<int>(call->holdSeconds * 60.0f) + 10, 1.0f / 60.0f);
    EXPECT_LT(text->color.a, 1.0f) << "fading";
    EXPECT_GT(text->color.a, 0.0f);
    frames(static_cast<int>(call->fadeSeconds * 60.0f) + 2, 1.0f / 60.0f);
    EXPECT_EQ(text->text, "") << "gone";
}

TEST(PointCallReason, FollowsTheContactsAndWhoLostThePoint) {
    const Contact r = Contact::ReceiverHalf, h = Contact::HitterHalf, w = Contact::Wall;
    using R = PointCall::Reason;
    const std::vector<Contact> landedOnce{r, w, w, w}, twice{r, r, w}, ownHalf{h, h}, out{w};
    EXPECT_EQ(PointCall::bounceReason(landedOnce, false), R::Missed);
    EXPECT_EQ(PointCall::bounceReason(twice, false), R::TwoBounces);
    EXPECT_EQ(PointCall::bounceReason(ownHalf, true), R::Net);
    EXPECT_EQ(PointCall::bounceReason(out, true), R::Out);
}

// The player's returns, `moved` apart, each after a second of the rally.
class LoopHint : public PointCallTest {
  protected:
    void returns(int n, float moved) {
        rallyUnderway();
        for (int i = 0; i < n; ++i) {
            frames(60, 1.0f / 60.0f);
            userObj->transform().setPosition(userObj->transform().position() +
                                             Vec3(i % 2 ? moved : -moved, 0.0f, 0.0f));
            AI_Player::move = false;
            user->onCollisionBegin(contactWith(*ballObj));
        }
        frames(1, 1.0f / 60.0f);
    }
};

TEST_F(LoopHint, ALongRallyWithTheClassicPaddleLeftStillIsHintedOnce) {
    call->loopSeconds = 5.0f;
    call->loopReturns = 4;
    returns(3, 0.0f);
    EXPECT_FALSE(call->hintShown()) << "not long enough yet";
    returns(4, 0.0f);
    EXPECT_TRUE(call->hintShown());
    EXPECT_EQ(call->shown(), "移动球拍，改变回球角度");
    EXPECT_EQ(call->calls(), 0) << "a hint is not a point's call";
}

TEST_F(LoopHint, APaddleThatMovesGetsNoHint) {
    call->loopSeconds = 5.0f;
    call->loopReturns = 4;
    returns(8, 0.3f);
    EXPECT_FALSE(call->hintShown());
}

class ProLoopHint : public LoopHint {
    bool proMatch() const override { return true; }
};

TEST_F(ProLoopHint, IsNotGivenInProMode) {
    call->loopSeconds = 5.0f;
    call->loopReturns = 4;
    returns(8, 0.0f);
    EXPECT_FALSE(call->hintShown());
}

}  // namespace
}  // namespace match_test
