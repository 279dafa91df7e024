// A whole match of the shipped "GamePlay" scene, the autoplay player at the near paddle: the
// outcome panel shows the match's points, its longest rally and the player's returns, as counted
// here from the ball's own rally ends; the figures stay as they were at the decision, and the
// composed texts (those and the HUD's level) follow a language chosen afterwards. A won level's
// reward shows its "+50" beside the score bar's coins.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "career/level_manager.h"
#include "match/ai_player.h"
#include "match/autoplay_player.h"
#include "match/human_player.h"
#include "match/ping_pong_ball.h"
#include "match/shipped_match.h"
#include "menu/coin_effect.h"
#include "platform/core/log.h"
#include "platform/ui/localization.h"
#include "state/game_manager.h"
#include "support/temp_preferences.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

class OutcomeStats : public ::testing::Test {
  protected:
    void SetUp() override { shipped_match::setUpPlainMatch(0); }
    void TearDown() override {
        ASSERT_TRUE(engine::useLanguage(langs(), "zh"));
        shipped_match::tearDownMatch();
    }
    static std::filesystem::path langs() {
        return std::filesystem::path(TT_SOURCE_DIR) / "assets" / "lang";
    }
    std::string textAt(engine::Runtime& rt, const std::string& path) {
        engine::SceneObject* o = rt.findByPath(path);
        auto* t = o ? o->getComponent<engine::Text>() : nullptr;
        return t ? t->text : "<no text at " + path + ">";
    }

    testing_support::TempPreferences prefs;  // a won level pays coins
};

TEST_F(OutcomeStats, ThePanelShowsTheMatchAsPlayedAndTheTextsFollowTheLanguage) {
    engine::Runtime rt(engine::Runtime::Options{.seed = 3, .headless = true});
    ASSERT_TRUE(shipped_match::prepare(rt));
    ASSERT_TRUE(rt.loadScene("GamePlay"));
    rt.frame(kFrame);
    auto* ball = rt.findComponent<PingPong_Ball>();
    auto* human = rt.findComponent<Human_Player>();
    auto* ai = rt.findComponent<AI_Player>();
    auto* level = rt.findComponent<LevelManager>();
    auto* autoplay = rt.findComponent<AutoplayPlayer>();
    ASSERT_TRUE(ball && human && ai && level && autoplay);
    EXPECT_EQ(textAt(rt, "Canvas/ScoreBar/Level"), "第2关");
    EXPECT_EQ(textAt(rt, "MatchPanels/CoinGain"), "") << "nothing at the scene's start";
    autoplay->setEnabled(true);
    level->HideInstruction();

    // Rallies counted here by the ball's resets: every serve and stroke between two resets.
    auto shots = [&] { return human->serves() + human->strokes() + ai->serves() + ai->strokes(); };
    int resets = ball->resets();
    int shotsAtReset = shots();
    int longest = 0;
    while (!level->decided() && rt.time().time < 900.0) {
        rt.frame(kFrame);
        longest = std::max(longest, shots() - shotsAtReset);
        if (ball->resets() != resets) {
            resets = ball->resets();
            shotsAtReset = shots();
        }
    }
    ASSERT_TRUE(level->decided());
    const int playerPoints = human->points, computerPoints = ai->points;
    const int returns = human->strokes();
    EXPECT_GE(std::max(playerPoints, computerPoints), 11);
    EXPECT_GE(longest, 3) << "a match with some rallies in it";
    EXPECT_GT(returns, 0);

    for (int i = 0; i < 30; ++i) rt.frame(kFrame);  // the panel comes up after 0.1 s
    const std::string panel =
        std::string("MatchPanels/") + (level->lost() ? "LevelFailed" : "LevelComplete");
    ASSERT_TRUE(rt.findByPath(panel)->activeSelf()) << panel;
    const std::string score =
        "比分 " + std::to_string(playerPoints) + ":" + std::to_string(computerPoints);
    EXPECT_EQ(textAt(rt, panel + "/Card/Stats/Score"), score);
    EXPECT_EQ(textAt(rt, panel + "/Card/Stats/LongestRally"),
              "最长回合 " + std::to_string(longest) + " 拍");
    EXPECT_EQ(textAt(rt, panel + "/Card/Stats/Returns"), "回球 " + std::to_string(returns) + " 次");
    EXPECT_EQ(textAt(rt, "MatchPanels/CoinGain"), level->lost() ? "" : "+50");

    // Chosen in the settings after the match: the composed texts are made again, same figures.
    ASSERT_TRUE(engine::useLanguage(langs(), "en"));
    rt.frame(kFrame);
    EXPECT_EQ(textAt(rt, "Canvas/ScoreBar/Level"), "Level 2");
    EXPECT_EQ(textAt(rt, panel + "/Card/Stats/Score"),
              "Score " + std::to_string(playerPoints) + ":" + std::to_string(computerPoints));
    EXPECT_EQ(textAt(rt, panel + "/Card/Stats/LongestRally"),
              "Longest rally " + std::to_string(longest) + " shots");
    EXPECT_EQ(textAt(rt, panel + "/Card/Stats/Returns"), "Returns " + std::to_string(returns));
    EXPECT_EQ(level->stats().returns, returns) << "frozen at the decision";
}

}  // namespace
