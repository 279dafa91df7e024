/*
 * Flattens the canvases of a scene into one list of boxes and answers point queries from that
 * list. build() picks the outermost live canvases, sorts them and walks each tree with visit(),
 * which turns a parent box into a child box through UiRect::layout. Elements refer to their
 * parents by index, and hit() climbs those indices to find the control behind a widget. find() and
 * hit() see only what the last build() left, so build() has to run first and again after the scene
 * changes.
 */
#include "platform/ui/ui_layout.h"

#include <algorithm>

#include "platform/core/runtime.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

namespace engine {

// ---- canvas scaling

float canvasScale(Vec2 screen, Vec2 reference) {
    // Falling back to 1 keeps the result above zero for an empty screen, which
    // screenToReferencePoint needs because it divides by it.
    if (screen.x <= 0.0f || screen.y <= 0.0f || reference.x <= 0.0f || reference.y <= 0.0f)
        return 1.0f;
    // The smaller ratio lets the whole reference area fit: a 1000x1000 screen with a 1000x500
    // reference gives min(1, 2) = 1, leaving spare height.
    return std::min(screen.x / reference.x, screen.y / reference.y);
}

// Scales about the two centres, so spare screen space is split evenly between opposite sides.
Vec2 referenceToScreenPoint(Vec2 reference, Vec2 screen) {
    return screen * 0.5f + (reference - kReferenceResolution * 0.5f) * canvasScale(screen);
}

Vec2 screenToReferencePoint(Vec2 screenPoint, Vec2 screen) {
    return (screenPoint - screen * 0.5f) / canvasScale(screen) + kReferenceResolution * 0.5f;
}

// With a parent 0..800 wide, scale 2, anchors and pivot at 0.5, size 100 and position 10, the
// pivot lands at 400 + 20 = 420 and the box spans 320..520. With anchors 0 and 1, position 0 and
// size -20 it stretches to 20..780. Nothing clamps the size, so a box can turn inside out, and
// contains() then rejects every point.
UiBox UiRect::layout(const UiBox& parent, float scale) const {
    const Vec2 span = parent.size();
    const Vec2 aMin = parent.min + anchorMin * span;
    const Vec2 aMax = parent.min + anchorMax * span;
    const Vec2 sz = (aMax - aMin) + size * scale;
    const Vec2 pivotAt = aMin + (aMax - aMin) * pivot + anchoredPosition * scale;
    UiBox box;
    box.min = pivotAt - sz * pivot;
    box.max = box.min + sz;
    return box;
}

// ---- layout

namespace {

// The UI's component types, compared by pointer: the layout runs every frame over every object,
// and this is far cheaper than a dynamic_cast per type and component.
struct UiTypes {
    const TypeInfo* canvas;
    const TypeInfo* rect;
    const TypeInfo* image;
    const TypeInfo* text;
    const TypeInfo* button;
    const TypeInfo* slider;
};

const UiTypes& uiTypes() {
    static const UiTypes types = [] {
        // Registration has to come before the lookups, since their results are kept for the rest
        // of the run.
        registerUiComponents();
        const TypeRegistry& r = TypeRegistry::instance();
        return UiTypes{r.find(typeid(Canvas)), r.find(typeid(UiRect)), r.find(typeid(Image)),
                       r.find(typeid(Text)),   r.find(typeid(Button)), r.find(typeid(Slider))};
    }();
    return types;
}

// The object's first component of each UI type; widgets (not the rect) only when enabled.
struct Widgets {
    Canvas* canvas = nullptr;
    UiRect* rect = nullptr;
    Image* image = nullptr;
    Text* text = nullptr;
    Button* button = nullptr;
    Slider* slider = nullptr;
};

// The cast is unchecked: callers must have matched the component's type to T first. A filled slot
// is kept, so the first match wins.
template <class T>
void take(T*& slot, Component& c, bool mustBeEnabled) {
    if (!slot && (!mustBeEnabled || c.enabled())) slot = static_cast<T*>(&c);
}

Widgets widgetsOf(const SceneObject& o) {
    const UiTypes& t = uiTypes();
    Widgets w;
    for (const auto& c : o.components()) {
        const TypeInfo* type = c->type();
        if (!type || c->isDestroyed()) continue;
        if (type == t.canvas)
            take(w.canvas, *c, true);
        else if (type == t.rect)
            take(w.rect, *c, false);
        else if (type == t.image)
            take(w.image, *c, true);
        else if (type == t.text)
            take(w.text, *c, true);
        else if (type == t.button)
            take(w.button, *c, true);
        else if (type == t.slider)
            take(w.slider, *c, true);
    }
    return w;
}

Canvas* enabledCanvas(const SceneObject& o) {
    const TypeInfo* canvas = uiTypes().canvas;
    for (const auto& c : o.components())
        if (c->type() == canvas && !c->isDestroyed() && c->enabled())
            return static_cast<Canvas*>(c.get());
    return nullptr;
}

// Ancestors' active state needs no test here, because build() has already required
// activeInHierarchy.
bool insideAnotherCanvas(const SceneObject& o) {
    for (Transform* t = o.transform().parent(); t; t = t->parent())
        if (enabledCanvas(t->object())) return true;
    return false;
}

// The slider's parts follow its value before they are laid out (they are normally its children).
void placeSliderParts(Slider& s) {
    s.value = clamp01(s.value);
    // The fill moves only its right anchor and so stretches, while the handle moves both and keeps
    // its width. At value 0.25 in a 400 pixel parent, both anchors land at 100 from the left.
    if (SceneObject* fill = s.fill.get())
        if (auto* r = fill->getComponent<UiRect>()) r->anchorMax.x = s.value;
    if (SceneObject* handle = s.handle.get())
        if (auto* r = handle->getComponent<UiRect>()) r->anchorMin.x = r->anchorMax.x = s.value;
}

}  // namespace

void UiLayout::build(Runtime& runtime, Vec2 screen) {
    elements_.clear();
    canvases_.clear();
    for (const auto& o : runtime.objects())
        if (enabledCanvas(*o) && !o->isDestroyed() && o->activeInHierarchy() &&
            !insideAnotherCanvas(*o))
            canvases_.push_back(o.get());
    // Insertion sort: stable, a handful of canvases, and unlike std::stable_sort it needs no
    // buffer from the heap (a frame allocates nothing once a rally runs).
    for (std::size_t i = 1; i < canvases_.size(); ++i)
        for (std::size_t k = i; k > 0 && enabledCanvas(*canvases_[k - 1])->sortOrder >
                                             enabledCanvas(*canvases_[k])->sortOrder;
             --k)
            std::swap(canvases_[k - 1], canvases_[k]);
    for (SceneObject* o : canvases_) {
        const Canvas& canvas = *enabledCanvas(*o);
        // The canvas's own object covers the screen whatever its UiRect says.
        visit(*o, -1, canvas, UiBox{Vec2{0.0f}, screen},
              canvasScale(screen, canvas.referenceResolution));
    }
}

void UiLayout::visit(SceneObject& object, int parent, const Canvas& canvas, const UiBox& parentBox,
                     float scale) {
    UiElement e;
    e.object = &object;
    e.parent = parent;
    e.canvas = &canvas;
    e.scale = scale;
    const Widgets w = widgetsOf(object);
    // An object without a rect takes its parent's whole box, so plain grouping objects don't
    // disturb the layout.
    e.box = parent >= 0 && w.rect ? w.rect->layout(parentBox, scale) : parentBox;
    e.image = w.image;
    e.text = w.text;
    e.button = w.button;
    e.slider = w.slider;
    // Has to precede the loop over the children, which read these anchors when they are visited.
    if (e.slider) placeSliderParts(*e.slider);
    // Children get this index, not a pointer to the element, because their own push_back calls may
    // reallocate the list.
    const int index = static_cast<int>(elements_.size());
    const UiBox box = e.box;
    elements_.push_back(e);
    const Transform& t = object.transform();
    for (std::size_t i = 0; i < t.childCount(); ++i) {
        SceneObject& child = t.child(i)->object();
        // activeSelf is enough, as every ancestor was checked on the way down.
        if (!child.isDestroyed() && child.activeSelf()) visit(child, index, canvas, box, scale);
    }
}

const UiElement* UiLayout::find(const SceneObject& object) const {
    for (const auto& e : elements_)
        if (e.object == &object) return &e;
    return nullptr;
}

UiHit UiLayout::hit(Vec2 p) const {
    // Runs backwards because later elements are drawn on top.
    for (int i = static_cast<int>(elements_.size()) - 1; i >= 0; --i) {
        const UiElement& e = elements_[static_cast<std::size_t>(i)];
        const bool target = (e.image && e.image->raycastTarget) || e.button || e.slider;
        if (!target || !e.box.contains(p)) continue;
        UiHit hit;
        hit.overUi = true;
        // An image at index 2 inside a button at index 1 reports control 1. The climb stops at the
        // first button or slider even when it is not interactable, so a disabled control swallows
        // the click instead of passing it to an outer one.
        for (int c = i; c >= 0; c = elements_[static_cast<std::size_t>(c)].parent) {
            const UiElement& up = elements_[static_cast<std::size_t>(c)];
            if (up.button || up.slider) {
                const bool on = up.button ? up.button->interactable : up.slider->interactable;
                if (on) hit.control = c;
                break;
            }
        }
        return hit;
    }
    return {};
}

}  // namespace engine
