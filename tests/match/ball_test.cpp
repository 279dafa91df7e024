// The ball: its bounce referee (the fourth counted contact since the last stroke ends the rally
// against the side whose half was touched last), the height ceiling, the serve's impulses, the end
// of the serve phase, and the reset that picks the next server.
#include "match_fixture.h"

namespace match_test {
namespace {

// ---- the fourth contact and who is charged

enum class Scorer { Nobody, Player, Computer };

struct ContactCase {
    const char* label;
    const char* batStatus;
    std::string contacts;  // U: player's half, A: computer's half, W: a "Wall" object
    Scorer scorer;
};

class FourthContact : public MatchTest, public ::testing::WithParamInterface<ContactCase> {
  protected:
    engine::SceneObject& contact(char c) {
        return c == 'U' ? *userTable : c == 'A' ? *aiTable : *wall;
    }
};

TEST_P(FourthContact, ChargesTheSideWhoseHalfWasTouchedLast) {
    const ContactCase& c = GetParam();
    ASSERT_EQ(c.contacts.size(), 4u);
    ball->batStatus = c.batStatus;
    // The ball is in play somewhere over the table, moving, with gravity on.
    ballObj->transform().setPosition({0.3f, 1.2f, 0.8f});
    ballBody->setUseGravity(true);
    ballBody->setVelocity({1.0f, -2.0f, 3.0f});

    for (int i = 0; i < 3; ++i) ballTouches(contact(c.contacts[static_cast<std::size_t>(i)]));
    EXPECT_EQ(ball->groundCount, 3);
    EXPECT_EQ(user->points + ai->points, 0) << "three contacts decide nothing";
    EXPECT_EQ(ball->resets(), 0);

    ballTouches(contact(c.contacts[3]));
    EXPECT_EQ(user->points, c.scorer == Scorer::Player ? 1 : 0);
    EXPECT_EQ(ai->points, c.scorer == Scorer::Computer ? 1 : 0);
    // The rally is reset whether or not a point was awarded.
    EXPECT_EQ(ball->resets(), 1);
    EXPECT_EQ(ball->groundCount, 0);
    EXPECT_FALSE(ballBody->useGravity());
    EXPECT_TRUE(near(ballBody->velocity(), Vec3(0.0f)));
    EXPECT_TRUE(near(ballObj->transform().position(), ball->ai_serve ? kSecondSpot : kFirstSpot));
}

INSTANTIATE_TEST_SUITE_P(
    Rally, FourthContact,
    ::testing::Values(
        ContactCase{"ComputerStrokeLastOnPlayersHalf", "abat", "AUUU", Scorer::Computer},
        ContactCase{"PlayerStrokeLastOnPlayersHalf", "ubat", "AAAU", Scorer::Computer},
        ContactCase{"ComputerStrokeLastOnComputersHalf", "abat", "UAAA", Scorer::Player},
        ContactCase{"PlayerStrokeLastOnComputersHalf", "ubat", "AAAA", Scorer::Player},
        ContactCase{"WallsKeepTheLastHalfTouched", "abat", "UWWW", Scorer::Computer},
        ContactCase{"WallBetweenLandingsCounts", "ubat", "AWUA", Scorer::Player},
        ContactCase{"WallAfterThePlayersHalf", "ubat", "AUWW", Scorer::Computer},
        ContactCase{"NoStrokeYetAwardsNothing", "", "AUUA", Scorer::Nobody}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(MatchTest, StrokeClearsTheCountSoContactsRestartFromZero) {
    ball->batStatus = "abat";
    ballTouches(*aiTable);
    ballTouches(*aiTable);
    ballTouches(*wall);
    ball->groundCount = 0;  // as every serve and stroke does
    ballTouches(*userTable);
    ballTouches(*userTable);
    ballTouches(*userTable);
    EXPECT_EQ(ai->points + user->points, 0);
    EXPECT_EQ(ball->resets(), 0);
}

TEST_F(MatchTest, ContactsWithOtherObjectsAndNearMissNamesAreNotCounted) {
    ball->batStatus = "ubat";
    auto& paddleTouch = *userObj;
    auto& lowerCase = staticBox("usersidetable", {5.0f, 0.0f, 5.0f}, Vec3(1.0f));
    auto& wrongCase = staticBox("AISideTable", {-5.0f, 0.0f, 5.0f}, Vec3(1.0f));
    auto& tagCase = staticBox("Barrier", {5.0f, 0.0f, -5.0f}, Vec3(1.0f));
    tagCase.setTag("wall");
    for (int i = 0; i < 2; ++i)
        for (engine::SceneObject* o : {&paddleTouch, &lowerCase, &wrongCase, &tagCase, netObj})
            ballTouches(*o);
    EXPECT_EQ(ball->groundCount, 0);
    EXPECT_FALSE(ball->lastTableSide().has_value());
    EXPECT_EQ(ball->resets(), 0);
    EXPECT_EQ(played("table") + played("hit"), 0);
}

TEST_F(MatchTest, AfterGameOverTheBounceRuleStillResetsButScoresNothing) {
    score(std::string(11, 'P'));
    ASSERT_TRUE(gc->game_over);
    ball->batStatus = "ubat";
    for (int i = 0; i < 4; ++i) ballTouches(*aiTable);
    EXPECT_EQ(user->points, 11);
    EXPECT_EQ(ball->resets(), 1);
    EXPECT_TRUE(user->firstServe);
    EXPECT_TRUE(ai->firstServe);
}

TEST_F(MatchTest, LandingsPlayTheHitAndTableSounds) {
    ballTouches(*userTable);
    ballTouches(*aiTable);
    ballTouches(*wall);
    EXPECT_EQ(played("hit"), 2) << "the level manager's hit sound, once per landing on a half";
    EXPECT_EQ(played("table"), 2);
    EXPECT_EQ(played("groundhit"), 0);
}

// Real physics: the collision records the engine makes carry the names and tags the rule reads.
TEST_F(MatchTest, FourRealBouncesOnThePlayersHalfGiveTheComputerThePoint) {
    ball->batStatus = "ubat";
    engine::PhysicsMaterial bouncy;
    bouncy.bounciness = 0.9f;
    ballCollider->setMaterial(bouncy);
    userTable->getComponent<engine::BoxCollider>()->setMaterial(bouncy);
    ballObj->transform().setPosition({0.5f, 1.5f, -1.5f});
    ballBody->setUseGravity(true);
    for (int i = 0; i < 600 && ball->resets() == 0; ++i) rt.frame(0.02f);
    EXPECT_EQ(ball->resets(), 1);
    EXPECT_EQ(ai->points, 1);
    EXPECT_EQ(user->points, 0);
    EXPECT_EQ(ball->lastTableSide(), std::optional<std::string>("UserSideTable"));
}

// ---- a ball at rest

struct RestCase {
    const char* label;
    const char* batStatus;
    char lastHalf;  // 'U', 'A', or 0: none touched
    Vec3 at;        // where it lies; {0, -1, 0} and {0, -2, 0}: the first and the second serve spot
    float seconds;
    Scorer scorer;
    bool ends;
};

class BallAtRest : public MatchTest, public ::testing::WithParamInterface<RestCase> {};

// A classic ball lying still in an open rally, away from the serve spots, for 2 s ends the rally
// as its fourth contact would; under or beside the table nothing else would end it.
TEST_P(BallAtRest, DecidesTheRallyAfterTwoSecondsAsTheFourthContactWould) {
    const RestCase& c = GetParam();
    ball->batStatus = c.batStatus;
    if (c.lastHalf) ballTouches(c.lastHalf == 'U' ? *userTable : *aiTable);
    ballBody->setUseGravity(false);
    ballBody->setVelocity(Vec3(0.0f));
    ballObj->transform().setPosition(c.at.y == -1.0f   ? kFirstSpot
                                     : c.at.y == -2.0f ? kSecondSpot
                                                       : c.at);
    frames(static_cast<int>(c.seconds * 50.0f + 0.5f), 0.02f);
    EXPECT_EQ(user->points, c.scorer == Scorer::Player ? 1 : 0);
    EXPECT_EQ(ai->points, c.scorer == Scorer::Computer ? 1 : 0);
    EXPECT_EQ(ball->resets(), c.ends ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Rally, BallAtRest,
    ::testing::Values(
        RestCase{"UnderTheTableAfterTheComputersHalf",
                 "ubat",
                 'A',
                 {0.3f, 0.2f, 0.5f},
                 2.2f,
                 Scorer::Player,
                 true},
        RestCase{"BesideTheTableAfterThePlayersHalf",
                 "abat",
                 'U',
                 {2.6f, 0.2f, -1.0f},
                 2.2f,
                 Scorer::Computer,
                 true},
        RestCase{"NoHalfTouchedGoesAgainstThePlayerWhoStruckLast",
                 "ubat",
                 0,
                 {0.2f, 0.2f, -0.5f},
                 2.2f,
                 Scorer::Computer,
                 true},
        RestCase{"NoHalfTouchedGoesAgainstTheComputerWhenItStruckLast",
                 "abat",
                 0,
                 {0.2f, 0.2f, 0.5f},
                 2.2f,
                 Scorer::Player,
                 true},
        RestCase{"NotYetTwoSeconds", "ubat", 'A', {0.3f, 0.2f, 0.5f}, 1.8f, Scorer::Nobody, false},
        RestCase{
            "AtTheFirstServeSpot", "ubat", 'A', {0.0f, -1.0f, 0.0f}, 3.0f, Scorer::Nobody, false},
        RestCase{
            "AtTheSecondServeSpot", "abat", 'U', {0.0f, -2.0f, 0.0f}, 3.0f, Scorer::Nobody, false}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(MatchTest, ABallAtRestInProModeIsLeftToTheFloorRule) {
    GameManager::Instance().pro = true;
    ball->pro = true;
    ball->batStatus = "ubat";
    ballTouches(*aiTable);
    ballBody->setUseGravity(false);
    ballBody->setVelocity(Vec3(0.0f));
    ballObj->transform().setPosition({0.3f, 0.2f, 0.5f});
    frames(150, 0.02f);
    EXPECT_EQ(ball->resets(), 0);
}

// ---- the height ceiling

struct CeilingCase {
    float y, expected;
};

class Ceiling : public MatchTest, public ::testing::WithParamInterface<CeilingCase> {};

TEST_P(Ceiling, KeepsTheBallAtOrBelowTwoPointTwoEveryFrameAndAfterUpdates) {
    const auto [y, expected] = GetParam();
    for (bool late : {false, true}) {
        ballObj->transform().setPosition({0.7f, y, -1.3f});
        ballBody->setVelocity({0.5f, 3.0f, -2.0f});
        if (late)
            ball->onLateUpdate();
        else
            ball->onUpdate();
        EXPECT_TRUE(near(ballObj->transform().position(), {0.7f, expected, -1.3f}, 0.0f))
            << (late ? "late" : "update");
        EXPECT_TRUE(near(ballBody->velocity(), {0.5f, 3.0f, -2.0f}))
            << "the velocity is not touched";
    }
}

INSTANTIATE_TEST_SUITE_P(Ball, Ceiling,
                         ::testing::Values(CeilingCase{2.3f, 2.2f}, CeilingCase{9.0f, 2.2f},
                                           CeilingCase{2.2f, 2.2f}, CeilingCase{1.5f, 1.5f}));

// ---- the serve

TEST_F(MatchTest, ServeAddsDownForwardAndBallRightImpulses) {
    auto& server = rt.createObject("Server");
    server.transform().setEulerAngles({0.0f, 30.0f, 0.0f});
    ballBody->setVelocity({1.0f, 0.0f, 0.0f});  // not cleared by the serve
    const Vec3 right = ballObj->transform().right();

    ball->Serve(&server.transform());

    const Vec3 expected =
        Vec3(1.0f, 0.0f, 0.0f) +
        (Vec3(0.0f, -2.7f, 0.0f) + server.transform().forward() * 12.0f + right * 2.8f) / kBallMass;
    EXPECT_TRUE(near(ballBody->velocity(), expected));
    EXPECT_TRUE(ballBody->useGravity());
    EXPECT_TRUE(ball->reset);
    EXPECT_TRUE(ball->inServePhase());
    EXPECT_TRUE(ball->factor == -1 || ball->factor == 1);
    EXPECT_TRUE(ball->batStatus.empty()) << "a serve does not mark a hitter";
}

TEST_F(MatchTest, ServeArrivesAsAMessageWithThePaddlesTransform) {
    ASSERT_TRUE(ballObj->sendMessage("Serve", aiObj));
    EXPECT_TRUE(near(
        ballBody->velocity(),
        (Vec3(0.0f, -2.7f, 0.0f) + Vec3(0.0f, 0.0f, -12.0f) + ballObj->transform().right() * 2.8f) /
            kBallMass,
        1e-3f));
}

TEST_F(MatchTest, OnlyALandingOnTheComputersHalfEndsTheServePhase) {
    ball->Serve(&userObj->transform());
    ballTouches(*userTable);
    ballTouches(*wall);
    EXPECT_TRUE(ball->inServePhase());
    EXPECT_TRUE(user->firstServe);
    EXPECT_TRUE(ai->firstServe);
    EXPECT_FALSE(userBody->isKinematic());
    EXPECT_TRUE(aiCollider->isTrigger());

    ballTouches(*aiTable);
    EXPECT_FALSE(ball->inServePhase());
    EXPECT_FALSE(user->firstServe);
    EXPECT_TRUE(userBody->isKinematic());
    EXPECT_FALSE(ai->firstServe);
    EXPECT_TRUE(aiBody->isKinematic());
    EXPECT_FALSE(aiCollider->isTrigger());
    EXPECT_EQ(ball->lastTableSide(), std::optional<std::string>("AiSideTable"));
}

TEST_F(MatchTest, LandingOnTheComputersHalfOutsideTheServePhaseLeavesThePaddlesAlone) {
    ballTouches(*aiTable);  // no serve yet
    EXPECT_TRUE(user->firstServe);
    EXPECT_TRUE(ai->firstServe);
    EXPECT_FALSE(userBody->isKinematic());
    EXPECT_TRUE(aiCollider->isTrigger());
}

// ---- the reset and the next server

TEST_F(MatchTest, ServeChangesSidesEveryTwoPointsThroughDeuce) {
    // Alternate winners: 10-10 after 20 points, then advantage and back, never decided. Each rally
    // is reset twice, as a net fault and the bounce rule may both do: the server must not flip.
    for (int total = 1; total <= 26; ++total) {
        score(total % 2 == 1 ? "P" : "C");
        ball->Reset();
        ball->Reset();
        ASSERT_FALSE(gc->game_over);
        const bool computerServes = (total / 2) % 2 == 1;  // player 1-2, computer 3-4, ...
        EXPECT_EQ(ball->ai_serve, computerServes) << "after point " << total;
        EXPECT_TRUE(
            near(ballObj->transform().position(), computerServes ? kSecondSpot : kFirstSpot, 0.0f))
            << "after point " << total;
    }
}

TEST_F(MatchTest, ResetWithoutAPointKeepsTheServer) {
    ball->Reset();  // total 0: the player serves first, and again
    EXPECT_FALSE(ball->ai_serve);
    EXPECT_FALSE(ai->isInvoking("StartMove"));

    score("PC");  // total 2: the computer's turn, however often the ball is reset
    ball->Reset();
    ball->Reset();
    EXPECT_TRUE(ball->ai_serve);
    EXPECT_TRUE(near(ballObj->transform().position(), kSecondSpot, 0.0f));
}

TEST_F(MatchTest, BallWaitingForItsServeScoresNothingUntilServed) {
    // Contacts still reported from the step in which the rally was reset charge nobody.
    ball->batStatus = "ubat";
    ball->Reset();
    for (int i = 0; i < 4; ++i) ballTouches(*aiTable);
    EXPECT_EQ(user->points + ai->points, 0);
    EXPECT_FALSE(ball->rallyOpen());

    ball->Serve(&userObj->transform());
    EXPECT_TRUE(ball->rallyOpen());
    for (int i = 0; i < 4; ++i) ballTouches(*aiTable);
    EXPECT_EQ(user->points, 1);
}

TEST_F(MatchTest, ResetPutsTheBallToRestAndBothPaddlesBackToWaiting) {
    ballObj->transform().setPosition({1.0f, 1.2f, 0.5f});
    ballBody->setUseGravity(true);
    ballBody->setVelocity({2.0f, 1.0f, -4.0f});
    aiObj->transform().setPosition({2.0f, 1.8f, 4.4f});
    rallyUnderway();
    userBody->setKinematic(true);
    aiBody->setKinematic(true);
    aiCollider->setTrigger(false);
    ball->batStatus = "abat";
    AI_Player::move = true;
    score("PC");  // total 2: the computer serves next

    ball->Reset();
    EXPECT_TRUE(ball->ai_serve);
    EXPECT_FALSE(ball->reset);
    EXPECT_FALSE(ballBody->useGravity());
    EXPECT_TRUE(near(ballBody->velocity(), Vec3(0.0f)));
    EXPECT_TRUE(near(ballObj->transform().position(), kSecondSpot, 0.0f));
    EXPECT_TRUE(near(aiObj->transform().position(), kAiHome, 0.0f));
    EXPECT_TRUE(ai->firstServe);
    EXPECT_TRUE(user->firstServe);
    EXPECT_FALSE(AI_Player::move);
    EXPECT_TRUE(aiCollider->isTrigger());
    EXPECT_FALSE(aiBody->isKinematic());
    EXPECT_FALSE(userBody->isKinematic());
    EXPECT_EQ(ball->batStatus, "abat") << "the last-hitter mark carries over";
    EXPECT_TRUE(ai->isInvoking("StartMove")) << "the computer is asked to serve";
}

TEST_F(MatchTest, ComputerStartsMovingToServeTwoSecondsOfScaledTimeAfterTheRequest) {
    ai->AIServe();
    frames(4, 0.25f);  // 1 s
    rt.setTimeScale(0.0f);
    frames(20, 0.25f);  // paused: no time passes
    EXPECT_FALSE(AI_Player::move);
    rt.setTimeScale(1.0f);
    frames(3, 0.25f);  // 1.75 s
    EXPECT_FALSE(AI_Player::move);
    frames(1, 0.25f);  // 2 s
    EXPECT_TRUE(AI_Player::move);
}

TEST_F(MatchTest, ScheduledServeStartIsDroppedByALaterReset) {
    ai->AIServe();
    frames(4, 0.25f);
    ai->Reset();
    frames(8, 0.25f);
    EXPECT_FALSE(AI_Player::move) << "the start belonged to the rally that was reset";
}

TEST_F(MatchTest, ComputerServesTwoSecondsAfterTheLastResetOfItsRally) {
    score("PC");  // the computer's turn to serve
    ball->Reset();
    frames(4, 0.25f);
    ball->Reset();  // the same rally reset again a second later
    frames(7, 0.25f);
    EXPECT_FALSE(AI_Player::move) << "the first reset's start must not fire";
    frames(1, 0.25f);
    EXPECT_TRUE(AI_Player::move);

    AI_Player::move = false;  // as the computer's serve leaves it
    frames(12, 0.25f);
    EXPECT_FALSE(AI_Player::move) << "one start per reset, not one per request";
}

}  // namespace
}  // namespace match_test
