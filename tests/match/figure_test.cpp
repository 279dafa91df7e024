// The player figures of the shipped "GamePlay" scene: each stands behind its own end of the table,
// clear of the table's frame, and keeps its hand on its paddle's handle wherever the paddle goes
// within its reach and whichever stroke is playing; the computer's strokes when the ball leaves its
// paddle. Neither figure takes part in the physics.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "career/level_manager.h"
#include "match/ai_player.h"
#include "match/paddle_figure.h"
#include "match/register.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio_system.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_switch.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_world.h"
#include "platform/ui/text.h"
#include "shipped_match.h"
#include "state/game_manager.h"

namespace {

using engine::Bounds;
using engine::Vec3;

constexpr float kFrame = 1.0f / 60.0f;
const char* const kStrokes[] = {"", "HitRight", "HitLeft", "HitHighRight", "HitHighLeft"};

// Whether any point of a grid through a figure's (turned) box lies inside a table part's box: the
// table's parts are upright boxes, the figure's are turned with the body.
bool overlap(const engine::MeshRenderer& part, const Bounds& b) {
    const engine::Mat4 m = part.localToWorldMatrix();
    constexpr int kSteps = 5;
    for (int i = 0; i < kSteps; ++i)
        for (int j = 0; j < kSteps; ++j)
            for (int k = 0; k < kSteps; ++k) {
                const Vec3 local = Vec3(i, j, k) / float(kSteps - 1) - 0.5f;
                const Vec3 p = Vec3(m * engine::Vec4(local, 1.0f));
                if (p.x > b.min.x && p.x < b.max.x && p.y > b.min.y && p.y < b.max.y &&
                    p.z > b.min.z && p.z < b.max.z)
                    return true;
            }
    return false;
}

void renderersUnder(engine::Transform& t, std::vector<engine::MeshRenderer*>& out) {
    if (auto* r = t.object().getComponent<engine::MeshRenderer>()) out.push_back(r);
    for (std::size_t i = 0; i < t.childCount(); ++i) renderersUnder(*t.child(i), out);
}

bool anyCollider(engine::Transform& t) {
    if (t.object().getComponent<engine::Collider>()) return true;
    for (std::size_t i = 0; i < t.childCount(); ++i)
        if (anyCollider(*t.child(i))) return true;
    return false;
}

class FigureScene : public ::testing::Test {
  protected:
    void SetUp() override {
        shipped_match::registerComponents();
        GameManager::Instance().CurrentLevel = 2;  // a plain match: no tutorial card
        AI_Player::move = false;
        engine::log::setEnabled(false);
        ASSERT_TRUE(shipped_match::prepare(rt));
        ASSERT_TRUE(rt.loadScene("GamePlay"));
        rt.frame(kFrame);
        auto* level = rt.findComponent<LevelManager>();
        ASSERT_NE(level, nullptr);
        level->HideInstruction();  // the level starts behind its instruction panel
        auto* tableObject = rt.find("Table");
        auto* top = rt.findByPath("Table/TableTop");
        ASSERT_TRUE(tableObject && top);
        renderersUnder(tableObject->transform(), tableParts);
        for (const char* name : {"PlayerFigure", "AiFigure"}) {
            auto* figure = rt.find(name);
            ASSERT_TRUE(figure && figure->getComponent<PaddleFigure>()) << name;
        }
        table = top->getComponent<engine::MeshRenderer>()->worldBounds();
    }
    void TearDown() override {
        GameManager::Instance().CurrentLevel = 1;
        engine::log::setEnabled(true);  // the scene's advertisement router switches it off
    }

    // The figure of `name`, its paddle set, after the animator has blended `stroke` in fully.
    PaddleFigure& settle(const char* name, Vec3 paddleAt, const char* stroke) {
        auto* figure = rt.find(name)->getComponent<PaddleFigure>();
        auto* anim = figure->object().getComponent<engine::Animator>();
        for (const char* s : kStrokes)
            if (*s) anim->setBool(s, s == std::string(stroke));
        for (int i = 0; i < 15; ++i) {
            figure->paddle->transform().setPosition(paddleAt);
            rt.frame(kFrame);
        }
        return *figure;
    }

    engine::Runtime rt;
    std::vector<engine::MeshRenderer*> tableParts;
    Bounds table;
};

TEST_F(FigureScene, EachFigureStaysBehindItsEndHoldingItsPaddleAcrossTheReach) {
    // The player's reach is that of the drag's pick surfaces; the computer's paddle stays at its
    // depth but is taken over its end as well.
    auto* depth = rt.findByPath("DepthPick");
    auto* side = rt.findByPath("SidePick");
    ASSERT_TRUE(depth && side);
    const Vec3 dp = depth->transform().position();
    const Vec3 ds = depth->getComponent<engine::BoxCollider>()->size();
    const float sideHalf = side->getComponent<engine::BoxCollider>()->size().x * 0.5f;
    struct Case {
        const char* figure;
        bool nearEnd;
        std::vector<float> xs, zs;
        float y;
    } cases[] = {
        {"PlayerFigure",
         true,
         {-sideHalf, -2.0f, 0.0f, 2.0f, sideHalf},
         {dp.z - ds.z * 0.5f, -4.4f, table.min.z, dp.z + ds.z * 0.5f},
         1.45f},
        {"AiFigure",
         false,
         {-AI_Player::kReach, -1.5f, 0.0f, 1.5f, AI_Player::kReach},
         {4.4f, table.max.z, 2.0f},
         1.55f},
    };
    for (const auto& c : cases)
        for (float x : c.xs)
            for (float z : c.zs)
                for (const char* stroke : kStrokes) {
                    const Vec3 at{x, c.y, z};
                    PaddleFigure& f = settle(c.figure, at, stroke);
                    const std::string where = std::string(c.figure) + " stroke \"" + stroke +
                                              "\" paddle at " + std::to_string(x) + ", " +
                                              std::to_string(z);
                    const Vec3 feet = f.transform().position();
                    if (c.nearEnd)
                        EXPECT_LT(feet.z, table.min.z) << where;
                    else
                        EXPECT_GT(feet.z, table.max.z) << where;
                    EXPECT_NEAR(feet.x, x, 1.0f) << where;  // follows the paddle sideways
                    std::vector<engine::MeshRenderer*> parts;
                    renderersUnder(f.transform(), parts);
                    ASSERT_GT(parts.size(), 8u);
                    for (auto* part : parts)
                        for (auto* t : tableParts)
                            EXPECT_FALSE(overlap(*part, t->worldBounds()))
                                << where << ": " << part->object().name() << " in "
                                << t->object().name();
                    auto* hand = f.transform().find("Torso/ArmR/Hand");
                    ASSERT_NE(hand, nullptr);
                    const Bounds blade =
                        f.paddle->getComponent<engine::MeshRenderer>()->worldBounds();
                    const Vec3 h = hand->position();
                    EXPECT_TRUE(h.x > blade.min.x && h.x < blade.max.x && h.y > blade.min.y &&
                                h.y < blade.max.y && h.z > blade.min.z && h.z < blade.max.z)
                        << where << ": hand at " << h.x << ", " << h.y << ", " << h.z;
                }
}

TEST_F(FigureScene, StrokesMoveTheBodyNotTheHand) {
    const Vec3 at{0.5f, 1.45f, -4.4f};
    PaddleFigure& rest = settle("PlayerFigure", at, "");
    auto* torso = rest.transform().find("Torso");
    auto* hand = rest.transform().find("Torso/ArmR/Hand");
    ASSERT_TRUE(torso && hand);
    const engine::Quat restTurn = torso->rotation();
    const Vec3 restHand = hand->position();
    for (const char* stroke : kStrokes) {
        if (!*stroke) continue;
        settle("PlayerFigure", at, stroke);
        EXPECT_LT(std::abs(glm::dot(torso->rotation(), restTurn)), 0.995f) << stroke;
        EXPECT_LT(glm::length(hand->position() - restHand), 1e-3f) << stroke;
    }
}

// A paddle far over the table leans the body toward it by the same amount frame after frame, also
// when nothing else poses the body.
TEST_F(FigureScene, TheLeanHoldsStillWithoutAnAnimator) {
    auto* figure = rt.find("PlayerFigure");
    auto* torso = figure->transform().find("Torso");
    ASSERT_NE(torso, nullptr);
    figure->getComponent<engine::Animator>()->setEnabled(false);
    const Vec3 far{0.0f, 1.45f, -2.0f};
    settle("PlayerFigure", far, "");
    const engine::Quat leaned = torso->localRotation();
    EXPECT_LT(std::abs(leaned.w), 0.999f);  // it does lean
    settle("PlayerFigure", far, "");
    EXPECT_GT(std::abs(glm::dot(torso->localRotation(), leaned)), 0.99999f);
}

TEST_F(FigureScene, TheComputersFigureStrokesWhenTheBallLeavesItsPaddle) {
    auto* figure = rt.find("AiFigure")->getComponent<PaddleFigure>();
    auto* ball = rt.find("Ball");
    ASSERT_TRUE(figure && ball);
    auto* body = ball->getComponent<engine::RigidBody>();
    auto* anim = figure->object().getComponent<engine::Animator>();
    ASSERT_TRUE(body && anim);
    const Vec3 paddle = figure->paddle->transform().position();
    struct Case {
        Vec3 from;  // the ball's place relative to the paddle
        const char* stroke;
    } cases[] = {
        {{-0.3f, 0.0f, -0.1f}, "HitRight"},  // the computer faces -z: its right is -x
        {{0.3f, 0.0f, -0.1f}, "HitLeft"},
        {{-0.3f, 0.5f, -0.1f}, "HitHighRight"},
        {{0.3f, 0.5f, -0.1f}, "HitHighLeft"},
        {{0.0f, 0.0f, -3.0f}, ""},  // turned far from the paddle: not its stroke
    };
    for (const auto& c : cases) {
        for (int i = 0; i < 50 && !figure->stroke().empty(); ++i) rt.frame(kFrame);
        body->setUseGravity(false);
        ball->transform().setPosition(paddle + c.from);
        body->setVelocity({0.0f, 0.0f, 5.0f});
        rt.frame(kFrame);
        ball->transform().setPosition(paddle + c.from);
        body->setVelocity({0.0f, 0.0f, -5.0f});
        rt.frame(kFrame);
        EXPECT_EQ(figure->stroke(), c.stroke);
        if (*c.stroke) {
            EXPECT_TRUE(anim->getBool(c.stroke)) << c.stroke;
        }
    }
    for (int i = 0; i < 50 && !figure->stroke().empty(); ++i) rt.frame(kFrame);
    for (const char* s : kStrokes)
        if (*s) {
            EXPECT_FALSE(anim->getBool(s)) << s << " stays raised";
        }
}

TEST_F(FigureScene, FiguresTakeNoPartInThePhysics) {
    for (const char* name : {"PlayerFigure", "AiFigure"}) {
        auto* figure = rt.find(name);
        ASSERT_NE(figure, nullptr) << name;
        EXPECT_FALSE(anyCollider(figure->transform())) << name;
        EXPECT_EQ(figure->getComponent<engine::RigidBody>(), nullptr) << name;
    }
}

}  // namespace
