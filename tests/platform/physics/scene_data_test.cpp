// Scene data for bodies and colliders keeps the bounds of their setters, and the setters keep
// values the shapes and the step can use.
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

#include "physics_fixture.h"
#include "platform/core/log.h"

namespace engine::test {
namespace {

namespace fs = std::filesystem;

// Writes scene files to a folder of its own and collects every log line, so a test can check both
// what is loaded and what is reported. The folder name joins process id and test name, which keeps
// tests running at the same time apart.
class PhysicsSceneData : public PhysicsTest {
  protected:
    void SetUp() override {
        registerPhysicsComponents();
        dir = fs::temp_directory_path() /
              ("tt_physics_scene_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        log::setSink([this](log::Level, std::string_view line, bool) { lines.emplace_back(line); });
    }
    void TearDown() override {
        // The sink refers to this fixture, so it is taken off before the fixture goes away.
        log::setSink({});
        fs::remove_all(dir);
    }
    fs::path dir;
    std::vector<std::string> lines;
};

TEST_F(PhysicsSceneData, ValuesOutsideTheSettersBoundsRejectTheScene) {
    // 1e400 is too big for a double and 1e39 too big for a float, whose limit is about 3.4e38, so
    // both ways of overflowing are covered. The allowed constraint flags 0x7e are bits 1 to 6: 126
    // sets them all, while 1 is bit 0 and -2 brings in the high bits.
    struct Case {
        const char* type;
        const char* fields;
        std::vector<std::string> mustName;  // empty: the scene loads
    } cases[] = {
        {"RigidBody", R"({"mass": 0})", {"field \"mass\"", "must be above 0, not 0"}},
        {"RigidBody", R"({"mass": -1})", {"field \"mass\"", "must be above 0"}},
        {"RigidBody", R"({"mass": 1e400})", {"field \"mass\"", "number out of range"}},
        {"RigidBody", R"({"mass": 1e39})", {"field \"mass\"", "number out of range"}},
        {"RigidBody", R"({"drag": -0.5})", {"field \"drag\"", "must be 0 or more"}},
        {"RigidBody", R"({"angularDrag": -1e39})", {"field \"angularDrag\"", "out of range"}},
        {"RigidBody", R"({"constraints": 1})", {"field \"constraints\"", "only the flags 0x7e"}},
        {"RigidBody", R"({"constraints": -2})", {"field \"constraints\"", "only the flags"}},
        {"RigidBody", R"({"velocity": [0, 1e400, 0]})", {"field \"velocity[1]\"", "out of range"}},
        {"RigidBody", R"({"mass": 1e-6, "drag": 0, "constraints": 126})", {}},
        {"BoxCollider", R"({"size": [1, -1, 1]})", {"field \"size[1]\"", "must be 0 or more"}},
        {"BoxCollider", R"({"size": [16, 0, 5]})", {}},  // flat: a plane
        {"BoxCollider", R"({"center": [0, 0, 1e39]})", {"field \"center[2]\"", "out of range"}},
        {"SphereCollider", R"({"radius": -0.05})", {"field \"radius\"", "must be 0 or more"}},
        {"CapsuleCollider", R"({"direction": 7})", {"field \"direction\"", "from 0 to 2, not 7"}},
        {"CapsuleCollider", R"({"height": -2})", {"field \"height\"", "must be 0 or more"}},
        {"CylinderCollider", R"({"direction": -1})", {"field \"direction\"", "from 0 to 2"}},
        {"CylinderCollider",
         R"({"direction": 18446744073709551615})",
         {"field \"direction\"", "integer out of range"}},
        {"CylinderCollider", R"({"direction": 2, "radius": 0})", {}},
    };
    // The scene that is running: one body.
    std::ofstream(dir / "good.json") << R"({"objects": [{"name": "Before",
        "components": [{"type": "SphereCollider"}, {"type": "RigidBody"}]}]})";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.fields);
        // The temporary stream closes at the end of the statement, so the file is complete before
        // it is loaded.
        std::ofstream(dir / "odd.json")
            << R"({"objects": [{"name": "Ball", "components": [{"type": "SphereCollider"},
                   {"type": ")"
            << c.type << R"(", "fields": )" << c.fields << "}]}]}";
        std::string error;
        rt.setBuildList(*BuildList::make(
            {{0, "Good", dir / "good.json"}, {1, "Odd", dir / "odd.json"}}, error));
        // Loaded afresh for each case, since an accepted scene has replaced it; the pointer and
        // the object count below describe this load.
        rt.loadScene("Good");
        SceneObject* before = rt.find("Before");
        const int objectsBefore = world.objectCount();
        lines.clear();
        rt.loadScene("Odd");
        if (c.mustName.empty()) {
            EXPECT_TRUE(lines.empty()) << lines.front();
            ASSERT_NE(rt.find("Ball"), nullptr);
            step(5);
            const Vec3 p = rt.find("Ball")->transform().position();
            // One sum checks the three coordinates: an infinity or NaN in one of them makes the
            // sum non-finite.
            EXPECT_TRUE(std::isfinite(p.x + p.y + p.z));
            continue;
        }
        ASSERT_EQ(lines.size(), 1u);
        for (const auto& part : std::vector<std::string>{
                 "odd.json", "object \"Ball\"", std::string("component \"") + c.type + "\""})
            EXPECT_NE(lines[0].find(part), std::string::npos) << lines[0];
        for (const auto& part : c.mustName)
            EXPECT_NE(lines[0].find(part), std::string::npos) << lines[0];
        EXPECT_EQ(rt.find("Ball"), nullptr);
        // The same pointer shows that the running scene stayed in place. The equal object count
        // shows that the sphere collider listed before the faulty component left nothing behind in
        // the physics world.
        EXPECT_EQ(rt.find("Before"), before);
        EXPECT_EQ(world.objectCount(), objectsBefore);
    }
}

// The setters answer bad input in two ways: infinite or NaN values are ignored and the old value
// stays, negative sizes become 0. An axis outside the enum ends up as Y.
TEST_F(PhysicsTest, SettersKeepMassSizesAndAxesUsable) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    RigidBody& b = ball("Ball", {0, 1, 0});
    b.setUseGravity(false);
    b.setMass(2.0f);
    b.setMass(inf);
    b.setMass(nan);
    EXPECT_EQ(b.mass(), 2.0f);
    b.setDrag(nan);
    b.setAngularDrag(inf);
    EXPECT_EQ(b.drag(), 0.0f);
    EXPECT_EQ(b.angularDrag(), 0.0f);
    b.addForce({4, 0, 0}, ForceMode::Impulse);
    EXPECT_EQ(b.velocity(), Vec3(2, 0, 0));

    SceneObject& capsule = object("Capsule", {3, 0, 0});
    auto& c = capsule.addComponent<CapsuleCollider>();
    c.setDirection(static_cast<Axis>(7));
    c.setHeight(-1.0f);
    c.setRadius(nan);
    EXPECT_EQ(c.direction(), Axis::Y);
    EXPECT_EQ(c.height(), 0.0f);
    EXPECT_EQ(c.radius(), 0.5f);
    auto& cylinder = object("Cylinder", {-3, 0, 0}).addComponent<CylinderCollider>();
    cylinder.setDirection(static_cast<Axis>(-1));
    EXPECT_EQ(cylinder.direction(), Axis::Y);
    // this-> is needed because the new variable hides the fixture's method of the same name
    // already in its own initialiser.
    BoxCollider& box = this->box("Box", {0, -3, 0}, {1, -2, 3});
    EXPECT_EQ(box.size(), Vec3(1, 0, 3));
    box.setSize({nan, 1, 1});
    EXPECT_EQ(box.size(), Vec3(1, 0, 3));

    step(5);  // the shapes are built from these values
    // 4 / 2 = 2 u/s over five steps of 0.02 s gives 0.2, which holds only if the mass stayed 2 and
    // the drag 0.
    EXPECT_NEAR(b.position().x, 0.2f, 1e-4f);
    EXPECT_EQ(capsule.transform().position(), Vec3(3, 0, 0));
}

}  // namespace
}  // namespace engine::test
