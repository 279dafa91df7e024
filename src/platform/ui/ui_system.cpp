#include "platform/ui/ui_system.h"

#include <cstdlib>

#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/localization.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

namespace engine {

namespace {

Ref<Component> controlRef(const UiLayout& layout, int index) {
    if (index < 0) return {};
    const UiElement& e = layout.elements()[static_cast<std::size_t>(index)];
    if (e.button) return e.button->ref();
    return e.slider->ref();
}

}  // namespace

void UiSystem::beginFrame(Runtime& runtime) {
    Input* input = runtime.findService<Input>();
    if (!input) return;
    // Until the pointer is first used there is nothing to find under it: headless runs without a
    // pointer (autoplay, benchmarks) skip the layout altogether.
    pointerUsed_ = pointerUsed_ || input->pointerDown() || input->pointerUp() ||
                   input->pointerHeld() || input->pointerDelta() != Vec2{0.0f};
    if (!pointerUsed_) return;
    pixelsPerPoint_ = runtime.pixelsPerPoint();
    layout_.build(runtime, runtime.screenSize());
    const Vec2 pointer = input->pointerPosition();
    const UiHit hit = layout_.hit(pointer);
    hovered_ = controlRef(layout_, hit.control);
    pointerHeld_ = input->pointerHeld();

    // The snapshot merges the frame's events: the release of an earlier press comes first, and a
    // press that is no longer held was released in this frame too (a script's click).
    const bool down = input->pointerDown();
    const bool up = input->pointerUp();
    const bool held = input->pointerHeld();
    Owner frameOwner = owner_;
    if (up && owner_ != Owner::None) {
        drag(pointer);
        release(hit);
    }
    if (down) {
        press(hit);
        frameOwner = owner_;
        drag(pointer);
        if (up && !held) release(hit);
    } else if (held) {
        drag(pointer);
    }

    // The UI keeps the pointer while a press that began on it lasts, its release frame included;
    // a drag that began in the game stays the game's, also over a button.
    input->setPointerCapturedByUi(frameOwner != Owner::None ? frameOwner == Owner::Ui : hit.overUi);

    // Bindings last: they may change the scene that the layout points into.
    const Ref<Component> clicked = clicked_;
    clicked_.reset();
    if (auto* button = dynamic_cast<Button*>(clicked.get())) button->click();
    const Ref<Component> dragged = pendingSlider_;
    pendingSlider_.reset();
    if (auto* slider = dynamic_cast<Slider*>(dragged.get())) slider->setValue(pendingValue_);
}

void UiSystem::press(const UiHit& hit) {
    owner_ = hit.overUi ? Owner::Ui : Owner::Game;
    pressed_ = controlRef(layout_, hit.control);
}

void UiSystem::release(const UiHit& hit) {
    // A click needs the release over the very control that was pressed, and it still taking clicks.
    if (pressed_ && hit.control >= 0 && controlRef(layout_, hit.control) == pressed_ &&
        dynamic_cast<Button*>(pressed_.get()))
        clicked_ = pressed_;
    pressed_.reset();
    owner_ = Owner::None;
}

void UiSystem::drag(Vec2 pointer) {
    auto* slider = dynamic_cast<Slider*>(pressed_.get());
    if (!slider || !slider->interactable) return;
    const UiElement* e = layout_.find(slider->object());
    if (!e || e->slider != slider) return;
    const float width = e->box.size().x;
    if (width <= 0.0f) return;
    pendingSlider_ = pressed_;
    pendingValue_ = clamp01((pointer.x - e->box.min.x) / width);
}

void UiSystem::sceneLoaded(Runtime&) {
    pressed_.reset();
    hovered_.reset();
    clicked_.reset();
    pendingSlider_.reset();
    // The pointer stays with whoever had it until it is released.
}

UiSystem::ControlState UiSystem::state(const Component& control) const {
    bool on = true;
    if (auto* b = dynamic_cast<const Button*>(&control))
        on = b->interactable;
    else if (auto* s = dynamic_cast<const Slider*>(&control))
        on = s->interactable;
    if (!on) return ControlState::Disabled;
    const bool isHovered = hovered_ == &control;
    if (pressed_ == &control && pointerHeld_)
        return isHovered ? ControlState::Pressed : ControlState::Normal;
    if (isHovered && !pointerHeld_) return ControlState::Highlighted;
    return ControlState::Normal;
}

// ---- ScriptUi

std::optional<Vec2> UiSystem::clickPoint(SceneObject& object) {
    Runtime& runtime = object.runtime();
    layout_.build(runtime, runtime.screenSize());
    const UiElement* e = layout_.find(object);
    if (!e || !(e->button || e->slider)) return std::nullopt;
    pixelsPerPoint_ = runtime.pixelsPerPoint();
    return screenToReferencePoint(e->hitBox.center(), runtime.screenSize(), pixelsPerPoint_);
}

bool UiSystem::interactable(SceneObject& object) {
    if (auto* b = object.getComponent<Button>()) return b->enabled() && b->interactable;
    if (auto* s = object.getComponent<Slider>()) return s->enabled() && s->interactable;
    return false;
}

std::optional<std::string> UiSystem::text(SceneObject& object) {
    // What the player reads: a script of an English run expects the English text.
    if (auto* t = object.getComponent<Text>()) return t->shown();
    return std::nullopt;
}

Vec2 UiSystem::referenceToScreen(Vec2 reference, Vec2 screenSize) {
    return referenceToScreenPoint(reference, screenSize, pixelsPerPoint_);
}

UiSystem& installUi(Runtime& runtime) {
    auto system = std::make_shared<UiSystem>();
    runtime.setService<UiSystem>(system);
    runtime.setService<ScriptUi>(system);
    runtime.addStage(system.get());
    return *system;
}

}  // namespace engine
