// A minimal match built in code on a headless runtime: the level manager on the object tagged
// "GameController", the scoring component, the ball, both paddles, the two table halves, a wall,
// the net volume, the camera and the two score labels, wired directly. Physics is installed but the
// scene is laid out so that nothing touches until a test makes it; most tests call the components'
// collision and trigger entry points with hand-made records to isolate one rule.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "career/level_manager.h"
#include "match/ai_player.h"
#include "match/camera_follow.h"
#include "match/game_controller.h"
#include "match/human_player.h"
#include "match/ping_pong_ball.h"
#include "match/register.h"
#include "match/table_net.h"
#include "platform/audio/audio.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/physics/physics.h"
#include "platform/ui/text.h"
#include "state/game_manager.h"
#include "support/court.h"

namespace match_test {

using engine::Vec3;

using testing_support::kBallMass;
using testing_support::near;
inline constexpr std::uint64_t kSeed = 20240611;

// Collects log lines while it lives.
class LogLines {
  public:
    LogLines() {
        engine::log::setEnabled(true);
        engine::log::setSink(
            [this](engine::log::Level, std::string_view line, bool) { lines.emplace_back(line); });
    }
    ~LogLines() { engine::log::setSink({}); }
    LogLines(const LogLines&) = delete;
    LogLines& operator=(const LogLines&) = delete;
    bool anyStartingWith(std::string_view prefix) const {
        for (const auto& l : lines)
            if (l.starts_with(prefix)) return true;
        return false;
    }
    std::vector<std::string> lines;
};

class MatchTest : public ::testing::Test, public testing_support::Court {
  protected:
    MatchTest() : Court(kSeed), audio(rt.setService(std::make_shared<engine::AudioSystem>())) {}

    void SetUp() override {
        // Process-wide state survives from test to test: put it back as a fresh process has it.
        GameManager& gm = GameManager::Instance();
        gm.CurrentLevel = 1;
        gm.GameStatus.reset();
        gm.SessionStatus = 0;
        gm.MyFlag = 0;
        gm.OpponentFlag = 0;
        gm.Dificullity = 0;
        gm.pro = proMatch();  // read by the match components at their start
        gm.isFirstTime = false;
        AI_Player::move = false;
        Camera_Follow::userPoints = "0";
        Camera_Follow::aiPoints = "0";
        engine::log::setEnabled(true);

        engine::registerPhysicsComponents();
        engine::registerAudioComponents();
        engine::registerUiComponents();
        registerMatchComponents();
        registerCareerComponents();

        build();
        rt.frame(1.0f / 60.0f);  // start pass
    }

    void TearDown() override { GameManager::Instance().pro = false; }

    // Whether the match is played in pro mode; the classic match unless a fixture says so.
    virtual bool proMatch() const { return false; }

    void build() {
        // Level manager and scoring, on the object tagged "GameController".
        controllerObj = &rt.createObject("GameController");
        controllerObj->setTag("GameController");
        fx = &controllerObj->addComponent<engine::AudioSource>();
        level = &controllerObj->addComponent<LevelManager>();
        level->SFX_Elements.FXAudioSource = fx->refAs<engine::AudioSource>();
        level->hitSound = engine::makeSilentClip("hit", 0.05);
        level->GroundhitSound = engine::makeSilentClip("groundhit", 0.05);
        level->SFX_Elements.LevelCompleteSFX = engine::makeSilentClip("complete", 0.05);
        level->SFX_Elements.LevelFailedSFX = engine::makeSilentClip("failed", 0.05);
        gc = &controllerObj->addComponent<GameController>();

        // Table halves, a wall, the net volume.
        buildCourt("Floor");
        net = &netObj->addComponent<Table_Net>();

        // The ball at the player's serve spot, its own right axis not x.
        buildBall(kFirstSpot, 35.0f);
        ball = &ballObj->addComponent<PingPong_Ball>();
        tableSound = &soundChild("TableSound", *ballObj, "table");
        racketSound = &soundChild("RacketSound", *ballObj, "racket");

        // The player's paddle, facing +z.
        buildUserBat("PlayerPaddle", {0.0f, 1.45f, -4.4f});
        user = &userObj->addComponent<Human_Player>();

        // The computer's paddle, facing the player's end (-z).
        buildAiBat("AiPaddle", kAiHome, true, Vec3{0.0f, 180.0f, 0.0f});
        ai = &aiObj->addComponent<AI_Player>();

        auto& scoreUser = rt.createObject("PlayerScore");
        userScore = &scoreUser.addComponent<engine::Text>();
        userScore->text = "0";
        auto& scoreAi = rt.createObject("AiScore");
        aiScore = &scoreAi.addComponent<engine::Text>();
        aiScore->text = "0";

        cameraObj = &rt.createObject("Main Camera");
        cameraObj->transform().setPosition(kCameraSpot);
        camera = &cameraObj->addComponent<Camera_Follow>();
        camera->speed = 3.0f;
        camera->bat = userObj->ref();

        // Wiring, as the scene does it.
        gc->player_ = user->refAs<Human_Player>();
        gc->ai_ = ai->refAs<AI_Player>();
        gc->Manager_script = level->refAs<LevelManager>();
        ball->soundTable = tableSound->refAs<engine::AudioSource>();
        ball->soundRacket = racketSound->refAs<engine::AudioSource>();
        ball->userBatScript = user->refAs<Human_Player>();
        ball->aiBatScript = ai->refAs<AI_Player>();
        ball->UserbatTransform = userObj->ref();
        ball->AibatTransform = aiObj->ref();
        ball->firstpostion = kFirstSpot;
        ball->secondPosition = kSecondSpot;
        user->gc_ = gc->refAs<GameController>();
        user->aiBat = ai->refAs<AI_Player>();
        user->show_points = userScore->refAs<engine::Text>();
        ai->gc_ = gc->refAs<GameController>();
        ai->ball = ballObj->ref();
        ai->show_points = aiScore->refAs<engine::Text>();
        net->userBatScript = user->refAs<Human_Player>();
        net->aiBatScript = ai->refAs<AI_Player>();
    }

    // ---- helpers

    // A collision-begin record as `receiver` would see it from `other`, with one contact point.
    static engine::Collision contactWith(engine::SceneObject& other, Vec3 point) {
        return Court::contactWith(other, std::vector<Vec3>{point});
    }
    static engine::Collision contactWith(engine::SceneObject& other) {
        return contactWith(other, other.transform().position());
    }
    // The ball touches the object named / tagged so (a fresh static object made for the purpose).
    void ballTouches(engine::SceneObject& other) { ball->onCollisionBegin(contactWith(other)); }

    // Points by a string of 'P' (the player) and 'C' (the computer), through the paddles.
    void score(std::string_view sequence) {
        for (char c : sequence) {
            if (c == 'P')
                user->AddPoint();
            else if (c == 'C')
                ai->AddPoint();
        }
    }

    int played(const std::string& clip) const { return audio.countPlayed(clip); }

    // The rally proper: the serve has landed, both paddles are ready to return.
    void rallyUnderway() {
        user->firstServe = false;
        ai->firstServe = false;
    }

    static constexpr Vec3 kFirstSpot{-0.4f, 1.5f, -3.9f};
    static constexpr Vec3 kSecondSpot{-0.6f, 1.5f, 4.25f};
    static constexpr Vec3 kAiHome{0.0f, 1.55f, 4.4f};
    static constexpr Vec3 kCameraSpot{0.0f, 3.2f, -8.6f};

    engine::AudioSystem& audio;

    engine::SceneObject* controllerObj = nullptr;
    engine::AudioSource* fx = nullptr;
    LevelManager* level = nullptr;
    GameController* gc = nullptr;
    Table_Net* net = nullptr;
    PingPong_Ball* ball = nullptr;
    engine::AudioSource* tableSound = nullptr;
    engine::AudioSource* racketSound = nullptr;
    Human_Player* user = nullptr;
    AI_Player* ai = nullptr;
    engine::Text* userScore = nullptr;
    engine::Text* aiScore = nullptr;
    engine::SceneObject* cameraObj = nullptr;
    Camera_Follow* camera = nullptr;

  private:
    engine::AudioSource& soundChild(const std::string& name, engine::SceneObject& parent,
                                    const std::string& clip) {
        auto& o = rt.createObject(name, &parent);
        auto& s = o.addComponent<engine::AudioSource>();
        s.clip = engine::makeSilentClip(clip, 0.05);
        return s;
    }
};

}  // namespace match_test
