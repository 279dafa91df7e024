/*
 * Blends pose offsets into scene objects under the control of named booleans. Scripts set a
 * boolean, and the update moves its weight and then rebuilds the targets from their rest poses, so
 * offsets do not pile up from frame to frame. The rest poses are taken at start and matched to
 * poses by index, so the pose list must not grow afterwards.
 */
#include "platform/anim/animator.h"

#include <algorithm>

#include "platform/core/runtime.h"

namespace engine {

// The pointer goes into params_ and is valid only until the next parameter is added.
Animator::Param* Animator::find(const std::string& name) {
    for (auto& p : params_)
        if (p.name == name) return &p;
    return nullptr;
}

const Animator::Param* Animator::find(const std::string& name) const {
    for (const auto& p : params_)
        if (p.name == name) return &p;
    return nullptr;
}

void Animator::setBool(const std::string& name, bool value) {
    if (Param* p = find(name)) {
        p->value = value;
        return;
    }
    params_.push_back({name, value, 0.0f});
}

bool Animator::getBool(const std::string& name) const {
    const Param* p = find(name);
    return p && p->value;
}

float Animator::weight(const std::string& name) const {
    const Param* p = find(name);
    return p ? p->weight : 0.0f;
}

void Animator::onStart() {
    rests_.clear();
    for (const auto& pose : poses) {
        Transform* t = pose.target.empty() ? &transform() : transform().find(pose.target);
        // A target that is not found still gets an entry, with a null transform, to keep the
        // indexes of rests_ and poses equal.
        rests_.push_back(
            {t, t ? t->localPosition() : Vec3(0.0f), t ? t->localRotation() : Quat(1, 0, 0, 0)});
        if (!find(pose.parameter)) params_.push_back({pose.parameter, false, 0.0f});
    }
}

void Animator::onUpdate() {
    // With blendSeconds 0.12 and a frame of 0.03 s the step is about 0.25, so a full blend takes
    // four frames; a blend time of zero or less switches within one update.
    const float step = blendSeconds > 0.0f ? runtime().time().deltaTime / blendSeconds : 1.0f;
    for (auto& p : params_) p.weight = std::clamp(p.weight + (p.value ? step : -step), 0.0f, 1.0f);
    // Each target starts from its rest pose and takes every pose's share on top.
    for (std::size_t i = 0; i < poses.size(); ++i) {
        Rest& r = rests_[i];
        if (!r.transform) continue;
        bool first = true;
        // Only the first pose of a target does the work. If poses 0 and 2 share one, pass 0 sums
        // both and pass 2 is skipped, as it would overwrite the sum with pose 2 alone.
        for (std::size_t k = 0; k < i; ++k) first &= rests_[k].transform != r.transform;
        if (!first) continue;
        Vec3 position = r.position;
        Quat rotation = r.rotation;
        for (std::size_t k = i; k < poses.size(); ++k) {
            if (rests_[k].transform != r.transform) continue;
            const float w = weight(poses[k].parameter);
            if (w <= 0.0f) continue;
            position += poses[k].position * w;
            // The angles are scaled before conversion, so 30 degrees at weight 0.5 turn by 15.
            // Quaternion products depend on order, so the order of poses matters when several turn
            // one target.
            rotation = rotation * quatFromEuler(poses[k].rotation * w);
        }
        r.transform->setLocalPosition(position);
        r.transform->setLocalRotation(rotation);
    }
}

void Animator::reflect(TypeBuilder<Animator>& t) {
    t.field("poses", &Animator::poses);
    t.field("blendSeconds", &Animator::blendSeconds);
}

void registerAnimComponents() { TypeRegistry::instance().add<Animator>("Animator"); }

}  // namespace engine
