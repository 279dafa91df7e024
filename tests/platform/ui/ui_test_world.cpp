/*
 * Builds UI scenes as JSON text, loads them into a runtime and drives it frame by frame. The free
 * functions nest by string: widgets go into a canvas, canvases into a scene, whose text goes to
 * load(). After that, step() and tap() advance frames, while box() computes a layout on demand.
 * Probe calls land in one journal shared by the whole process, which each new world empties.
 */
#include "ui_test_world.h"

#include <gtest/gtest.h>

#include "platform/ui/canvas.h"
#include "platform/ui/text.h"

using namespace engine;

namespace ui_test {

std::vector<std::string>& Probe::journal() {
    static std::vector<std::string> calls;
    return calls;
}

namespace {
// The UI stage goes after the input stage, as the game wires it.
UiSystem& installAfter(Runtime& rt, InputStage& input) {
    rt.addStage(&input);
    return installUi(rt);
}
}  // namespace

// Members initialise in declaration order, so `stage` exists by the time installAfter() hands its
// address to `rt`.
UiWorld::UiWorld(Vec2 screenSize)
    : input(rt.setService(std::make_shared<Input>())), stage(input), ui(installAfter(rt, stage)) {
    registerUiComponents();
    TypeRegistry::instance().add<Probe>("Probe");
    rt.setScreenSize(screenSize);
    Probe::journal().clear();
}

// `stage` is destroyed before `rt`, which is declared first, so the runtime must drop its pointer
// here.
UiWorld::~UiWorld() { rt.removeStage(&stage); }

// A failed ASSERT_TRUE only leaves this function; the calling test runs on.
void UiWorld::load(const std::string& json) {
    Json data = Json::parse(json);
    ASSERT_TRUE(rt.loadSceneFromJson(data, "UiTest", "ui_test.json")) << json;
}

void UiWorld::step(int frames) {
    for (int i = 0; i < frames; ++i) rt.frame(1.0f / 60.0f);
}

SceneObject& UiWorld::at(const std::string& path) {
    SceneObject* o = rt.findByPath(path);
    if (!o) ADD_FAILURE() << "no object at " << path;
    return *o;
}

UiBox UiWorld::box(const std::string& path) {
    UiLayout layout;
    layout.build(rt, rt.screenSize());
    const UiElement* e = layout.find(at(path));
    if (!e) {
        ADD_FAILURE() << path << " is not laid out";
        return {};
    }
    return e->box;
}

Vec2 UiWorld::screen(Vec2 reference) const {
    return referenceToScreenPoint(reference, rt.screenSize());
}

void UiWorld::tap(Vec2 reference) {
    input.pointerPress(screen(reference));
    input.pointerRelease(screen(reference));
    step();
}

namespace {
std::string num(float v) { return std::to_string(v); }
}  // namespace

std::string widget(const std::string& name, float x, float y, float w, float h,
                   const std::string& components, const std::string& children, bool active) {
    // Extra components follow UiRect in the same array, so `components` must be comma-separated
    // objects without outer brackets.
    std::string c = R"({"type": "UiRect", "fields": {"anchoredPosition": [)" + num(x) + ", " +
                    num(y) + R"(], "size": [)" + num(w) + ", " + num(h) + "]}}";
    if (!components.empty()) c += ", " + components;
    return R"({"name": ")" + name + R"(", "active": )" + (active ? "true" : "false") +
           R"(, "components": [)" + c + R"(], "children": [)" + children + "]}";
}

std::string canvas(const std::string& name, const std::string& children, int sortOrder) {
    return R"({"name": ")" + name +
           R"(", "components": [{"type": "Canvas", "fields": {"sortOrder": )" +
           std::to_string(sortOrder) + R"(}}], "children": [)" + children + "]}";
}

std::string scene(const std::string& objects) { return R"({"objects": [)" + objects + "]}"; }

}  // namespace ui_test
