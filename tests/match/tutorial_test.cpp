// The tutorial's numbered messages with their three-second gaps, and the game-over panel.
#include <gtest/gtest.h>

#include "career/level_manager.h"
#include "match/game_over.h"
#include "match/game_tutorial.h"
#include "match/register.h"
#include "platform/audio/audio.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "state/game_manager.h"

namespace {

// Drives the tutorial and the game-over panel in a small runtime built in code, without a scene
// file. The fixture creates the controller with its level, a message panel and three messages, and
// runs one frame so the tutorial starts. Tests then complete messages by number and step time in
// tenths of a second to look at both sides of each gap.
class TutorialTest : public ::testing::Test {
  protected:
    void SetUp() override {
        GameManager::Instance().GameStatus.reset();
        registerMatchComponents();
        rt.setService(std::make_shared<engine::AudioSystem>());
        auto& gc = rt.createObject("GameController");
        gc.setTag("GameController");
        level = &gc.addComponent<LevelManager>();
        level->Levels.resize(1);
        auto& panel = rt.createObject("MsgPanel");
        panel.setActive(false);
        auto& t = rt.createObject("Tutorial");
        tutorial = &t.addComponent<GameTutorial>();
        tutorial->MsgPanel = panel.ref();
        for (const char* name : {"Msg1", "Msg2", "Msg3"}) {
            auto& m = rt.createObject(name);
            m.setActive(false);
            tutorial->Instruction.push_back(m.ref());
        }
        rt.frame(0.1f);  // start: the first message shows
        // Two, so that the finished tutorial takes it to 1 and the level stays undecided.
        level->Objectives = 2;
    }
    void seconds(float s) {
        // Adding a half rounds to the nearest frame; plain truncation could lose one when the
        // product falls just under a whole number. 2.9 gives 29 frames.
        for (int i = 0; i < static_cast<int>(s * 10.0f + 0.5f); ++i) rt.frame(0.1f);
    }
    bool shown(const char* name) { return rt.findByPath(name)->activeSelf(); }

    engine::Runtime rt;
    LevelManager* level = nullptr;
    GameTutorial* tutorial = nullptr;
};

TEST_F(TutorialTest, MessagesComeOneByOneThreeSecondsApartAndTheLastCountsAsAnObjective) {
    EXPECT_TRUE(shown("MsgPanel"));
    EXPECT_TRUE(shown("Msg1"));
    tutorial->ShowInstruction(1);
    EXPECT_FALSE(shown("Msg1"));
    tutorial->ShowInstruction(1);  // again during the gap: ignored
    seconds(2.9f);
    EXPECT_FALSE(shown("MsgPanel"));
    EXPECT_FALSE(shown("Msg2"));
    seconds(0.1f);
    EXPECT_TRUE(shown("Msg2"));
    tutorial->ShowInstruction(3);  // not the message on screen
    EXPECT_TRUE(shown("Msg2"));
    tutorial->ShowInstruction(2);
    seconds(3.0f);
    EXPECT_TRUE(shown("Msg3"));
    tutorial->ShowInstruction(3);
    seconds(2.9f);
    EXPECT_EQ(level->Objectives, 2);
    seconds(0.1f);
    EXPECT_EQ(level->Objectives, 1);  // one objective left: the level goes on
    EXPECT_FALSE(level->decided());
    tutorial->ShowInstruction(4);  // done: nothing more happens
    seconds(3.0f);
    EXPECT_EQ(level->Objectives, 1);
}

TEST_F(TutorialTest, CompletingAMessageWhilePausedRestartsTime) {
    // With time stopped the gap could not run out, so completing a message has to set the scale
    // back to 1.
    rt.setTimeScale(0.0f);
    tutorial->ShowInstruction(1);
    EXPECT_EQ(rt.timeScale(), 1.0f);
    seconds(3.0f);
    EXPECT_TRUE(shown("Msg2"));
}

TEST(GameOverPanel, AsksForAnInterstitialEachTimeItIsShown) {
    std::vector<std::string> lines;
    // Turned on explicitly, because the log switch is global and the lines are the evidence here.
    engine::log::setEnabled(true);
    engine::log::setSink(
        [&](engine::log::Level, std::string_view l, bool) { lines.emplace_back(l); });
    engine::Runtime rt;
    registerMatchComponents();
    auto& panel = rt.createObject("LevelFailed");
    // Hidden before the component is added, so the two activations in the loop are the only
    // showings.
    panel.setActive(false);
    panel.addComponent<GameOver>();
    for (int i = 0; i < 2; ++i) {
        panel.setActive(true);
        panel.setActive(false);
    }
    // The sink refers to a local vector and must be gone before the test returns.
    engine::log::setSink({});
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "游戏结束"), 2);
}

}  // namespace
