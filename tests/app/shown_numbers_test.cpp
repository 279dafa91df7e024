// What the shipped scenes show is what the game charges and grants: each store label's price is
// what its buy control takes, and the rewards written on the menu and the outcome panels are what
// the code pays. The numbers are written once, in the scene generators; this catches a label and a
// charge that drift apart.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/game_app.h"
#include "career/level_manager.h"
#include "menu/main_menu.h"
#include "platform/audio/audio.h"
#include "platform/core/runtime.h"
#include "platform/physics/physics_world.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "state/preferences.h"
#include "support/temp_preferences.h"

namespace {

class ShownNumbers : public ::testing::Test {
  protected:
    void load(const char* scene) {
        app::registerComponents();
        rt.setAssetRoot(app::findAssetRoot());
        engine::PhysicsWorld::install(rt);
        rt.setService(std::make_shared<engine::AudioSystem>());
        ASSERT_TRUE(rt.loadBuildList(rt.assetRoot() / "scenes" / "build.json"));
        ASSERT_TRUE(rt.loadScene(scene)) << scene;
        rt.frame(1.0f / 60.0f);
    }
    std::string text(const std::string& path) {
        engine::SceneObject* o = rt.findByPath(path);
        auto* t = o ? o->getComponent<engine::Text>() : nullptr;
        return t ? t->text : "<no text at " + path + ">";
    }
    // The number after `before` in the text at `path`, -1 when it has none.
    int numberIn(const std::string& path, const std::string& before) {
        const std::string t = text(path);
        const auto at = t.find(before);
        if (at == std::string::npos) return -1;
        const auto digits = t.find_first_of("0123456789", at + before.size());
        return digits == at + before.size() ? std::stoi(t.substr(digits)) : -1;
    }

    testing_support::TempPreferences prefs;
    engine::Runtime rt{engine::Runtime::Options{.headless = true}};
};

TEST_F(ShownNumbers, EveryStoreLabelIsWhatItsBuyControlCharges) {
    load("MainMenu");
    Preferences& saved = Preferences::Instance();
    for (auto [list, entry, count] : {std::tuple{"Canvas/SelectTable/", "Table", 6},
                                      std::tuple{"Canvas/SelectRacket/", "Racket", 8}}) {
        for (int n = 1; n < count; ++n) {
            const std::string at = list + (entry + std::to_string(n));
            SCOPED_TRACE(at);
            const std::string label = text(at + "/Price");
            ASSERT_FALSE(label.empty());
            saved.Coins(1'000'000);
            engine::SceneObject* buy = rt.findByPath(at + "/Buy");
            ASSERT_TRUE(buy && buy->getComponent<engine::Button>());
            buy->getComponent<engine::Button>()->click();
            EXPECT_EQ(std::to_string(1'000'000 - saved.Coins()), label);
        }
    }
}

TEST_F(ShownNumbers, TheVideosRewardIsWhatTheMenuSaysItPays) {
    load("MainMenu");
    auto* menu = rt.findComponent<MainMenu>();
    ASSERT_TRUE(menu);
    EXPECT_GT(menu->VideoReward, 0);
    EXPECT_EQ(numberIn("Canvas/Menu/WatchVideo/Label", "+"), menu->VideoReward);
    EXPECT_EQ(numberIn("Canvas/EnoughCoins/Message", "获得 "), menu->VideoReward);

    // The offer's dialog names the same figure.
    menu->WatchVideo();
    rt.frame(1.0f / 60.0f);
    engine::SceneObject* dialog = rt.findByPath("AdEmpty/CustomCanvas/Panel/RewardDialog");
    ASSERT_TRUE(dialog && dialog->activeInHierarchy());
    std::string said;
    std::function<void(engine::Transform&)> read = [&](engine::Transform& t) {
        if (auto* shown = t.object().getComponent<engine::Text>()) said += shown->text + "|";
        for (std::size_t i = 0; i < t.childCount(); ++i) read(*t.child(i));
    };
    read(dialog->transform());
    EXPECT_NE(said.find("获取" + std::to_string(menu->VideoReward) + "金币"), std::string::npos)
        << said;
}

TEST_F(ShownNumbers, AWonLevelsRewardIsWhatTheOutcomePanelsSay) {
    load("GamePlay");
    auto* level = rt.findComponent<LevelManager>();
    ASSERT_TRUE(level);
    EXPECT_GT(level->WinCoins, 0);
    for (const char* panel : {"LevelComplete", "FinalComplete"})
        EXPECT_EQ(numberIn(std::string("MatchPanels/") + panel + "/Card/Reward/Amount", "+"),
                  level->WinCoins)
            << panel;
}

}  // namespace
