#include "platform/core/component.h"

#include "platform/core/log.h"
#include "platform/core/reflection.h"
#include "platform/core/runtime.h"

namespace engine {

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // The new flag is already stored, so a component outside the scene or on an inactive object
    // remembers it without running a hook.
    if (isDestroyed() || !object_ || !object_->inScene_ || !object_->activeInHierarchy()) return;
    if (on) {
        if (!created_) {
            created_ = true;
            onCreate();
        }
        // Tested afresh because onCreate may itself have disabled or destroyed the component,
        // deactivated its object, or already caused onEnable to run.
        if (enabled_ && !enableCalled_ && !isDestroyed() && object_->activeInHierarchy()) {
            enableCalled_ = true;
            onEnable();
        }
    } else if (enableCalled_) {
        // Cleared before the hook, so that an onDisable which enables the component again gets its
        // onEnable.
        enableCalled_ = false;
        onDisable();
    }
}

bool Component::isActiveAndEnabled() const {
    return !isDestroyed() && enabled_ && object_ && object_->activeInHierarchy();
}

RoutineId Component::startRoutine(Routine routine) {
    return runtime().startRoutine(*this, std::move(routine));
}
void Component::stopRoutine(RoutineId id) { runtime().stopRoutine(id); }

void Component::invoke(std::string_view operation, float delay) {
    runtime().schedule(*this, operation, delay, 0.0f);
}
void Component::invokeRepeating(std::string_view operation, float delay, float period) {
    runtime().schedule(*this, operation, delay, period);
}
void Component::cancelInvoke() { runtime().cancelScheduled(*this); }
void Component::cancelInvoke(std::string_view operation) {
    if (!operation.empty()) runtime().cancelScheduled(*this, operation);
}
bool Component::isInvoking(std::string_view operation) const {
    return runtime().isScheduled(*this, operation);
}

bool Component::call(std::string_view operation, const MessageArg& arg) {
    const Operation* op = type_ ? type_->operation(operation) : nullptr;
    if (!op) {
        log::reportError("operation \"" + std::string(operation) + "\" is not registered on " +
                         (type_ ? type_->name : std::string("an unregistered component")) +
                         " of \"" + object_->path() + "\"");
        return false;
    }
    std::string error;
    if (!(*op)(*this, arg, error)) {
        log::reportError("operation \"" + std::string(operation) + "\" of \"" + object_->path() +
                         "\": " + error);
        return false;
    }
    return true;
}

}  // namespace engine
