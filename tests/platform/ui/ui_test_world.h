// A headless runtime with input and the UI system, loading UI scenes from JSON, and a Probe
// component whose by-name operations write what they got into a journal.
#pragma once

#include <string>
#include <vector>

#include "platform/core/reflection.h"
#include "platform/core/runtime.h"
#include "platform/input/input.h"
#include "platform/input/input_stage.h"
#include "platform/ui/ui_layout.h"
#include "platform/ui/ui_system.h"

namespace ui_test {

// Operations for bindings to call; each call is journalled as "object:Op arg".
class Probe : public engine::Component {
  public:
    static std::vector<std::string>& journal();

    void Ping() { log("Ping"); }
    void Count(int n) { log("Count " + std::to_string(n)); }
    void Scale(float f) { log("Scale " + std::to_string(static_cast<int>(f * 100.0f + 0.5f))); }
    void Say(std::string s) { log("Say " + s); }
    void Pick(engine::SceneObject* o) { log("Pick " + (o ? o->path() : std::string("null"))); }

    static void reflect(engine::TypeBuilder<Probe>& t) {
        t.op("Ping", &Probe::Ping);
        t.op("Count", &Probe::Count);
        t.op("Scale", &Probe::Scale);
        t.op("Say", &Probe::Say);
        t.op("Pick", &Probe::Pick);
    }

  private:
    void log(const std::string& s) { journal().push_back(object().name() + ":" + s); }
};

struct UiWorld {
    engine::Runtime rt;
    engine::Input& input;
    engine::InputStage stage;
    engine::UiSystem& ui;

    explicit UiWorld(engine::Vec2 screen = {1280.0f, 720.0f});
    ~UiWorld();

    // Replaces the scene with `json` (a scene file's text); fails the test when it is rejected.
    void load(const std::string& json);
    void step(int frames = 1);
    engine::SceneObject& at(const std::string& path);
    // The object's box on screen as laid out now; fails the test when it is not shown.
    engine::UiBox box(const std::string& path);
    // Press and release at a reference point in one frame, as a tap does.
    void tap(engine::Vec2 reference);
    engine::Vec2 screen(engine::Vec2 reference) const;
};

// A UI object as scene JSON: name, UiRect at (x, y) from the canvas centre with size (w, h), extra
// components and children.
std::string widget(const std::string& name, float x, float y, float w, float h,
                   const std::string& components = "", const std::string& children = "",
                   bool active = true);
// A root canvas object holding `children`.
std::string canvas(const std::string& name, const std::string& children, int sortOrder = 0);
std::string scene(const std::string& objects);

}  // namespace ui_test
