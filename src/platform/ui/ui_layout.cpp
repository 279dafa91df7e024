#include "platform/ui/ui_layout.h"

#include <algorithm>

#include "platform/core/runtime.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/compact_rect.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

namespace engine {

// ---- canvas scaling

bool compactScreen(Vec2 screen, float pixelsPerPoint) {
    if (screen.x <= 0.0f || screen.y <= 0.0f || pixelsPerPoint <= 0.0f) return false;
    return std::min(screen.x, screen.y) / pixelsPerPoint < kCompactShortSide;
}

float canvasScale(Vec2 screen, Vec2 reference, float pixelsPerPoint) {
    if (screen.x <= 0.0f || screen.y <= 0.0f || reference.x <= 0.0f || reference.y <= 0.0f)
        return 1.0f;
    const float width = compactScreen(screen, pixelsPerPoint)
                            ? reference.x * (kCompactWidth / kReferenceResolution.x)
                            : reference.x;
    return std::min(screen.x / width, screen.y / reference.y);
}

Vec2 referenceToScreenPoint(Vec2 reference, Vec2 screen, float pixelsPerPoint) {
    return screen * 0.5f + (reference - kReferenceResolution * 0.5f) *
                               canvasScale(screen, kReferenceResolution, pixelsPerPoint);
}

Vec2 screenToReferencePoint(Vec2 screenPoint, Vec2 screen, float pixelsPerPoint) {
    return (screenPoint - screen * 0.5f) /
               canvasScale(screen, kReferenceResolution, pixelsPerPoint) +
           kReferenceResolution * 0.5f;
}

namespace {

UiBox placeBox(Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 anchoredPosition, Vec2 size,
               const UiBox& parent, float scale) {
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

// At least `least` on each side, grown about the centre.
UiBox grownTo(UiBox box, float least) {
    const Vec2 c = box.center();
    const Vec2 half{std::max(box.size().x, least) * 0.5f, std::max(box.size().y, least) * 0.5f};
    return UiBox{c - half, c + half};
}

}  // namespace

UiBox CompactRect::layout(const UiBox& parent, float scale) const {
    return placeBox(anchorMin, anchorMax, pivot, anchoredPosition, size, parent, scale);
}

UiBox UiRect::layout(const UiBox& parent, float scale) const {
    return placeBox(anchorMin, anchorMax, pivot, anchoredPosition, size, parent, scale);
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
    const TypeInfo* compact;
};

const UiTypes& uiTypes() {
    static const UiTypes types = [] {
        registerUiComponents();
        const TypeRegistry& r = TypeRegistry::instance();
        return UiTypes{r.find(typeid(Canvas)),     r.find(typeid(UiRect)), r.find(typeid(Image)),
                       r.find(typeid(Text)),       r.find(typeid(Button)), r.find(typeid(Slider)),
                       r.find(typeid(CompactRect))};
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
    CompactRect* compact = nullptr;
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
        else if (type == t.compact)
            take(w.compact, *c, true);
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
    const float pixelsPerPoint = runtime.pixelsPerPoint();
    compact_ = compactScreen(screen, pixelsPerPoint);
    fingerPixels_ = compact_ ? kFingerPoints * pixelsPerPoint : 0.0f;
    leastTextPixels_ = compact_ ? kLeastTextPoints * pixelsPerPoint : 0.0f;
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
              canvasScale(screen, canvas.referenceResolution, pixelsPerPoint));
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
    const CompactRect* compact = compact_ ? w.compact : nullptr;
    if (parent < 0 || !w.rect)
        e.box = parentBox;
    else
        e.box = compact ? compact->layout(parentBox, scale) : w.rect->layout(parentBox, scale);
    e.image = w.image;
    e.text = w.text;
    e.button = w.button;
    e.slider = w.slider;
    e.hitBox = e.box;
    if (parent >= 0 && (e.button || e.slider)) {
        // A fingertip's least: a button grows (and its label with it); a slider keeps its drawn
        // track and takes the pointer over the grown box.
        e.hitBox = grownTo(e.box, fingerPixels_);
        if (e.button) e.box = e.hitBox;
    }
    if (e.text) {
        e.fontSize = compact && compact->fontSize > 0.0f ? compact->fontSize : e.text->fontSize;
        e.leastTextPixels = leastTextPixels_;
    }
    if (e.slider) placeSliderParts(*e.slider);
    const int index = static_cast<int>(elements_.size());
    const UiBox box = e.box;
    elements_.push_back(e);
    const Transform& t = object.transform();
    for (std::size_t i = 0; i < t.childCount(); ++i) {
        SceneObject& child = t.child(i)->object();
        if (!child.isDestroyed() && child.activeSelf()) visit(child, index, canvas, box, scale);
    }
}

const UiElement* UiLayout::find(const SceneObject& object) const {
    for (const auto& e : elements_)
        if (e.object == &object) return &e;
    return nullptr;
}

UiHit UiLayout::hit(Vec2 p) const {
    for (int i = static_cast<int>(elements_.size()) - 1; i >= 0; --i) {
        const UiElement& e = elements_[static_cast<std::size_t>(i)];
        const bool target = (e.image && e.image->raycastTarget) || e.button || e.slider;
        if (!target || !e.hitBox.contains(p)) continue;
        UiHit hit;
        hit.overUi = true;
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
