// The instant replay on the shipped match: a long point is offered, and watching it shows the
// recorded ball and paddle places frame by frame (nothing simulated again), at half speed, from
// the side camera, with the match stopped; skipping puts everything back.
#include <vector>

#include "match/autoplay_player.h"
#include "match/human_player.h"
#include "match/instant_replay.h"
#include "match/ping_pong_ball.h"
#include "shipped_match.h"

namespace match_test {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

class Replay : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override {
        shipped_match::setUpPlainMatch(1);
        GameManager::Instance().pro = GetParam();
    }
    void TearDown() override { shipped_match::tearDownMatch(); }
};

TEST_P(Replay, ShowsTheRecordedPointAsItWasAndPutsTheMatchBack) {
    engine::Runtime rt(engine::Runtime::Options{.seed = 7, .headless = true});
    ASSERT_TRUE(shipped_match::prepare(rt));
    ASSERT_TRUE(rt.loadScene("GamePlay"));
    auto* replay = rt.findComponent<InstantReplay>();
    ASSERT_NE(replay, nullptr);
    replay->recordHeadless = true;  // a headless run records nothing unless asked
    rt.frame(kFrame);
    auto* autoplay = rt.findComponent<AutoplayPlayer>();
    auto* level = rt.findComponent<LevelManager>();
    ASSERT_TRUE(replay && autoplay && level);
    autoplay->setEnabled(true);
    level->HideInstruction();
    engine::SceneObject* offer = rt.findByPath("ReplayCanvas/ReplayOffer");
    ASSERT_NE(offer, nullptr);

    // Play until a point of four strokes or more has been offered.
    int frames = 0;
    while (!offer->activeSelf() && frames < 60 * 600) rt.frame(kFrame), ++frames;
    ASSERT_TRUE(offer->activeSelf()) << "no long point in ten minutes";
    EXPECT_GE(replay->lastPointStrokes(), replay->minStrokes);
    const std::vector<InstantReplay::Frame> recorded = replay->lastPoint();
    ASSERT_GT(recorded.size(), 60u);

    engine::SceneObject* ball = rt.find("Ball");
    engine::SceneObject* camera = rt.find("Main Camera");
    const engine::Vec3 ballBefore = ball->transform().position();
    const engine::Vec3 cameraBefore = camera->transform().position();
    const double gameTime = rt.time().time;
    replay->Watch();
    EXPECT_TRUE(replay->playing());
    EXPECT_FALSE(offer->activeSelf());
    EXPECT_TRUE(rt.findByPath("ReplayCanvas/ReplayBar")->activeSelf());
    EXPECT_EQ(camera->transform().position(), replay->sidePosition);

    // Every recorded frame is shown, each for two frames at half speed, at exactly its place.
    std::vector<int> shownFor(recorded.size(), 0);
    int mismatches = 0, steps = 0;
    while (replay->playing() && steps < 60 * 120) {
        rt.frame(kFrame);
        ++steps;
        if (!replay->playing()) break;
        const auto k = static_cast<std::size_t>(replay->shownFrame());
        ++shownFor[k];
        if (ball->transform().position() != recorded[k].ball ||
            rt.find("PlayerPaddle")->transform().position() != recorded[k].player ||
            rt.find("AiPaddle")->transform().position() != recorded[k].ai)
            ++mismatches;
    }
    EXPECT_FALSE(replay->playing()) << "the playback ends by itself";
    EXPECT_EQ(mismatches, 0);
    int unseen = 0;
    for (std::size_t k = 0; k + 1 < shownFor.size(); ++k) unseen += shownFor[k] == 0;
    EXPECT_EQ(unseen, 0) << "no frame skipped";
    const double recordedSeconds = recorded.back().time - recorded.front().time;
    EXPECT_NEAR(steps * kFrame, recordedSeconds * 2.0, 0.1) << "half speed";
    EXPECT_EQ(rt.time().time, gameTime) << "the match stood still";
    EXPECT_EQ(ball->transform().position(), ballBefore);
    EXPECT_EQ(camera->transform().position(), cameraBefore);
    EXPECT_EQ(rt.timeScale(), 1.0f);
    EXPECT_EQ(replay->lastPoint().size(), recorded.size()) << "kept for another look";

    // Skipping part-way puts the match back at once.
    replay->Watch();
    for (int i = 0; i < 30; ++i) rt.frame(kFrame);
    replay->Skip();
    EXPECT_FALSE(replay->playing());
    EXPECT_EQ(ball->transform().position(), ballBefore);
    EXPECT_EQ(rt.timeScale(), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(BothModes, Replay, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Pro" : "Classic"; });

}  // namespace
}  // namespace match_test
