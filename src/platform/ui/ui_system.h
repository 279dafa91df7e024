// The UI's side of the frame, headless as in a window: at frame step 1, after the input stage has
// taken the snapshot, it finds the control under the pointer, tracks presses, clicks a button
// when a press is released over the same button, drags sliders, and tells input whether the
// pointer belongs to the UI. It is also the script runner's view of the UI (ScriptUi).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/core/ref.h"
#include "platform/core/runtime.h"
#include "platform/input/script_ui.h"
#include "platform/ui/ui_layout.h"

namespace engine {

class Input;

class UiSystem : public FrameStage, public ScriptUi {
  public:
    enum class ControlState { Normal, Highlighted, Pressed, Disabled };

    // Step 1: must run after the InputStage (add it as a stage after that one). Does nothing
    // without an Input service.
    void beginFrame(Runtime& runtime) override;
    // A new scene drops the press in progress.
    void sceneLoaded(Runtime& runtime) override;

    // How a Button or Slider should look now (as of this frame's step 1).
    ControlState state(const Component& control) const;

    // ---- ScriptUi
    // Centre of the object's Button or Slider in reference pixels; nullopt when it has neither,
    // or they are disabled, or the object is not shown on a canvas.
    std::optional<Vec2> clickPoint(SceneObject& object) override;
    bool interactable(SceneObject& object) override;
    std::optional<std::string> text(SceneObject& object) override;
    // The canvas scaling (docs/ui.md): the reference area centred at canvasScale.
    Vec2 referenceToScreen(Vec2 reference, Vec2 screenSize) override;

  private:
    enum class Owner { None, Ui, Game };
    void press(const UiHit& hit);
    void release(const UiHit& hit);
    void drag(Vec2 pointer);

    UiLayout layout_;
    float pixelsPerPoint_ = 1.0f;  // the runtime's, as last seen (scripts map points with it)
    Ref<Component> pressed_;       // the Button or Slider a press started on
    Ref<Component> hovered_;
    Owner owner_ = Owner::None;     // who the press in progress belongs to
    Ref<Component> clicked_;        // clicked this frame; its bindings run after the layout is done
    Ref<Component> pendingSlider_;  // dragged this frame, to pendingValue_
    float pendingValue_ = 0.0f;
    bool pointerHeld_ = false;
    bool pointerUsed_ = false;
};

// Creates the UI system, registers it as the UiSystem and ScriptUi services and adds it as a frame
// stage; call it after the InputStage has been added so that it sees this frame's snapshot.
UiSystem& installUi(Runtime& runtime);

}  // namespace engine
