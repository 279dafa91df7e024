// The match's scoring: a game to 11, deuce at 10-10, two points in a row from deuce; the outcome
// reported to the level manager; points after the match is decided dropped.
#include <cstdlib>

#include "match_fixture.h"

namespace match_test {
namespace {

// Feeds strings of points into a match and compares the counters, the score texts, the deuce and
// advantage flags and the level's outcome with the rules. A table of sequences runs through one
// parameterised body, so a new rule case needs just a row. The tests after it cover what a row
// can't express: points scored once the match is over, and a level with more than one objective.
// The outcome lands in the level and in the GameManager singleton, which lives as long as the
// process, so its first values are checked in a process of their own.
std::string repeat(std::string_view s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// The points alternate, so neither side is ever more than one ahead on the way, and letters
// appended to this string start exactly at deuce.
const std::string kTenAll = repeat("PC", 10);  // 10-10: deuce

// The rows fill these fields by position. Swapping two of the bools or the two counters would
// still compile and silently change what each row expects.
struct ScoreCase {
    // Becomes the end of the test's name, so it must be unique in the suite and hold only letters
    // and digits.
    const char* label;
    std::string points;  // 'P' player, 'C' computer, from 0-0
    // Raw counters: a lost advantage is 11-11 here, not a return to 10-10.
    int player, computer;
    // The flags as the last point leaves them. A win from deuce does not clear them: 12-10 still
    // expects deuce and the player's advantage.
    bool deuce, advantagePlayer, advantageComputer;
    enum Outcome { Running, PlayerWins, ComputerWins } outcome;
};

// MatchTest is already a test fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would add a second Test base.
class ScoringSequence : public MatchTest, public ::testing::WithParamInterface<ScoreCase> {};

TEST_P(ScoringSequence, DecidesTheMatchByTheScoringRules) {
    const ScoreCase& c = GetParam();
    score(c.points);

    EXPECT_EQ(user->points, c.player);
    EXPECT_EQ(ai->points, c.computer);
    EXPECT_EQ(userScore->text, std::to_string(c.player));
    EXPECT_EQ(aiScore->text, std::to_string(c.computer));
    EXPECT_EQ(gc->deuce_, c.deuce);
    EXPECT_EQ(gc->gp_player, c.advantagePlayer);
    EXPECT_EQ(gc->gp_ai, c.advantageComputer);
    EXPECT_EQ(gc->game_over, c.outcome != ScoreCase::Running);

    const GameManager& gm = GameManager::Instance();
    switch (c.outcome) {
        case ScoreCase::Running:
            // The one objective is still open, so the level has nothing to decide yet.
            EXPECT_EQ(level->Objectives, 1);
            EXPECT_FALSE(gm.GameStatus.has_value());
            EXPECT_FALSE(level->decided());
            break;
        case ScoreCase::PlayerWins:
            EXPECT_TRUE(gc->win_);
            // The win takes the objective count from 1 to 0, and that is what decides the level.
            EXPECT_EQ(level->Objectives, 0);
            EXPECT_FALSE(gm.GameStatus.has_value()) << "a win stores no status";
            EXPECT_TRUE(level->decided());
            EXPECT_FALSE(level->lost());
            EXPECT_EQ(played("complete"), 1);
            break;
        case ScoreCase::ComputerWins:
            EXPECT_FALSE(gc->win_);
            EXPECT_EQ(level->Objectives, 1) << "a lost match leaves the objectives";
            // This must be an ASSERT, because the next line dereferences the optional, which is
            // undefined when it is empty.
            ASSERT_TRUE(gm.GameStatus.has_value());
            EXPECT_EQ(*gm.GameStatus, "Loose");
            EXPECT_TRUE(level->decided());
            EXPECT_TRUE(level->lost());
            EXPECT_EQ(played("failed"), 1);
            break;
    }
}

// Nine pairs give 9-9, so "PP" ends 11-9 without touching deuce. From 10-10, "PCCC" runs 11-10,
// 11-11, 11-12, 11-13: the player's advantage is lost, then the computer takes two in a row. Five
// "CP" pairs after deuce reach 15-15 with no winner.
INSTANTIATE_TEST_SUITE_P(
    Match, ScoringSequence,
    ::testing::Values(ScoreCase{"PlayerElevenToNine", repeat("PC", 9) + "PP", 11, 9, false, false,
                                false, ScoreCase::PlayerWins},
                      ScoreCase{"ComputerNineToEleven", repeat("PC", 9) + "CC", 9, 11, false, false,
                                false, ScoreCase::ComputerWins},
                      ScoreCase{"PlayerElevenToNil", repeat("P", 11), 11, 0, false, false, false,
                                ScoreCase::PlayerWins},
                      ScoreCase{"ComputerElevenToNil", repeat("C", 11), 0, 11, false, false, false,
                                ScoreCase::ComputerWins},
                      ScoreCase{"TenNineThenComputerIsDeuceNotAWin", repeat("PC", 9) + "PC", 10, 10,
                                true, false, false, ScoreCase::Running},
                      ScoreCase{"TenAllIsDeuce", kTenAll, 10, 10, true, false, false,
                                ScoreCase::Running},
                      ScoreCase{"DeuceThenPlayerIsAdvantagePlayer", kTenAll + "P", 11, 10, true,
                                true, false, ScoreCase::Running},
                      ScoreCase{"DeuceThenComputerIsAdvantageComputer", kTenAll + "C", 10, 11, true,
                                false, true, ScoreCase::Running},
                      ScoreCase{"AdvantageLostGoesBackToDeuce", kTenAll + "PC", 11, 11, true, false,
                                false, ScoreCase::Running},
                      ScoreCase{"DeucePlayerPlayerWinsTwelveTen", kTenAll + "PP", 12, 10, true,
                                true, false, ScoreCase::PlayerWins},
                      ScoreCase{"DeucePlayerThenThreeComputerWinsElevenThirteen", kTenAll + "PCCC",
                                11, 13, true, false, true, ScoreCase::ComputerWins},
                      ScoreCase{"DeucePlayerComputerPlayerPlayerWinsThirteenEleven",
                                kTenAll + "PCPP", 13, 11, true, true, false, ScoreCase::PlayerWins},
                      ScoreCase{"LongDeuceKeepsCountingRawPoints", kTenAll + repeat("CP", 5), 15,
                                15, true, false, false, ScoreCase::Running}),
    [](const auto& info) { return std::string(info.param.label); });

// Runs in a fresh process (the death-test child re-executes the binary for this test alone), so
// that this is the first use of the game state.
TEST(GameState, FirstUseInAProcessHasTheInitialValues) {
    // The fast style only forks, and the child would inherit a GameManager that earlier tests may
    // have changed.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The exit code carries the verdict, since an expectation that fails inside the child is not
    // counted in the parent.
    EXPECT_EXIT(
        {
            const GameManager& gm = GameManager::Instance();
            const bool fresh = gm.CurrentLevel == 1 && !gm.GameStatus.has_value() &&
                               gm.Dificullity == 0 && gm.MyFlag == 0 && gm.OpponentFlag == 0 &&
                               !gm.isLoose() && &GameManager::Instance() == &gm;
            std::exit(fresh ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(MatchTest, PointsAfterAWonMatchChangeNothing) {
    score(repeat("P", 11));
    ASSERT_TRUE(gc->game_over);
    ASSERT_EQ(level->Objectives, 0);

    // Both sides score here, so a leak on either shows: counted, these would make it 13-3.
    score("CCPCP");
    EXPECT_EQ(user->points, 11);
    EXPECT_EQ(ai->points, 0);
    EXPECT_EQ(userScore->text, "11");
    EXPECT_EQ(aiScore->text, "0");
    EXPECT_EQ(level->Objectives, 0) << "the win is counted once";
    EXPECT_FALSE(GameManager::Instance().GameStatus.has_value());
    EXPECT_TRUE(gc->win_);
    EXPECT_FALSE(gc->deuce_ || gc->gp_player || gc->gp_ai);
    EXPECT_EQ(played("complete"), 1);
}

TEST_F(MatchTest, ScoringIgnoresACallThatReachesItAfterGameOver) {
    score(repeat("P", 11));
    // A counter that still reached 11 would lose the match if the call were not dropped.
    ai->points = 11;
    gc->AIPoint();
    gc->PlayerPoint();
    EXPECT_TRUE(gc->win_);
    EXPECT_EQ(level->Objectives, 0);
    EXPECT_FALSE(GameManager::Instance().GameStatus.has_value());
}

TEST_F(MatchTest, PointsAfterALostMatchKeepTheLossAsItIs) {
    score(repeat("C", 11));
    score("PPPP");
    EXPECT_EQ(user->points, 0);
    EXPECT_EQ(ai->points, 11);
    EXPECT_EQ(level->Objectives, 1);
    // Comparing whole optionals needs no guard: an empty status simply fails to match.
    EXPECT_EQ(GameManager::Instance().GameStatus, std::optional<std::string>("Loose"));
    EXPECT_EQ(played("failed"), 1);
}

TEST_F(MatchTest, WonMatchWithObjectivesLeftKeepsTheLevelRunningButFreezesScoring) {
    // Must be set before the points: the win lowers it by one, and 2 leaves 1, so the level stays
    // undecided.
    level->Objectives = 2;
    score(repeat("P", 11));
    EXPECT_TRUE(gc->game_over);
    EXPECT_EQ(level->Objectives, 1);
    EXPECT_FALSE(level->decided()) << "the level goes on: one objective remains";
    EXPECT_EQ(played("complete") + played("failed"), 0);

    // The match is over although the level is not, so scoring has to stop on the match's own flag.
    score("PC");
    EXPECT_EQ(user->points, 11);
    EXPECT_EQ(ai->points, 0);
    EXPECT_EQ(level->Objectives, 1);
}

}  // namespace
}  // namespace match_test
