// The shipped scenes in the compact layout, screen by screen (every panel and dialog shown in
// turn, the outcome panels too): each shown control takes a fingertip, lies on the screen and
// shares no part of its hit box with another, so that a tap is never ambiguous.
#include <gtest/gtest.h>

#include "app/game_app.h"
#include "platform/audio/audio.h"
#include "platform/core/runtime.h"
#include "platform/physics/physics_world.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_report.h"

namespace {

bool overlap(const engine::UiBox& a, const engine::UiBox& b) {
    return a.min.x < b.max.x - 0.01f && b.min.x < a.max.x - 0.01f && a.min.y < b.max.y - 0.01f &&
           b.min.y < a.max.y - 0.01f;
}

bool nested(const std::string& a, const std::string& b) {
    return a.rfind(b + "/", 0) == 0 || b.rfind(a + "/", 0) == 0;
}

}  // namespace

TEST(ShippedScenes, EveryScreenFitsFingersOnPhonesAndInATallWindow) {
    app::registerComponents();
    struct Screen {
        engine::Vec2 pixels;
        float pixelsPerPoint;
    } screens[] = {{{2532, 1170}, 3}, {{2001, 1125}, 3}, {{420, 760}, 1}};
    struct Case {
        const char* scene;
        std::vector<const char*> show;  // shown in this order over the scene's start
    } cases[] = {
        {"MainMenu", {}},
        {"MainMenu", {"Canvas/Difficulty"}},
        {"MainMenu", {"Canvas/SelectTeam"}},
        {"MainMenu", {"Canvas/SelectOpponent"}},
        {"MainMenu", {"Canvas/Store"}},
        {"MainMenu", {"Canvas/TableFrame", "Canvas/SelectTable"}},
        {"MainMenu", {"Canvas/RacketFrame", "Canvas/SelectRacket"}},
        {"MainMenu", {"Canvas/EnoughCoins"}},
        {"MainMenu", {"Canvas/RateUs"}},
        {"MainMenu", {"ExitCanvas/ExitDialog"}},
        {"MainMenu", {"SettingsCanvas/Panel"}},
        {"MainMenu", {"AdEmpty/CustomCanvas/Panel/RewardDialog"}},
        {"LevelSelect", {}},
        {"GamePlay", {}},
        {"GamePlay", {"MatchPanels/Instruction_Panel"}},
        {"GamePlay",
         {"Levels/Level1", "Levels/Level1/TutorialCanvas/MsgPanel",
          "Levels/Level1/TutorialCanvas/MsgPanel/Msg1"}},
        {"GamePlay", {"Canvas/Timer", "Levels/Level4"}},
        {"GamePlay", {"MatchPanels/PausePanel"}},
        {"GamePlay", {"MatchPanels/PausePanel", "SettingsCanvas/Panel"}},
        {"GamePlay", {"ExitCanvas/GameExit"}},
        {"GamePlay", {"MatchPanels/LevelComplete"}},
        {"GamePlay", {"MatchPanels/FinalComplete"}},
        {"GamePlay", {"MatchPanels/LevelFailed"}},
    };
    for (const Screen& s : screens)
        for (const Case& c : cases) {
            engine::Runtime rt;
            rt.setAssetRoot(app::findAssetRoot());
            engine::PhysicsWorld::install(rt);
            rt.setService(std::make_shared<engine::AudioSystem>());
            rt.setScreenSize(s.pixels);
            rt.setPixelsPerPoint(s.pixelsPerPoint);
            ASSERT_TRUE(rt.loadBuildList(rt.assetRoot() / "scenes" / "build.json"));
            ASSERT_TRUE(rt.loadScene(c.scene)) << c.scene;
            rt.frame(1.0f / 60.0f);
            std::string what = std::string(c.scene) + " at " + std::to_string(int(s.pixels.x)) +
                               "x" + std::to_string(int(s.pixels.y));
            for (const char* path : c.show) {
                engine::SceneObject* o = rt.findByPath(path);
                ASSERT_TRUE(o) << path;
                o->setActive(true);
                what += std::string(" + ") + path;
            }
            const engine::Vec2 points = s.pixels / s.pixelsPerPoint;
            std::vector<engine::UiSizeEntry> controls;
            for (const auto& e : engine::uiSizes(rt))
                if (e.control && !e.covered) controls.push_back(e);
            EXPECT_FALSE(controls.empty()) << what;
            for (std::size_t i = 0; i < controls.size(); ++i) {
                const auto& a = controls[i];
                EXPECT_GE(a.box.size().x, engine::kFingerPoints - 0.01f) << what << ": " << a.path;
                EXPECT_GE(a.box.size().y, engine::kFingerPoints - 0.01f) << what << ": " << a.path;
                EXPECT_TRUE(a.box.min.x >= -0.5f && a.box.min.y >= -0.5f &&
                            a.box.max.x <= points.x + 0.5f && a.box.max.y <= points.y + 0.5f)
                    << what << ": " << a.path << " leaves the screen";
                for (std::size_t k = i + 1; k < controls.size(); ++k)
                    EXPECT_FALSE(overlap(a.box, controls[k].box) &&
                                 !nested(a.path, controls[k].path))
                        << what << ": " << a.path << " overlaps " << controls[k].path;
            }
        }
}
