// A small animation controller: boolean parameters, each blending a pose into the objects it
// names. A pose moves and turns child objects by an offset; while its parameter is true its
// weight rises toward 1 over `blendSeconds`, and falls back to 0 when it is false.
#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/reflection.h"

namespace engine {

struct AnimPose {
    std::string parameter;  // the boolean that drives this pose
    std::string target;     // child path below the animator's object ("Arm/Hand"), "" = itself
    Vec3 position{0.0f};    // offset added to the rest position at full weight, local units
    Vec3 rotation{0.0f};    // Euler offset at full weight, degrees
    static void reflect(RecordBuilder<AnimPose>& r) {
        r.field("parameter", &AnimPose::parameter);
        r.field("target", &AnimPose::target);
        r.field("position", &AnimPose::position);
        r.field("rotation", &AnimPose::rotation);
    }
};

class Animator : public Component {
  public:
    std::vector<AnimPose> poses;
    float blendSeconds = 0.12f;

    // Parameters not known to any pose are kept too, so scripts and tests can read them back.
    void setBool(const std::string& name, bool value);
    bool getBool(const std::string& name) const;
    // Current weight of a parameter's poses, 0..1.
    float weight(const std::string& name) const;

    void onStart() override;
    void onUpdate() override;

    static void reflect(TypeBuilder<Animator>& t);

  private:
    struct Param {
        std::string name;
        bool value = false;
        float weight = 0.0f;
    };
    struct Rest {
        Transform* transform = nullptr;
        Vec3 position{0.0f};
        Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    };
    Param* find(const std::string& name);
    const Param* find(const std::string& name) const;
    std::vector<Param> params_;
    std::vector<Rest> rests_;  // one per pose, its target's rest pose
};

void registerAnimComponents();

}  // namespace engine
