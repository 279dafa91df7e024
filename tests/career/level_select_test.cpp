// The level-select screen's locking, its start of a level with the loading bar, and the dots.
#include "career/level_select.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "career/level_manager.h"
#include "platform/core/runtime.h"
#include "state/game_manager.h"
#include "state/preferences.h"

namespace fs = std::filesystem;

namespace {

// Writes down the loading bar's value after every frame's updates.
class BarProbe : public engine::Component {
  public:
    engine::Ref<engine::Slider> bar;
    // Not checked before use, so it must be set before the first frame in which `bar` is valid.
    std::vector<float>* seen = nullptr;
    void onLateUpdate() override {
        if (bar) seen->push_back(bar->value);
    }
};

class LevelSelectTest : public ::testing::Test {
  protected:
    void SetUp() override {
        registerCareerComponents();
        engine::registerUiComponents();
        // Drops any store an earlier test left attached, so the unlocked level comes only from
        // what a test sets.
        Preferences::attach(nullptr);
        dir = fs::temp_directory_path() / ("tt_select_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        std::ofstream(dir / "match.json") << R"({"objects": [{"name": "Match"}]})";
        std::string error;
        // A scene with the single object "Match" takes the place of the real match under the name
        // GamePlay, so a finished load can be told by the scene's name.
        rt.setBuildList(*engine::BuildList::make({{2, "GamePlay", dir / "match.json"}}, error));
        auto& screen = rt.createObject("Select");
        select = &screen.addComponent<LevelSelect>();
        // Button i belongs to level i + 1, so the list must be filled in level order.
        for (int i = 0; i < 10; ++i)
            select->LevelButtons.push_back(rt.createObject("Level" + std::to_string(i + 1))
                                               .addComponent<engine::Button>()
                                               .refAs<engine::Button>());
        bar = &rt.createObject("Bar").addComponent<engine::Slider>();
        select->FillBar = bar->refAs<engine::Slider>();
        auto& load = rt.createObject("Loading");
        load.setActive(false);
        select->Load_Screen = load.ref();
    }
    void TearDown() override { fs::remove_all(dir); }
    std::vector<bool> usable() {
        std::vector<bool> out;
        for (auto& b : select->LevelButtons) out.push_back(b->interactable);
        return out;
    }

    fs::path dir;
    engine::Runtime rt;
    LevelSelect* select = nullptr;
    engine::Slider* bar = nullptr;
};

TEST_F(LevelSelectTest, ButtonsPastTheHighestUnlockedLevelAreLocked) {
    struct Case {
        int unlocked;
        bool locked;
        // With 12 levels unlocked and only 10 buttons the count stays at 10: the locking must not
        // run past the list. With `locked` false all ten are usable, whatever is unlocked.
        int usableCount;
    } cases[] = {{1, true, 1}, {3, true, 3}, {12, true, 10}, {1, false, 10}};
    for (const auto& c : cases) {
        // The cases share the same buttons, so locks set by the case before are lifted first.
        for (auto& b : select->LevelButtons) b->interactable = true;
        Preferences::Instance().Level(c.unlocked);
        select->Locked = c.locked;
        // Called directly rather than through a frame, so that it runs again for every case.
        select->onStart();
        const auto u = usable();
        EXPECT_EQ(std::count(u.begin(), u.end(), true), c.usableCount)
            << c.unlocked << " " << c.locked;
        // The count alone does not say which buttons are open; level 1 has to be among them.
        EXPECT_TRUE(u.front());
    }
}

TEST_F(LevelSelectTest, PlayLevelSetsTheGameStateAndFillsTheBarAsTheMatchLoads) {
    rt.frame(0.1f);
    EXPECT_EQ(bar->value, 0.0f);
    select->PlayLevel(4);
    EXPECT_EQ(GameManager::Instance().CurrentLevel, 4);
    EXPECT_EQ(GameManager::Instance().SessionStatus, 1);
    EXPECT_TRUE(rt.findByPath("Loading")->activeSelf());
    EXPECT_EQ(rt.find("Match"), nullptr);  // nothing loaded yet
    std::vector<float> seen;
    // Added after PlayLevel, so it records only the bar's values during the load.
    auto& probe = rt.createObject("Probe").addComponent<BarProbe>();
    probe.bar = bar->refAs<engine::Slider>();
    probe.seen = &seen;
    // The limit of 10 frames ends the test with a failure instead of a hang if the scene never
    // changes.
    for (int i = 0; i < 10 && rt.sceneName() != "GamePlay"; ++i) rt.frame(0.1f);
    EXPECT_EQ(rt.sceneName(), "GamePlay");
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(seen.back(), 1.0f);  // 0.9 of the load already shows a full bar
    // The bar jumps to full once the load reaches 0.9, so a value from 0.9 up to just below 1
    // would mean raw progress was shown.
    for (float v : seen) EXPECT_TRUE(v == 1.0f || v < 0.9f) << v;
}

TEST(LoadingDots, CycleEveryThreeTenthsAndStandStillWhilePaused) {
    registerCareerComponents();
    engine::Runtime rt;
    auto& o = rt.createObject("Loading");
    auto& text = o.addComponent<engine::Text>();
    o.addComponent<loadingAnimation>().Loading_text = "w";
    std::vector<std::string> shown;
    for (int i = 0; i < 6; ++i) {
        // The short first frame only starts the animation, which shows one dot at once. Each later
        // frame of 0.3 s is one step, and after four dots comes the bare text, so the cycle has
        // five states.
        rt.frame(i == 0 ? 0.01f : 0.3f);
        shown.push_back(text.text);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"w.", "w..", "w...", "w....", "w", "w."}));
    rt.setTimeScale(0.0f);
    for (int i = 0; i < 5; ++i) rt.frame(0.3f);
    EXPECT_EQ(text.text, "w.");
}

}  // namespace
