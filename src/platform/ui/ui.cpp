#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/compact_rect.h"
#include "platform/ui/disabled_mark.h"
#include "platform/ui/image.h"
#include "platform/ui/localization.h"
#include "platform/ui/slider.h"
#include "platform/ui/start_events.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_rect.h"

namespace engine {

const std::string& Text::shown() const {
    const unsigned generation = languageGeneration();
    // The stored generation starts at ~0u while the catalogue's starts at 0, so the first call
    // translates even an empty text.
    if (generation != shownGeneration_ || text != shownOf_) {
        shownGeneration_ = generation;
        shownOf_ = text;
        shown_ = tr(text);
        ++shownVersion_;
    }
    return shown_;
}

void Button::click() { runBindings(onClick, {}, object().path()); }

void StartEvents::onStart() { runBindings(calls, {}, object().path()); }

// Without a Button the mark is hidden.
void DisabledMark::follow() {
    const auto* button = object().getComponent<Button>();
    const bool on = button && !button->interactable;
    if (mark && mark->activeSelf() != on) mark->setActive(on);
}

void Slider::setValue(float v) {
    v = clamp01(v);
    if (v == value) return;
    // Stored before the bindings run, so one that sets the same value again returns above instead
    // of recursing.
    value = v;
    runBindings(onValueChanged, value, object().path());
}

void registerUiComponents() {
    auto& r = TypeRegistry::instance();
    r.add<Canvas>("Canvas");
    r.add<UiRect>("UiRect");
    r.add<CompactRect>("CompactRect");
    r.add<Image>("Image");
    r.add<Text>("Text");
    r.add<Button>("Button");
    r.add<Slider>("Slider");
    r.add<StartEvents>("StartEvents");
    r.add<DisabledMark>("DisabledMark");
}

}  // namespace engine
