// The level manager: its countdown, the outcome with its reward and unlock, the panel controls and
// the guard on saved indexes that a damaged save file can put out of range.
#include "career/level_manager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <utility>

#include "platform/audio/audio.h"
#include "platform/core/runtime.h"
#include "platform/input/input.h"
#include "platform/input/input_stage.h"
#include "state/game_manager.h"
#include "state/preferences.h"
#include "support/recorder.h"
#include "support/temp_preferences.h"

using engine::SceneObject;

namespace {

// Builds a GameController with a LevelManager by hand, without a scene file. Every panel is a bare
// object that starts inactive, so a panel found active was opened by the code under test. The
// singletons GameManager and Preferences outlive each test, while the runtime and its objects are
// made anew.
class LevelManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        GameManager& gm = GameManager::Instance();
        // GameManager is shared by the whole process, so the level and outcome left by an earlier
        // test are cleared before the manager starts.
        gm.CurrentLevel = 1;
        gm.GameStatus.reset();
        gm.MyFlag = gm.OpponentFlag = 0;
        registerCareerComponents();
        rt.setService(std::make_shared<engine::AudioSystem>());
        rt.addStage(&stage);
        auto panel = [&](const char* name) {
            SceneObject& o = rt.createObject(name);
            o.setActive(false);
            return o.ref();
        };
        SceneObject& gc = rt.createObject("GameController");
        gc.setTag("GameController");
        fx = &gc.addComponent<engine::AudioSource>();
        level = &gc.addComponent<LevelManager>();
        level->SFX_Elements.FXAudioSource = fx->refAs<engine::AudioSource>();
        level->Game_Elements.LevelComplete = panel("LevelComplete");
        level->Game_Elements.FinalComplete = panel("FinalComplete");
        level->Game_Elements.LevelFailed = panel("LevelFailed");
        level->Game_Elements.GameExit = panel("GameExit");
        level->Game_Elements.LoadingScreen = panel("LoadingScreen");
        level->Game_Elements.Timer = panel("Timer");
        level->SFX_Elements.CoundDownSFX = panel("CountDown");
        timerText = &rt.createObject("TimerText").addComponent<engine::Text>();
        level->Game_Elements.Timer_txt = timerText->refAs<engine::Text>();
        coins = &rt.createObject("Coins").addComponent<engine::Text>();
        level->Coins = coins->refAs<engine::Text>();
        // CurrentLevel counts from 1 and this list from 0: entry 1 is level 2, the only one with a
        // countdown. Tests that stay on level 1 therefore cannot lose by time.
        for (int i = 0; i < 3; ++i) level->Levels.push_back({});
        level->Levels[1].isTimeBased = true;
    }
    // `stage` is declared after `rt` and so destroyed before it; taking it out here keeps the
    // runtime from holding a pointer to a dead stage.
    void TearDown() override { rt.removeStage(&stage); }
    void seconds(float s) {
        // Adding 0.5 rounds to the nearest whole frame, so a product just below a whole number
        // does not lose one: 0.2 s gives 2 frames, 14 s gives 140.
        for (int i = 0; i < static_cast<int>(s * 10.0f + 0.5f); ++i) rt.frame(0.1f);
    }
    // The result is not checked for null, so the name must be that of an object the fixture or the
    // test has created.
    bool shown(const char* name) { return rt.findByPath(name)->activeSelf(); }

    testing_support::TempPreferences prefs;
    engine::Runtime rt;
    // Declaration order matters here: the service needs `rt` to exist, and `stage` below takes a
    // reference to `input`.
    engine::Input& input = rt.setService(std::make_shared<engine::Input>());
    engine::InputStage stage{input};
    engine::AudioSource* fx = nullptr;
    LevelManager* level = nullptr;
    engine::Text* timerText = nullptr;
    engine::Text* coins = nullptr;
};

TEST_F(LevelManagerTest, CountdownShowsMinutesAndSecondsTurnsRedAndLosesOnExactlyZero) {
    GameManager::Instance().CurrentLevel = 2;  // the timed level
    // Set before the first frame, in which the manager starts. 17 less the tick at the start gives
    // 16, one second later 15, fourteen more 1, and one more 0.
    level->LevelTime = 17.0f;
    rt.frame(0.1f);  // start: the first tick runs at once
    EXPECT_TRUE(shown("Timer"));
    EXPECT_EQ(timerText->text, "00:16");
    EXPECT_FALSE(shown("CountDown"));
    seconds(1.0f);
    EXPECT_EQ(timerText->text, "00:15");
    EXPECT_EQ(timerText->color, engine::Color(1, 0, 0, 1));
    // The sound object was still off at 00:16, so this pins its switch to the tick that reaches
    // 15.
    EXPECT_TRUE(shown("CountDown"));
    seconds(14.0f);
    EXPECT_EQ(timerText->text, "00:01");
    // One second left is not yet a loss; together with the next step this fixes the decision on
    // the tick to zero.
    EXPECT_FALSE(level->decided());
    seconds(1.0f);  // the tick that reaches 0
    EXPECT_TRUE(GameManager::Instance().isLoose());
    EXPECT_TRUE(level->decided());
    seconds(0.2f);
    EXPECT_TRUE(shown("LevelFailed"));
    EXPECT_FALSE(shown("CountDown"));
    EXPECT_EQ(Preferences::Instance().Coins(), 0);  // a lost level pays nothing
    const std::string frozen = timerText->text;
    seconds(3.0f);
    EXPECT_EQ(timerText->text, frozen);  // the countdown stopped with the outcome
}

TEST_F(LevelManagerTest, AWonLevelPaysAndUnlocksOnlyFromTheHighestUnlockedLevel) {
    struct Case {
        int current;
        int savedLevel;
        const char* panel;
        int levelAfter;
        int coinsBefore = 0;
        int coinsAfter = 50;
    } cases[] = {
        {1, 1, "LevelComplete", 2},  // the highest unlocked: the next one opens
        {2, 3, "LevelComplete", 3},  // a replay pays but unlocks nothing
        {3, 3, "FinalComplete", 3},  // the last level: never past the number of levels
        {2, 3, "LevelComplete", 3, INT32_MAX - 10, INT32_MAX},  // a full purse stays full
    };
    for (const auto& c : cases) {
        engine::Runtime local;
        local.setService(std::make_shared<engine::AudioSystem>());
        auto& o = local.createObject("GameController");
        auto& lm = o.addComponent<LevelManager>();
        lm.WinCoins = 50;
        for (const char* name : {"LevelComplete", "FinalComplete", "LevelFailed"}) {
            auto& p = local.createObject(name);
            p.setActive(false);
        }
        lm.Game_Elements.LevelComplete = local.findByPath("LevelComplete")->ref();
        lm.Game_Elements.FinalComplete = local.findByPath("FinalComplete")->ref();
        lm.Game_Elements.LevelFailed = local.findByPath("LevelFailed")->ref();
        lm.Levels.resize(3);
        Preferences::Instance().Reset();
        Preferences::Instance().Level(c.savedLevel);
        Preferences::Instance().Coins(c.coinsBefore);
        GameManager::Instance().CurrentLevel = c.current;
        GameManager::Instance().GameStatus.reset();
        local.frame(0.1f);
        lm.Objectives = 0;
        lm.OnLevelCheck();
        EXPECT_FALSE(local.findByPath(c.panel)->activeSelf()) << "shown only after 0.1 s";
        for (int i = 0; i < 3; ++i) local.frame(0.05f);
        EXPECT_TRUE(local.findByPath(c.panel)->activeSelf()) << c.current;
        EXPECT_FALSE(local.findByPath("LevelFailed")->activeSelf());
        EXPECT_EQ(Preferences::Instance().Coins(), c.coinsAfter);
        EXPECT_EQ(Preferences::Instance().Level(), c.levelAfter) << c.current;
    }
}

TEST_F(LevelManagerTest, PauseResumeBackKeyAndNextLevelAtTheEnd) {
    rt.frame(0.1f);
    auto* audio = rt.findService<engine::AudioSystem>();
    level->PauseGame();
    EXPECT_EQ(rt.timeScale(), 0.0f);
    EXPECT_TRUE(audio->paused());
    level->ResumeGame();
    EXPECT_EQ(rt.timeScale(), 1.0f);
    EXPECT_FALSE(audio->paused());

    input.pressKey(engine::Key::Escape);
    rt.frame(0.1f);
    EXPECT_TRUE(shown("GameExit"));
    EXPECT_EQ(rt.timeScale(), 0.0f);
    EXPECT_FALSE(audio->paused());  // the exit dialog does not pause the sound

    GameManager::Instance().CurrentLevel = 3;
    // `rt` is stopped by the exit dialog at this point, so the last level is tried in a runtime of
    // its own. Level 3 of three has no successor.
    engine::Runtime last;
    auto& lm = last.createObject("GameController").addComponent<LevelManager>();
    lm.Levels.resize(3);
    last.frame(0.1f);
    lm.NextLevel();  // on the last level: nothing
    EXPECT_EQ(GameManager::Instance().CurrentLevel, 3);
}

TEST_F(LevelManagerTest, BackKeyWhileLoadingIsIgnoredSoTheWaitEnds) {
    testing_support::LogCapture logs;
    rt.frame(0.1f);
    const std::pair<const char*, std::function<void()>> controls[] = {
        {"retry", [&] { level->RetryLevel(); }},
        {"menu", [&] { level->MainMenu(); }},
        {"next", [&] { level->NextLevel(); }},
    };
    for (const auto& [what, control] : controls) {
        SCOPED_TRACE(what);
        control();
        ASSERT_TRUE(shown("LoadingScreen"));
        for (int i = 0; i < 5; ++i) {  // a long press over the loading screen
            input.pressKey(engine::Key::Escape);
            rt.frame(0.1f);
            input.releaseKey(engine::Key::Escape);
        }
        EXPECT_FALSE(shown("GameExit"));
        // An exit dialog opened here would set the time scale to 0, and a wait that runs on scaled
        // time would then never end.
        EXPECT_EQ(rt.timeScale(), 1.0f);
        // Closed by hand, so that the next control has to open the loading screen itself to pass
        // the ASSERT.
        level->Game_Elements.LoadingScreen->setActive(false);
    }
    // With the 15 frames of 0.1 s from the loop, 2.5 s have passed since the retry.
    seconds(1.0f);
    EXPECT_TRUE(logs.contains("关"));  // the retry's wait ran to its end
}

TEST_F(LevelManagerTest, LeavingTheWindowPausesARunningMatchAndSilencesAStoppedOne) {
    // The fixture leaves PausePanel unset; only this test needs it, and it is in place before the
    // manager starts.
    level->PausePanel = rt.createObject("PausePanel").ref();
    level->PausePanel->setActive(false);
    auto* audio = rt.findService<engine::AudioSystem>();
    rt.frame(0.1f);
    input.setFocused(false);
    rt.frame(0.1f);
    EXPECT_TRUE(shown("PausePanel"));
    EXPECT_EQ(rt.timeScale(), 0.0f);
    EXPECT_TRUE(audio->paused());
    input.setFocused(true);
    rt.frame(0.1f);
    EXPECT_TRUE(shown("PausePanel")) << "the player resumes by hand";
    EXPECT_EQ(rt.timeScale(), 0.0f);

    // Stopped by the exit dialog: it stays the top panel, and the sound stops too.
    level->ResumeGame();
    // Closed by hand after the resume, so that the later check can tell whether losing the focus
    // opened it again.
    level->PausePanel->setActive(false);
    input.pressKey(engine::Key::Escape);
    rt.frame(0.1f);
    input.releaseKey(engine::Key::Escape);
    ASSERT_TRUE(shown("GameExit"));
    // The dialog leaves the sound on, so the pause seen after the focus is lost comes from the
    // focus alone.
    EXPECT_FALSE(audio->paused());
    input.setFocused(false);
    rt.frame(0.1f);
    EXPECT_FALSE(shown("PausePanel"));
    EXPECT_TRUE(audio->paused());
}

TEST_F(LevelManagerTest, SavedIndexesOutsideTheListsFallBackToTheFirstEntry) {
    testing_support::LogCapture logs;
    // The values go straight into the store, past the setters of Preferences, and the store is
    // then attached again so that Preferences works with the edited numbers.
    prefs.store().set("isSelectRacket", 42);  // an edited save file
    prefs.store().set("isSelectTable", -3);
    prefs.store().save();
    Preferences::attach(&prefs.store());
    auto material = std::make_shared<engine::Material>();
    level->RacketMaterial = material;
    auto first = engine::Texture::solid("first", 1, 1, {1, 0, 0, 1});
    // Two textures make 0 and 1 the only valid indexes; the saved 42 must end at entry 0.
    level->RacketSelTexture = {first, engine::Texture::solid("second", 1, 1, {0, 1, 0, 1})};
    // Level 9 is index 8, the number the log names, while three levels allow only 0 to 2.
    GameManager::Instance().CurrentLevel = 9;  // past the three levels
    rt.frame(0.1f);
    EXPECT_EQ(material->mainTexture, first);
    EXPECT_TRUE(logs.contains("racket texture 42"));
    EXPECT_TRUE(logs.contains("level 8"));
    EXPECT_EQ(Preferences::Instance().SelectRacket(), 42);  // the saved value is left as it is
}

}  // namespace
