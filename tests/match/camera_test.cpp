// The match camera: follows the paddle's x inside the window -3 < x < 3 only, never its own
// height or depth; R loads the scene "RozedOzarav".
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>

#include "match_fixture.h"
#include "platform/input/input.h"
#include "platform/input/input_stage.h"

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

}  // namespace
}  // namespace match_test
