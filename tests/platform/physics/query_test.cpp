// Ray casts (mask, distance, triggers, origins inside colliders, moved colliders), the camera's
// screen rays feeding them, and physics components read from scene data.
#include "physics_fixture.h"
#include "platform/core/log.h"
#include "platform/render/camera.h"

namespace engine::test {
namespace {

class RaycastTest : public PhysicsTest {
  protected:
    void SetUp() override {
        box("Near", {0, 0, 5}, {2, 2, 1});                        // front face at z = 4.5, layer 0
        box("Far", {0, 0, 10}, {2, 2, 1}).object().setLayer(3);   // front face at z = 9.5
        box("Sensor", {0, 0, 2}, {2, 2, 0.2f}).setTrigger(true);  // front face at z = 1.9
    }
    std::string hitName(const std::optional<RaycastHit>& hit) {
        return hit ? hit->collider->object().name() : "";
    }
};

struct RayCase {
    const char* name;
    float maxDistance;
    std::uint32_t mask;
    bool hitTriggers;
    const char* expected;  // "" for no hit
    float distance;
};

TEST_F(RaycastTest, HonoursMaskMaximumDistanceAndTriggerOption) {
    const RayCase cases[] = {
        {"nearest", 100, kAllLayers, false, "Near", 4.5f},
        {"too short", 4.4f, kAllLayers, false, "", 0},
        {"just long enough", 4.6f, kAllLayers, false, "Near", 4.5f},
        {"mask skips layer 0", 100, 1u << 3, false, "Far", 9.5f},
        {"mask of an empty layer", 100, 1u << 5, false, "", 0},
        {"unlimited", std::numeric_limits<float>::infinity(), 1u << 3, false, "Far", 9.5f},
        {"triggers on request", 100, kAllLayers, true, "Sensor", 1.9f},
    };
    for (const RayCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto hit =
            world.raycast({{0.3f, 0.2f, 0}, {0, 0, 1}}, c.maxDistance, c.mask, c.hitTriggers);
        ASSERT_EQ(hitName(hit), c.expected);
        if (!hit) continue;
        EXPECT_NEAR(hit->distance, c.distance, 1e-3f);
        EXPECT_NEAR(glm::length(hit->point - Vec3(0.3f, 0.2f, c.distance)), 0.0f, 1e-3f);
        EXPECT_NEAR(glm::dot(hit->normal, Vec3(0, 0, -1)), 1.0f, 1e-4f);
    }
}

TEST_F(RaycastTest, SeesCollidersAsTheyAreNowAndNotTheOneAroundItsOrigin) {
    // From inside Near the ray goes on to Far.
    EXPECT_EQ(hitName(world.raycast({{0, 0, 5}, {0, 0, 1}}, 100)), "Far");
    // Moved and added this frame, before any step.
    rt.find("Near")->transform().setPosition({0, 0, 3});
    EXPECT_NEAR(world.raycast({{0, 0, 0}, {0, 0, 1}}, 100)->distance, 2.5f, 1e-3f);
    box("Fresh", {0, 0, 1}, {1, 1, 0.5f});
    EXPECT_EQ(hitName(world.raycast({{0, 0, 0}, {0, 0, 1}}, 100)), "Fresh");
    rt.find("Fresh")->getComponent<BoxCollider>()->setEnabled(false);
    EXPECT_EQ(hitName(world.raycast({{0, 0, 0}, {0, 0, 1}}, 100)), "Near");
    // Layer changes are read as they are.
    rt.find("Near")->setLayer(4);
    EXPECT_EQ(hitName(world.raycast({{0, 0, 0}, {0, 0, 1}}, 100, 1u << 3)), "Far");
}

TEST_F(PhysicsTest, CameraRaysGoThroughTheScreenPoint) {
    rt.setScreenSize({1280, 720});
    SceneObject& other = object("Other", {0, 0, 0});
    other.addComponent<Camera>();
    SceneObject& eye = object("Eye", {0, 1, -5});
    eye.setTag("MainCamera");
    Camera& cam = eye.addComponent<Camera>();
    cam.fieldOfView = 60.0f;
    eye.transform().setEulerAngles({10, 20, 0});
    EXPECT_EQ(Camera::main(rt), &cam);

    const Ray centre = cam.screenPointToRay({640, 360});
    EXPECT_NEAR(glm::dot(centre.direction, eye.transform().forward()), 1.0f, 1e-5f);
    // The top edge of the screen is half the vertical field of view above the forward axis.
    const Ray top = cam.screenPointToRay({640, 720});
    EXPECT_NEAR(glm::degrees(std::acos(glm::dot(top.direction, eye.transform().forward()))), 30.0f,
                1e-2f);
    EXPECT_GT(glm::dot(top.direction, eye.transform().up()), 0.0f);
    const Ray right = cam.screenPointToRay({1280, 360});
    EXPECT_GT(glm::dot(right.direction, eye.transform().right()), 0.0f);

    // The pixel where a box appears picks that box.
    box("Target", {1.5f, 0.2f, 2}, {0.4f, 0.4f, 0.4f});
    const Vec3 screen = cam.worldToScreenPoint({1.5f, 0.2f, 2});
    EXPECT_GT(screen.z, 0.0f);
    const Ray pick = cam.screenPointToRay({screen.x, screen.y});
    const auto hit = world.raycast(pick, 100);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->object().name(), "Target");
    // And the hit point shows at that pixel.
    EXPECT_NEAR(glm::length(Vec2(cam.worldToScreenPoint(hit->point)) - Vec2(screen)), 0.0f, 0.5f);

    // Without the tag the first camera is the main one.
    eye.setTag("Untagged");
    EXPECT_EQ(Camera::main(rt), other.getComponent<Camera>());
}

TEST_F(PhysicsTest, SceneDataSetsBodiesCollidersAndMaterials) {
    registerPhysicsComponents();
    const Json scene = Json::parse(R"({"objects": [
      {"name": "Table", "transform": {"position": [0, -0.05, 0]},
       "components": [{"type": "BoxCollider", "fields": {"size": [3, 0.1, 2],
          "material": {"bounciness": 0.5, "bounceCombine": "Maximum"}}}]},
      {"name": "Ball", "tag": "ball", "transform": {"position": [0, 1, 0]},
       "components": [{"type": "SphereCollider", "fields": {"radius": 0.02}},
                      {"type": "RigidBody", "fields": {"mass": 0.0027, "drag": 0.1,
                         "constraints": 112, "useGravity": true}}]}]})");
    ASSERT_TRUE(rt.loadSceneFromJson(scene, "Test", "test scene"));
    SceneObject* ball = rt.find("Ball");
    ASSERT_TRUE(ball);
    RigidBody* body = ball->getComponent<RigidBody>();
    ASSERT_TRUE(body);
    EXPECT_FLOAT_EQ(body->mass(), 0.0027f);
    EXPECT_EQ(body->constraints(), constraints::FreezeRotation);
    const PhysicsMaterial& m = rt.find("Table")->getComponent<BoxCollider>()->material();
    EXPECT_FLOAT_EQ(m.bounciness, 0.5f);
    EXPECT_EQ(m.bounceCombine, Combine::Maximum);
    EXPECT_EQ(ball->getComponent<SphereCollider>()->attachedRigidBody(), body);
    step(60);
    // It fell onto the table, not through it.
    EXPECT_GT(ball->transform().position().y, 0.015f);
    EXPECT_LT(ball->transform().position().y, 0.3f);

    // A bad combine name rejects the scene with a message naming the field.
    std::string reported;
    log::setSink([&](log::Level, std::string_view line, bool) { reported += std::string(line); });
    const Json bad =
        Json::parse(R"({"objects": [{"name": "T", "components": [{"type": "BoxCollider",
        "fields": {"material": {"bounceCombine": "Loudest"}}}]}]})");
    EXPECT_FALSE(rt.loadSceneFromJson(bad, "Bad", "bad scene"));
    log::setSink({});
    EXPECT_NE(reported.find("bounceCombine"), std::string::npos) << reported;
    EXPECT_NE(reported.find("Loudest"), std::string::npos) << reported;
}

TEST(PhysicsMaterialCombine, ModesAndPriority) {
    struct Case {
        Combine a, b;
        float expected;  // of 0.2 and 0.8
    };
    const Case cases[] = {
        {Combine::Average, Combine::Average, 0.5f},   {Combine::Minimum, Combine::Average, 0.2f},
        {Combine::Average, Combine::Multiply, 0.16f}, {Combine::Maximum, Combine::Minimum, 0.8f},
        {Combine::Multiply, Combine::Maximum, 0.8f},  {Combine::Minimum, Combine::Multiply, 0.16f},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(combine(0.2f, c.a, 0.8f, c.b), c.expected);
}

}  // namespace
}  // namespace engine::test
