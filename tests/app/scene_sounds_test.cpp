// The shipped scenes' controls give the player a click to hear.
#include <gtest/gtest.h>

#include "app/game_app.h"
#include "platform/audio/audio.h"
#include "platform/core/runtime.h"
#include "platform/physics/physics_world.h"
#include "platform/ui/button.h"

// The test builds a fresh runtime and audio system for each row, so the count starts at zero and
// must be exactly 1 after one click. A click already played while loading would make it 2 and fail
// the row.
TEST(ShippedScenes, ButtonsPlayTheClick) {
    app::registerComponents();
    struct Case {
        const char* scene;
        const char* button;
    } cases[] = {
        {"MainMenu", "Canvas/Menu/Play"},
        {"MainMenu", "Canvas/SelectTable/Table1/Buy"},
        {"LevelSelect", "Canvas/Levels/Grid/Level1"},
        {"GamePlay", "Canvas/PauseButton"},
        {"GamePlay", "MatchPanels/Instruction_Panel/Card/StartButton"},
    };
    for (const Case& c : cases) {
        engine::Runtime rt;
        rt.setAssetRoot(app::findAssetRoot());
        engine::PhysicsWorld::install(rt);
        auto& audio = rt.setService(std::make_shared<engine::AudioSystem>());
        ASSERT_TRUE(rt.loadBuildList(rt.assetRoot() / "scenes" / "build.json"));
        ASSERT_TRUE(rt.loadScene(c.scene)) << c.scene;
        rt.frame(1.0f / 60.0f);
        engine::SceneObject* o = rt.findByPath(c.button);
        ASSERT_TRUE(o) << c.button;
        // Pressed through the component rather than by a pointer, so the test needs neither an
        // input service nor the UI installed.
        o->getComponent<engine::Button>()->click();
        EXPECT_EQ(audio.countPlayed("sounds/click.wav"), 1) << c.scene << " " << c.button;
    }
}
