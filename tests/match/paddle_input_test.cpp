// The drag control, the pointer-movement control and the stroke keys, driven by scripted input
// through the same input stage the game uses.
#include "match/paddle_input.h"

#include <gtest/gtest.h>

#include "match/game_controller.h"
#include "match/register.h"
#include "platform/anim/animator.h"
#include "platform/core/runtime.h"
#include "platform/input/input.h"
#include "platform/input/input_stage.h"
#include "platform/input/script.h"
#include "platform/input/script_source.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "state/game_manager.h"

namespace {
using engine::Vec3;

// Each pick surface has its own layer, so a ray masked with one bit can't hit the other surface: 1
// << 8 selects depth only, 1 << 9 side only.
constexpr int kDepthLayer = 8;
constexpr int kSideLayer = 9;

// Builds a small scene instead of loading one: a camera, a game controller, two thin pick surfaces
// and a paddle. Tests feed it text scripts through play() and then read the resulting transforms.
class PaddleInputTest : public ::testing::Test {
  protected:
    PaddleInputTest()
        : world(engine::PhysicsWorld::install(rt)),
          input(rt.setService(std::make_shared<engine::Input>())),
          stage(input) {
        rt.addStage(&stage);
        registerMatchComponents();
        engine::registerRenderComponents();
        auto& cam = rt.createObject("Main Camera");
        cam.setTag("MainCamera");
        // Tilted 30 degrees down from a height of 5, the view's central ray meets the depth
        // surface near z = -3.9, well inside its range of -7 to 1.
        cam.transform().setPosition({0, 5, -10});
        cam.transform().setEulerAngles({30, 0, 0});
        cam.addComponent<engine::Camera>();
        gc = &rt.createObject("GameController").addComponent<GameController>();

        // Depth pick: a wide floor-like plane under the play area; side pick: an upright wall
        // that follows the paddle's depth.
        depth = &rt.createObject("DepthPick");
        depth->setLayer(kDepthLayer);
        depth->transform().setPosition({0, 1.45f, -3});
        depth->addComponent<engine::BoxCollider>().setSize({12, 0.02f, 8});
        side = &rt.createObject("SidePick");
        side->setLayer(kSideLayer);
        side->transform().setPosition({0, 1.45f, -4});
        // Thin along z and 30 high, so rays from the camera meet it at the paddle's depth and the
        // hit gives the sideways place.
        side->addComponent<engine::BoxCollider>().setSize({12, 30, 0.02f});

        paddle = &rt.createObject("Paddle");
        paddle->transform().setPosition({0, 1.45f, -4});
        drag = &rt.createObject("Input").addComponent<TouchDragPaddle>();
        drag->gc_ = gc->refAs<GameController>();
        drag->paddle = paddle->ref();
        drag->x_pos_collider = side->ref();
        drag->mask_z = 1 << kDepthLayer;
        drag->mask_x = 1 << kSideLayer;
        rt.frame(1.0f / 60.0f);
    }
    // The runtime was given only the stage's address, and the stage, declared after it, is
    // destroyed first, so it must be unregistered here.
    ~PaddleInputTest() override { rt.removeStage(&stage); }

    // Parses the text, hands the script to a source owned by the stage, and steps frames until it
    // has run out, for at most 600 frames (ten seconds). A parse error or a quit request fails the
    // test. The source is removed afterwards, so successive calls don't overlap.
    void play(const std::string& text) {
        std::string error;
        auto script = engine::parseScript(text, "test.script", error);
        ASSERT_TRUE(script) << error;
        auto& src = stage.addSource(std::make_unique<engine::ScriptSource>(std::move(*script)));
        for (int i = 0; i < 600 && !src.finished() && !rt.quitRequested(); ++i)
            rt.frame(1.0f / 60.0f);
        ASSERT_FALSE(rt.quitRequested()) << rt.quitMessage();
        stage.removeSource(src);
    }
    // Where the pointer at reference pixel (x, y) points on the depth plane.
    Vec3 pickedAt(float x, float y) {
        auto* cam = engine::Camera::main(rt);
        auto hit = world.raycast(cam->screenPointToRay({x, y}), 100.0f, 1u << kDepthLayer, true);
        // A miss gives NaN, which fails any EXPECT_NEAR against it instead of passing for a real
        // place.
        return hit ? hit->point : Vec3(NAN);
    }

    // Declaration order matters: the two references are obtained from the runtime, and the stage
    // is built on the input.
    engine::Runtime rt;
    engine::PhysicsWorld& world;
    engine::Input& input;
    engine::InputStage stage;
    GameController* gc = nullptr;
    engine::SceneObject* depth = nullptr;
    engine::SceneObject* side = nullptr;
    engine::SceneObject* paddle = nullptr;
    TouchDragPaddle* drag = nullptr;
};

TEST_F(PaddleInputTest, DragMovesDepthAndSideButNeverHeight) {
    play("pointer down 640 200\nframes 1\npointer move 900 260\nframes 2\n");
    const Vec3 p = paddle->transform().position();
    EXPECT_FLOAT_EQ(p.y, 1.45f);
    EXPECT_NEAR(p.z, pickedAt(900, 260).z, 1e-3);
    EXPECT_GT(p.x, 0.5f);  // right of the middle, where the pointer is
    EXPECT_NEAR(side->transform().position().z, p.z, 1e-4);  // the side surface followed the depth

    // Released: the paddle stays where it was put.
    play("pointer up 900 260\nframes 1\npointer move 100 100\nframes 2\n");
    // Exact equality: with the pointer up, its later move must not touch the paddle at all.
    EXPECT_EQ(paddle->transform().position(), p);
}

// Set to follow an unpressed pointer (a mouse over the rally scene, whose cursor is hidden): the
// paddle stays put until the pointer first moves, then follows it pressed or not.
TEST_F(PaddleInputTest, FollowingWithoutAPressWaitsForThePointersFirstMove) {
    drag->followWithoutPress = true;
    const Vec3 start = paddle->transform().position();
    play("frames 3\n");
    EXPECT_EQ(paddle->transform().position(), start) << "the pointer has not moved yet";
    play("pointer move 900 260\nframes 2\n");
    Vec3 p = paddle->transform().position();
    EXPECT_GT(p.x, 0.5f);
    EXPECT_NEAR(p.z, pickedAt(900, 260).z, 1e-3);
    play("pointer move 300 260\nframes 2\n");
    p = paddle->transform().position();
    EXPECT_LT(p.x, -0.5f) << "and on, to the left";
    EXPECT_FLOAT_EQ(p.y, 1.45f);
}

TEST_F(PaddleInputTest, NoDragWhilePausedOrAfterTheMatch) {
    const Vec3 start = paddle->transform().position();
    rt.setTimeScale(0.0f);
    // The script ends with a release, so the second half of the test starts from a fresh press.
    play(
        "pointer down 900 200\nframes 1\npointer move 1000 250\nframes 2\npointer up 1000 "
        "250\nframes 1\n");
    EXPECT_EQ(paddle->transform().position(), start);
    // Time runs again, so only game_over can be what holds the paddle in the second half.
    rt.setTimeScale(1.0f);
    gc->game_over = true;
    play(
        "pointer down 900 200\nframes 1\npointer move 1000 250\nframes 2\npointer up 1000 "
        "250\nframes 1\n");
    EXPECT_EQ(paddle->transform().position(), start);
}

TEST_F(PaddleInputTest, AMissedPickKeepsThatCoordinate) {
    // No depth surface: only the sideways place changes.
    depth->setActive(false);
    // The pointer is not released here; the release comes in the next script, after its move.
    play("pointer down 1000 200\nframes 2\n");
    Vec3 p = paddle->transform().position();
    EXPECT_FLOAT_EQ(p.z, -4.0f);
    EXPECT_GT(p.x, 0.5f);
    // No side surface either: nothing moves.
    side->setActive(false);
    play("pointer move 200 200\nframes 2\npointer up 200 200\nframes 1\n");
    EXPECT_EQ(paddle->transform().position(), p);
}

TEST_F(PaddleInputTest, PointerMovementPushesThePaddleAlongItsOwnAxes) {
    auto& bat = rt.createObject("Bat");
    bat.transform().setPosition({0, 1.5f, -4});
    bat.transform().setEulerAngles({0, 90, 0});  // turned: "Mouse X" now moves along world -z
    auto& body = bat.addComponent<engine::RigidBody>();
    body.setUseGravity(false);
    // Kinematic and without gravity, the body stays put unless the component pushes it, which the
    // exact comparison below relies on.
    body.setKinematic(true);
    bat.addComponent<engine::BoxCollider>();
    bat.addComponent<User_Bat>();
    rt.frame(1.0f / 60.0f);
    input.setSensitivity(1.0f);
    // Brings the pointer to a known x of 600. Whatever push this causes is left out, because the
    // starting position is read afterwards.
    play("pointer move 600 300\nframes 3\n");
    const Vec3 before = bat.transform().position();
    play("frames 3\n");
    EXPECT_EQ(bat.transform().position(), before);  // no movement, no push
    play("pointer move 700 300\nframes 3\n");
    // 100 pixels of "Mouse X" at scale 0.1: 10 units along the paddle's right axis, world -z.
    const Vec3 p = bat.transform().position();
    EXPECT_NEAR(p.z, before.z - 10.0f, 0.05f);
    EXPECT_NEAR(p.x, before.x, 1e-3);
    EXPECT_NEAR(p.y, 1.5f, 1e-3);
}

TEST_F(PaddleInputTest, StrokeKeysRaiseTheirParameterForSixTenths) {
    // The fixture registers only the match and render components, so the animator's are added
    // here.
    engine::registerAnimComponents();
    auto& figure = rt.createObject("Player");
    auto& anim = figure.addComponent<engine::Animator>();
    auto& ctl = figure.addComponent<PlayerControllertest>();
    rt.frame(0.1f);
    struct Case {
        const char* key;
        const char* parameter;
    } cases[] = {{"A", "HitRight"}, {"B", "HitLeft"}, {"C", "HitHighRight"}, {"D", "HitHighLeft"}};
    for (const auto& c : cases) {
        play(std::string("key tap ") + c.key + "\nframes 1\n");
        EXPECT_TRUE(anim.getBool(c.parameter)) << c.key;
        // Another key while it runs is ignored.
        play("key tap A\nframes 1\n");
        // In the first case the second tap is the running stroke's own key, and its parameter is
        // rightly still set.
        if (std::string(c.parameter) != "HitRight") {
            EXPECT_FALSE(anim.getBool("HitRight"));
        }
        // Six tenths take about 36 frames at 60 per second; the limit of 40 ends the loop even if
        // the timer never stops.
        for (int i = 0; i < 40 && ctl.startTimer; ++i) rt.frame(1.0f / 60.0f);
        EXPECT_FALSE(anim.getBool(c.parameter)) << c.key;
        // The timer advances in whole frames, so it may stop up to one frame past 0.6.
        EXPECT_NEAR(ctl.currentTime, 0.6f, 1.0f / 60.0f + 1e-4f);
    }
}

}  // namespace
