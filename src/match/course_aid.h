// The course aid (a switch in the settings, off at first): while the ball flies toward the
// player, a faint marker lies where it will bounce on the player's half, worked out with the
// flight the physics gives it, spin included (pro_play). The marker is this object.
#pragma once

#include "match/pro_play.h"
#include "platform/core/component.h"
#include "platform/core/reflection.h"

class CourseAid : public engine::Component {
  public:
    engine::Ref<engine::SceneObject> ball;
    // How far above the table top the marker lies.
    float lift = 0.004f;

    void onStart() override;
    void onLateUpdate() override;

    // Where the ball will bounce on the player's half, if it is on its way there.
    bool predict(engine::Vec3& where) const;

    static void reflect(engine::TypeBuilder<CourseAid>& t);

  private:
    void place(bool shown);
    pro_play::Table table_;
    bool tableRead_ = false;
    bool shown_ = true;
};
