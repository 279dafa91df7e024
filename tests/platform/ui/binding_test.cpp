/*
 * Drives lists of event bindings through small JSON scenes and checks what they leave behind. A
 * button's onClick or a StartEvents component's onStart names a target, and the binding then calls
 * an operation on it or changes its active state. Calls that reach a Probe show up as strings in
 * Probe::journal(), which is reached through the class and not an instance, while showing and
 * hiding is read back from activeSelf(). Failures are looked for in a LogCapture, which has to
 * exist before the step that is meant to log. The last test watches a component that follows a
 * button's interactable flag.
 */
#include <gtest/gtest.h>

#include "platform/ui/button.h"
#include "support/recorder.h"
#include "ui_test_world.h"

using namespace engine;
using namespace ui_test;

namespace {

using Journal = std::vector<std::string>;

// Splices onClick into the JSON as it stands, so callers pass a whole array, brackets included. Go
// lies inside Menu, which lets a binding hide the button's own parent, and Manager is a root
// object beside the canvas, so hiding canvas objects leaves it active.
std::string bindingScene(const std::string& onClick) {
    return scene(canvas("Canvas", widget("Menu", 0, 0, 600, 400, "",
                                         widget("Go", 0, 0, 200, 80,
                                                R"({"type": "Button", "fields": {"onClick": )" +
                                                    onClick + "}}")) +
                                      "," + widget("Panel", 0, 0, 600, 400, "", "", false) + "," +
                                      widget("Toast", 0, 300, 300, 50)) +
                 R"(, {"name": "Manager", "components": [{"type": "Probe"}]})");
}

// Dereferences the lookup without a check, so the scene must hold a Button at Canvas/Menu/Go, as
// bindingScene's does.
Button& go(UiWorld& w) { return *w.at("Canvas/Menu/Go").getComponent<Button>(); }

TEST(UiBinding, RunsOperationsWithTheirArgumentsAndShowsOrHidesObjectsInOrder) {
    UiWorld w;
    w.load(bindingScene(R"([
        {"target": "Manager", "operation": "Count", "int": 3},
        {"target": "Manager", "component": "Probe", "operation": "Scale", "float": 0.5},
        {"target": "Manager", "operation": "Say", "text": "你好"},
        {"target": "Manager", "operation": "Pick", "object": "Canvas/Panel"},
        {"target": "Manager", "operation": "Count", "bool": true},
        {"target": "Canvas/Menu", "active": false},
        {"target": "Canvas/Panel", "active": true},
        {"target": "Canvas/Toast", "active": "toggle"},
        {"target": "Manager", "operation": "Ping"}])"));
    w.tap({640, 360});
    // Nine bindings give six entries, because the three that set "active" call no operation.
    // Scale's 0.5 is journalled as 50, and a bool true reaches Count as 1.
    EXPECT_EQ(Probe::journal(),
              (Journal{"Manager:Count 3", "Manager:Scale 50", "Manager:Say 你好",
                       "Manager:Pick Canvas/Panel", "Manager:Count 1", "Manager:Ping"}))
        << "hiding the button's own panel does not stop the bindings after it";
    EXPECT_FALSE(w.at("Canvas/Menu").activeSelf());
    EXPECT_TRUE(w.at("Canvas/Panel").activeSelf());
    EXPECT_FALSE(w.at("Canvas/Toast").activeSelf());

    go(w).click();  // once more, from code: show stays shown, toggle flips back
    EXPECT_TRUE(w.at("Canvas/Panel").activeSelf());
    EXPECT_TRUE(w.at("Canvas/Toast").activeSelf());
}

TEST(UiBinding, AMissingTargetOrReceiverIsLoggedAndTheRestStillRun) {
    UiWorld w;
    w.load(bindingScene(R"([
        {"target": "Canvas/Panel", "component": "Probe", "operation": "Ping"},
        {"target": "Canvas/Toast", "active": false},
        {"target": "Manager", "operation": "Ping"}])"));
    // Destroyed after loading, because a path that matches no object already makes the load fail;
    // a target can be gone at click time only if it existed before.
    w.at("Canvas/Toast").destroy();
    testing_support::LogCapture log;
    go(w).click();
    EXPECT_TRUE(log.contains("\"Canvas/Panel\" has no Probe"));
    EXPECT_TRUE(log.contains("its target is gone"));
    EXPECT_EQ(Probe::journal(), (Journal{"Manager:Ping"}));
}

TEST(UiBinding, ADirectComponentCallReachesAnInactiveObjectAndAMessageDoesNot) {
    UiWorld w;
    w.load(bindingScene(R"([
        {"target": "Manager", "component": "Probe", "operation": "Count", "int": 1},
        {"target": "Manager", "operation": "Count", "int": 2}])"));
    // The first binding names its component and is called directly, so Count 1 still arrives. The
    // second goes out as a message, which an inactive object does not receive, so Count 2 ends in
    // the log instead of the journal.
    w.at("Manager").setActive(false);
    testing_support::LogCapture log;
    go(w).click();
    EXPECT_EQ(Probe::journal(), (Journal{"Manager:Count 1"}));
    EXPECT_TRUE(log.contains("SendMessage \"Count\" has no receiver on object \"Manager\""));
}

TEST(UiBinding, BadBindingsRejectTheSceneNamingTheField) {
    struct Case {
        const char* binding;
        // Matched as a substring of the log, so it may begin or end in the middle of a phrase.
        const char* message;
    } cases[] = {
        {R"({"operation": "Ping"})", "field \"onClick[0]\": a binding needs a \"target\""},
        {R"({"target": null, "operation": "Ping"})",
         "onClick[0].target\": a binding needs a target"},
        {R"({"target": "Nowhere", "operation": "Ping"})",
         "onClick[0].target\": no object at \"Nowhere\""},
        {R"({"target": "Manager"})", "needs either \"operation\" or \"active\""},
        {R"({"target": "Manager", "operation": "Ping", "active": true})", "needs either"},
        {R"({"target": "Manager", "operation": "Count", "int": 1, "text": "x"})",
         "at most one argument"},
        {R"({"target": "Manager", "operation": "Count", "int": 1.5})",
         "onClick[0].int\": expected an integer"},
        {R"({"target": "Manager", "operation": "Nope"})",
         "onClick[0].operation\": no component of \"Manager\" has an operation \"Nope\""},
        {R"({"target": "Manager", "component": "Probe", "operation": "Nope"})",
         "Probe has no operation \"Nope\""},
        {R"({"target": "Manager", "component": "Nothing", "operation": "Ping"})",
         "unknown component type \"Nothing\""},
        {R"({"target": "Manager", "active": "maybe"})", "true, false or \"toggle\""},
        {R"({"target": "Manager", "active": true, "int": 1})", "takes no argument or component"},
        {R"({"target": "Manager", "operation": "Ping", "colour": 1})",
         "onClick[0].colour\": unknown key"},
    };
    for (const auto& c : cases) {
        UiWorld w;
        testing_support::LogCapture log;
        // The binding is wrapped alone in an array, which is why the expected paths read
        // onClick[0]. The scene goes straight to the runtime so that its refusal can be checked as
        // a return value.
        const Json data = Json::parse(bindingScene(std::string("[") + c.binding + "]"));
        EXPECT_FALSE(w.rt.loadSceneFromJson(data, "UiTest", "ui_test.json")) << c.binding;
        EXPECT_TRUE(log.contains(c.message))
            << c.binding << "\n got: " << (log.lines.empty() ? "" : log.lines[0]);
        EXPECT_TRUE(log.contains("object \"Canvas/Menu/Go\": component \"Button\"")) << c.binding;
    }
}

}  // namespace

TEST(StartEvents, RunItsBindingsOnceAtItsStart) {
    UiWorld w;
    w.load(scene(canvas("Canvas", widget("Panel", 0, 0, 600, 400, "", "", false)) + R"(,
        {"name": "Manager", "components": [{"type": "Probe"}]},
        {"name": "Starter", "components": [{"type": "StartEvents", "fields": {"onStart": [
            {"target": "Manager", "component": "Probe", "operation": "Count", "int": 2},
            {"target": "Canvas/Panel", "active": true}]}}]})"));
    // Cleared after loading, so an entry found below was made during the steps. There are two of
    // them because a list run on every step would leave Count 2 twice.
    Probe::journal().clear();
    w.step();
    w.step();
    EXPECT_EQ(Probe::journal(), (Journal{"Manager:Count 2"}));
    EXPECT_TRUE(w.at("Canvas/Panel").activeSelf());
}

TEST(DisabledMark, ShowsItsMarkExactlyWhileTheButtonIsGreyedOut) {
    UiWorld w;
    w.load(scene(canvas(
        "Canvas",
        widget(
            "Go", 0, 0, 200, 80,
            R"({"type": "Button"}, {"type": "DisabledMark", "fields": {"mark": "Canvas/Go/Lock"}})",
            widget("Lock", 0, 0, 50, 50)))));
    // Lock is active in the scene as loaded, so the first step has to hide it. Later changes to
    // interactable are plain assignments, and a step must follow before the mark is expected to
    // agree.
    w.step();
    EXPECT_FALSE(w.at("Canvas/Go/Lock").activeSelf());
    w.at("Canvas/Go").getComponent<Button>()->interactable = false;
    w.step();
    EXPECT_TRUE(w.at("Canvas/Go/Lock").activeSelf());
    w.at("Canvas/Go").getComponent<Button>()->interactable = true;
    w.step();
    EXPECT_FALSE(w.at("Canvas/Go/Lock").activeSelf());
}
