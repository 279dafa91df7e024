// The match camera: follows the paddle's x inside the window -3 < x < 3 only, never its own
// height or depth; R loads the scene "RozedOzarav". And what the shipped scene's camera keeps in
// view: the whole table and the far paddle, wherever the player drags the paddle.
#include "platform/render/camera.h"

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>

#include "match_fixture.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio_system.h"
#include "platform/core/scene_switch.h"
#include "platform/input/input.h"
#include "platform/input/input_stage.h"
#include "platform/render/render_world.h"
#include "shipped_match.h"
#include "support/temp_preferences.h"

namespace match_test {
namespace {

struct WindowCase {
    float batX;
    bool follows;
};

class CameraWindow : public MatchTest, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(CameraWindow, FollowsOnlyStrictlyInsideThreeUnits) {
    const auto [batX, follows] = GetParam();
    userObj->transform().setPosition({batX, 1.45f, -4.4f});
    rt.frame(0.1f);  // frame time x speed = 0.3
    const Vec3 expected = follows ? Vec3(0.3f * batX, kCameraSpot.y, kCameraSpot.z) : kCameraSpot;
    EXPECT_TRUE(near(cameraObj->transform().position(), expected, 1e-5f));
}

INSTANTIATE_TEST_SUITE_P(Camera, CameraWindow,
                         ::testing::Values(WindowCase{3.0f, false}, WindowCase{2.99f, true},
                                           WindowCase{-3.0f, false}, WindowCase{-2.99f, true},
                                           WindowCase{5.0f, false}, WindowCase{1.0f, true}));

TEST_F(MatchTest, CameraJumpsToThePaddleWhenFrameTimeTimesSpeedReachesOne) {
    camera->speed = 10.0f;
    userObj->transform().setPosition({-1.7f, 1.45f, -4.4f});
    rt.frame(0.1f);
    EXPECT_TRUE(
        near(cameraObj->transform().position(), {-1.7f, kCameraSpot.y, kCameraSpot.z}, 1e-6f));
}

TEST_F(MatchTest, CameraOutsideTheWindowWaitsWhereItIs) {
    camera->speed = 10.0f;
    userObj->transform().setPosition({2.0f, 1.45f, -4.4f});
    rt.frame(0.1f);
    userObj->transform().setPosition({3.5f, 1.45f, -4.4f});
    frames(5, 0.1f);
    EXPECT_TRUE(
        near(cameraObj->transform().position(), {2.0f, kCameraSpot.y, kCameraSpot.z}, 1e-6f))
        << "not pulled to the window's edge";
}

TEST_F(MatchTest, CameraStandsStillWhileTimeIsPaused) {
    userObj->transform().setPosition({1.5f, 1.45f, -4.4f});
    rt.setTimeScale(0.0f);
    frames(10, 0.1f);
    EXPECT_TRUE(near(cameraObj->transform().position(), kCameraSpot, 0.0f));
}

TEST_F(MatchTest, CameraWithoutALivePaddleStaysPut) {
    userObj->transform().setPosition({1.5f, 1.45f, -4.4f});
    camera->bat = nullptr;
    frames(3, 0.1f);
    EXPECT_TRUE(near(cameraObj->transform().position(), kCameraSpot, 0.0f));
}

TEST_F(MatchTest, CameraStartShowsZeroScores) {
    auto& o = rt.createObject("SecondCamera");
    Camera_Follow::userPoints = "7";
    Camera_Follow::aiPoints = "9";
    o.addComponent<Camera_Follow>();
    rt.frame(1.0f / 60.0f);
    EXPECT_EQ(Camera_Follow::userPoints, "0");
    EXPECT_EQ(Camera_Follow::aiPoints, "0");
}

// ---- the restart key

class CameraRestart : public MatchTest {
  protected:
    void SetUp() override {
        static std::atomic<int> counter{0};
        dir = std::filesystem::temp_directory_path() /
              ("tt_match_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "rozed.json") << R"({"objects": [{"name": "LegacyRally"}]})";
        std::string error;
        auto list = engine::BuildList::make({{3, "RozedOzarav", dir / "rozed.json"}}, error);
        ASSERT_TRUE(list) << error;
        MatchTest::SetUp();
        camera->rallyScene = "RozedOzarav";  // as the shipped scene names it
        rt.setBuildList(std::move(*list));
        input = &rt.setService(std::make_shared<engine::Input>());
        stage = std::make_unique<engine::InputStage>(*input);
        rt.addStage(stage.get());
    }
    void TearDown() override {
        rt.removeStage(stage.get());
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::filesystem::path dir;
    engine::Input* input = nullptr;
    std::unique_ptr<engine::InputStage> stage;
};

TEST_F(CameraRestart, RKeyLoadsTheLegacyRallyScene) {
    frames(3, 1.0f / 60.0f);
    ASSERT_NE(rt.find("GameController"), nullptr) << "no load without the key";
    const int loads = rt.scenesLoaded();

    input->pressKey(engine::Key::R);
    rt.frame(1.0f / 60.0f);

    EXPECT_EQ(rt.scenesLoaded(), loads + 1);
    EXPECT_EQ(rt.sceneName(), "RozedOzarav");
    EXPECT_NE(rt.find("LegacyRally"), nullptr);
    EXPECT_EQ(rt.find("GameController"), nullptr);
}

TEST_F(CameraRestart, RKeyWorksWithoutAPaddleToFollow) {
    camera->bat = nullptr;
    input->pressKey(engine::Key::R);
    rt.frame(1.0f / 60.0f);
    EXPECT_EQ(rt.sceneName(), "RozedOzarav");
}

TEST_F(CameraRestart, OtherKeysLoadNothing) {
    input->pressKey(engine::Key::A);
    input->pressKey(engine::Key::Escape);
    frames(2, 1.0f / 60.0f);
    EXPECT_NE(rt.find("GameController"), nullptr);
}

// ---- the shipped match scene: what the camera keeps in view

struct ViewCase {
    const char* name;
    engine::Vec2 screen;
    friend void PrintTo(const ViewCase& c, std::ostream* os) { *os << c.name; }
};

class SceneView : public ::testing::TestWithParam<ViewCase> {
  protected:
    static constexpr float kFrame = 1.0f / 60.0f;
    // The score bar and the rally counter under it cover the top of the screen.
    static constexpr float kCoveredTop = 150.0f / 720.0f;

    void SetUp() override {
        shipped_match::registerComponents();
        GameManager::Instance().CurrentLevel = 2;  // a plain match: no tutorial card
        AI_Player::move = false;
        engine::log::setEnabled(false);

        input = &rt.setService(std::make_shared<engine::Input>());
        stage = std::make_unique<engine::InputStage>(*input);
        rt.addStage(stage.get());
        rt.setScreenSize(GetParam().screen);
        ASSERT_TRUE(shipped_match::prepare(rt));
        ASSERT_TRUE(rt.loadScene("GamePlay"));
        rt.frame(kFrame);
        auto* level = rt.findComponent<LevelManager>();
        ASSERT_NE(level, nullptr);
        level->HideInstruction();  // the level starts behind its instruction panel

        camera = engine::Camera::main(rt);
        follow = rt.findComponent<Camera_Follow>();
        paddle = rt.find("PlayerPaddle");
        aiPaddle = rt.find("AiPaddle");
        auto* top = rt.findByPath("Table/TableTop");
        ASSERT_TRUE(camera && follow && paddle && aiPaddle && top);
        ASSERT_TRUE(camera->object().getComponent<Camera_Follow>() == follow);
        table = top->getComponent<engine::MeshRenderer>()->worldBounds();
    }
    void TearDown() override {
        rt.removeStage(stage.get());
        GameManager::Instance().CurrentLevel = 1;
        engine::log::setEnabled(true);
    }

    // Where a world point shows, in fractions of the screen (origin bottom left).
    Vec3 seen(Vec3 world) const {
        const Vec3 p = camera->worldToScreenPoint(world);
        return {p.x / GetParam().screen.x, p.y / GetParam().screen.y, p.z};
    }
    // A point at least `margin` (a fraction of the screen) inside its edges, and below the
    // covered top when `belowTop`.
    ::testing::AssertionResult inView(Vec3 world, const char* what, float margin = 0.01f,
                                      bool belowTop = false) const {
        const Vec3 s = seen(world);
        const float top = belowTop ? 1.0f - kCoveredTop : 1.0f;
        if (s.z > 0.0f && s.x >= margin && s.x <= 1.0f - margin && s.y >= margin &&
            s.y <= top - margin)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << what << " (" << world.x << ", " << world.y << ", " << world.z << ") shows at ("
               << s.x << ", " << s.y << ") of the screen, depth " << s.z << ", camera x "
               << camera->transform().position().x;
    }
    void expectWholeTable() const {
        EXPECT_TRUE(inView({table.min.x, table.max.y, table.min.z}, "near left corner"));
        EXPECT_TRUE(inView({table.max.x, table.max.y, table.min.z}, "near right corner"));
        EXPECT_TRUE(inView({table.min.x, table.max.y, table.max.z}, "far left corner"));
        EXPECT_TRUE(inView({table.max.x, table.max.y, table.max.z}, "far right corner"));
    }
    // Every corner of the far paddle's drawn box (blade and handle) on screen, clear of the bar.
    void expectFarPaddle() const {
        const engine::Bounds b = aiPaddle->getComponent<engine::MeshRenderer>()->worldBounds();
        for (int c = 0; c < 8; ++c)
            EXPECT_TRUE(inView(
                {c & 1 ? b.max.x : b.min.x, c & 2 ? b.max.y : b.min.y, c & 4 ? b.max.z : b.min.z},
                "far paddle", 0.0f, true));
    }

    testing_support::TempPreferences prefs;
    engine::Runtime rt{engine::Runtime::Options{.seed = 3, .headless = true}};
    engine::Input* input = nullptr;
    std::unique_ptr<engine::InputStage> stage;
    engine::Camera* camera = nullptr;
    Camera_Follow* follow = nullptr;
    engine::SceneObject* paddle = nullptr;
    engine::SceneObject* aiPaddle = nullptr;
    engine::Bounds table;
};

// A player sweeps the paddle towards one side and plays there for a while (the camera follows),
// then reaches out to the very edge of the screen.
TEST_P(SceneView, ThePaddleDraggedToEitherEdgeLeavesTheWholeTableInView) {
    const engine::Vec2 screen = GetParam().screen;
    const Vec3 start = camera->transform().position();
    const float y = screen.y * 0.2f;
    for (const float edge : {0.0f, screen.x - 1.0f}) {
        SCOPED_TRACE(edge == 0.0f ? "left edge" : "right edge");
        input->pointerPress({screen.x * 0.5f, y});
        rt.frame(kFrame);
        input->pointerMove({(screen.x * 0.5f + edge) * 0.5f, y});
        for (int i = 0; i < 300; ++i) rt.frame(kFrame);
        input->pointerMove({edge, y});
        for (int i = 0; i < 300; ++i) rt.frame(kFrame);
        // The paddle is at the edge of the screen, as near the pointer as it can be with the
        // whole of it in the picture...
        const engine::Bounds blade = paddle->getComponent<engine::MeshRenderer>()->worldBounds();
        const Vec3 at = paddle->transform().position();
        const float left = seen({blade.min.x, at.y, at.z}).x;
        const float right = seen({blade.max.x, at.y, at.z}).x;
        EXPECT_GE(std::min(left, right), 0.0f);
        EXPECT_LE(std::max(left, right), 1.0f);
        EXPECT_NEAR(seen(at).x, edge / screen.x, 0.1f);
        // ... and the table, the far paddle and the camera's height and depth are all kept.
        expectWholeTable();
        expectFarPaddle();
        const Vec3 cam = camera->transform().position();
        EXPECT_EQ(cam.y, start.y);
        EXPECT_EQ(cam.z, start.z);
        input->pointerRelease({edge, y});
        rt.frame(kFrame);
    }
}

// The camera follows a paddle only inside -3 < x < 3, so a player who keeps the paddle near one
// side can draw it almost to x = 3; the far corner on the other side must still show, and the far
// paddle anywhere in its reach and at any height it plays at.
TEST_P(SceneView, TheCameraAtTheEndOfItsFollowStillShowsTheWholeTableAndTheFarPaddle) {
    const Vec3 start = camera->transform().position();
    follow->bat = nullptr;  // hold the camera where the test puts it
    for (const float x : {-Camera_Follow::kWindow, 0.0f, Camera_Follow::kWindow}) {
        camera->transform().setPosition({x, start.y, start.z});
        SCOPED_TRACE("camera at x " + std::to_string(x));
        expectWholeTable();
        for (const float reach : {-AI_Player::kReach, 0.0f, AI_Player::kReach})
            for (const float height : {AI_Player::kFloor, PingPong_Ball::kCeiling + 0.2f}) {
                aiPaddle->transform().setPosition(
                    {reach, height, aiPaddle->transform().position().z});
                aiPaddle->transform().setEulerAngles({0.0f, 180.0f, -10.0f * reach});
                expectFarPaddle();
            }
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, SceneView,
                         ::testing::Values(ViewCase{"wide_16_9", {1280.0f, 720.0f}},
                                           ViewCase{"narrow_4_3", {1024.0f, 768.0f}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace match_test
