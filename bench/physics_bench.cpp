// One physics step of a table-tennis world during a rally: a ball going back and forth between
// two kinematic paddles that follow it, over two table halves and through the net's trigger,
// inside a floor and four walls. Each iteration is one fixed step with its events.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/core/runtime.h"
#include "platform/physics/physics.h"

namespace {

using namespace engine;

class Rally {
  public:
    Rally() : world_(PhysicsWorld::install(rt_)) {
        const PhysicsMaterial table{0.9f, 0.3f, 0.25f, Combine::Average, Combine::Average};
        const PhysicsMaterial blade{1.0f, 0.5f, 0.4f, Combine::Maximum, Combine::Average};
        staticBox("UserSideTable", {0, 0.745f, -0.685f}, {1.525f, 0.03f, 1.37f}, table);
        staticBox("AiSideTable", {0, 0.745f, 0.685f}, {1.525f, 0.03f, 1.37f}, table);
        staticBox("Net", {0, 0.836f, 0}, {1.83f, 0.1525f, 0.02f}, table).setTrigger(true);
        staticBox("Floor", {0, -0.05f, 0}, {12, 0.1f, 16}, table);
        staticBox("WallLeft", {-6, 2, 0}, {0.2f, 4, 16}, table);
        staticBox("WallRight", {6, 2, 0}, {0.2f, 4, 16}, table);
        staticBox("WallBack", {0, 2, -8}, {12, 4, 0.2f}, table);
        staticBox("WallFront", {0, 2, 8}, {12, 4, 0.2f}, table);
        near_ = &paddle("UserBat", -1.6f, blade);
        far_ = &paddle("AiBat", 1.6f, blade);

        SceneObject& ball = rt_.createObject("Ball");
        ball.setTag("ball");
        ball.transform().setPosition({0, 0.85f, -1.2f});
        auto& sphere = ball.addComponent<SphereCollider>();
        sphere.setRadius(0.02f);
        sphere.setMaterial({0.9f, 0.3f, 0.25f, Combine::Average, Combine::Average});
        ball_ = &ball.addComponent<RigidBody>();
        ball_->setMass(0.0027f);
        ball_->setUseGravity(false);  // a steady rally: the paddles return every ball
        ball_->setVelocity({0.05f, 0.0f, 15.0f});
    }

    void step() {
        // The paddles follow the ball sideways and in height, as the game's paddles do.
        const Vec3 b = ball_->position();
        for (RigidBody* p : {near_, far_}) {
            const Vec3 at = p->position();
            p->movePosition({b.x, b.y, at.z});
        }
        world_.fixedStep(rt_, 0.02f);
    }

    Runtime& runtime() { return rt_; }

  private:
    BoxCollider& staticBox(const char* name, Vec3 position, Vec3 size, const PhysicsMaterial& m) {
        SceneObject& o = rt_.createObject(name);
        o.transform().setPosition(position);
        auto& box = o.addComponent<BoxCollider>();
        box.setSize(size);
        box.setMaterial(m);
        return box;
    }

    RigidBody& paddle(const char* name, float z, const PhysicsMaterial& m) {
        SceneObject& o = rt_.createObject(name);
        o.transform().setPosition({0, 0.85f, z});
        auto& blade = o.addComponent<CylinderCollider>();
        blade.setRadius(0.08f);
        blade.setHeight(0.02f);
        blade.setDirection(Axis::Z);
        blade.setMaterial(m);
        auto& body = o.addComponent<RigidBody>();
        body.setKinematic(true);
        return body;
    }

    Runtime rt_;
    PhysicsWorld& world_;
    RigidBody* ball_ = nullptr;
    RigidBody* near_ = nullptr;
    RigidBody* far_ = nullptr;
};

void BM_PhysicsStepRally(benchmark::State& state) {
    auto rally = std::make_unique<Rally>();
    for (int i = 0; i < 100; ++i) rally->step();  // past the first contacts: pools are warm
    for (auto _ : state) rally->step();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PhysicsStepRally);

}  // namespace
