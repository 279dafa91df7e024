// The widgets of every active canvas flattened in drawing order (canvas sort order, then the
// hierarchy depth first: a parent before its children, later siblings over earlier ones), each
// with its box in screen pixels. Built fresh whenever it is used; pointers in it are good until the
// scene changes (the end of the current step).
#pragma once

#include <vector>

#include "platform/core/math.h"
#include "platform/ui/ui_rect.h"

namespace engine {

class Runtime;
class SceneObject;
class Canvas;
class Image;
class Text;
class Button;
class Slider;

struct UiElement {
    SceneObject* object = nullptr;
    int parent = -1;  // index of the parent's element; -1 for a canvas's own object
    const Canvas* canvas = nullptr;
    UiBox box;              // screen pixels, origin bottom left
    UiBox hitBox;           // where it takes the pointer: its box, a control's grown to a fingertip
    float scale = 1.0f;     // screen pixels per reference pixel
    float fontSize = 0.0f;  // a text's size in this layout, reference pixels
    float leastTextPixels = 0.0f;  // a text is drawn no smaller (screen pixels); 0: no least
    // The object's widgets that are enabled, else null.
    Image* image = nullptr;
    Text* text = nullptr;
    Button* button = nullptr;
    Slider* slider = nullptr;
};

// What lies under a point.
struct UiHit {
    // Some widget that takes clicks is there (an interactable one or a blocker).
    bool overUi = false;
    // Element of the Button or Slider that takes the click (nearest to the hit widget up its
    // hierarchy, interactable), or -1.
    int control = -1;
};

class UiLayout {
  public:
    // Lays out every active, enabled canvas of the runtime's scene for a screen of that size. A
    // canvas inside another is laid out as a plain child of the outer one. Slider fills and
    // handles get their anchors from the slider's value on the way.
    void build(Runtime& runtime, Vec2 screen);

    const std::vector<UiElement>& elements() const { return elements_; }
    // Whether the last build used the compact layout (canvas.h: compactScreen).
    bool compact() const { return compact_; }
    // The element of that object, or null when it is not shown on a canvas.
    const UiElement* find(const SceneObject& object) const;
    // The top-most widget whose hit box holds `screenPoint` and that takes clicks (an Image with
    // raycastTarget, a Button, a Slider), and the control that gets the click.
    UiHit hit(Vec2 screenPoint) const;

  private:
    void visit(SceneObject& object, int parent, const Canvas& canvas, const UiBox& parentBox,
               float scale);

    std::vector<UiElement> elements_;
    std::vector<SceneObject*> canvases_;  // reused from build to build
    bool compact_ = false;
    float fingerPixels_ = 0.0f;
    float leastTextPixels_ = 0.0f;
};

}  // namespace engine
