/*
 * Runs small text scripts against a menu scene and checks that they click, wait and compare as a
 * player would see it. ScriptWorld parses a script, hands it to the stage as an input source and
 * steps frames until it finishes or fails; the tests then read its state, its failure text and
 * Probe::journal(). The scene swaps Menu for Game when Play is clicked, so one click shows both
 * that the button was found and that its actions ran.
 */
#include <gtest/gtest.h>

#include "platform/input/script_source.h"
#include "ui_test_world.h"

using namespace engine;
using namespace ui_test;

namespace {

// Menu with Play pinned to the top-right corner (so that the window's shape moves it) and a title;
// Game hidden, with a score and a greyed-out Back button.
const std::string kMenu =
    scene(canvas("Canvas",
                 R"({"name": "Menu", "components": [
                 {"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}}],
               "children": [
                 {"name": "Play", "components": [
                    {"type": "UiRect", "fields": {"anchorMin": [1, 1], "anchorMax": [1, 1],
                        "pivot": [1, 1], "anchoredPosition": [-20, -20], "size": [160, 60]}},
                    {"type": "Button", "fields": {"onClick": [
                        {"target": "Canvas/Menu", "active": false},
                        {"target": "Canvas/Game", "active": true},
                        {"target": "Manager", "operation": "Say", "text": "开始"}]}}]},)" +
                     widget("Title", 0, 200, 600, 80,
                            R"({"type": "Text", "fields": {"text": "乒乓球"}})") +
                     "]}," +
                     widget("Game", 0, 0, 1280, 720, "",
                            widget("Score", 0, 300, 300, 60,
                                   R"({"type": "Text", "fields": {"text": "0 : 0"}})") +
                                "," +
                                widget("Back", -540, 300, 120, 60,
                                       R"({"type": "Button", "fields": {"interactable": false}})"),
                            false)) +
          R"(, {"name": "Manager", "components": [{"type": "Probe"}]})");

struct ScriptWorld : UiWorld {
    using UiWorld::UiWorld;
    // Null until run() has parsed a script. The stage owns the source, and this only points at the
    // latest one.
    ScriptSource* script = nullptr;

    // A failed ASSERT leaves only this function, not the test that called it. The loop gives up
    // after 20 frames, so a script that hangs is neither finished nor failed and the caller's
    // check reports it.
    void run(const std::string& text) {
        std::string error;
        auto parsed = parseScript(text, "menu.txt", error);
        ASSERT_TRUE(parsed) << error;
        script = &stage.addSource(std::make_unique<ScriptSource>(std::move(*parsed)));
        for (int i = 0; i < 20 && script->state() == ScriptSource::State::Running; ++i) step();
    }
};

// Play hangs on the top right corner, so its centre in reference points moves with the window:
// (1180, 670) at 1280 x 720, but (2540, 670) at 2000 x 360. A click by path has to work that out
// anew each time.
TEST(UiScript, ClickByPathThenExpectWhatTheClickShowedAtAnyWindowSize) {
    for (Vec2 size : {Vec2{1280, 720}, Vec2{1000, 1000}, Vec2{2000, 360}}) {
        ScriptWorld w(size);
        w.load(kMenu);
        w.run(R"(expect active Canvas/Menu
expect text Canvas/Menu/Title "乒乓球"
expect inactive Canvas/Game
click Canvas/Menu/Play
frames 1
expect inactive Canvas/Menu
expect active Canvas/Game
expect text Canvas/Game/Score "0 : 0"
)");
        EXPECT_TRUE(w.script->finished())
            << w.script->failure() << " at " << size.x << "x" << size.y;
        // The Say action comes last, after the first has hidden the Menu that holds Play, so this
        // also proves that the list runs to its end.
        EXPECT_EQ(Probe::journal(), std::vector<std::string>{"Manager:Say 开始"});
    }
}

// Back is both hidden and greyed out, and being hidden is reported first; only once Play has
// opened Game does the other reason appear.
TEST(UiScript, ClicksThatCannotHappenFailTheScript) {
    struct Case {
        const char* script;
        const char* reason;
    } cases[] = {
        {"click Canvas/Menu/Title", "Canvas/Menu/Title is not a clickable UI object"},
        {"click Canvas/Game/Back", "Canvas/Game/Back is not shown (inactive)"},
        {"click Canvas/Menu/Play\nframes 1\nclick Canvas/Game/Back",
         "Canvas/Game/Back is not interactable"},
        {"expect text Canvas/Menu/Play \"x\"", "got no text (not a text object)"},
    };
    for (const auto& c : cases) {
        ScriptWorld w;
        w.load(kMenu);
        w.run(c.script);
        EXPECT_TRUE(w.script->failed()) << c.script;
        EXPECT_NE(w.script->failure().find(c.reason), std::string::npos) << w.script->failure();
    }
}

TEST(UiScript, PointerCommandsUseTheSameMappingAsClicks) {
    ScriptWorld w({1000, 1000});
    w.load(kMenu);
    // Play's centre in reference pixels at this size, as `click` would press it.
    const std::optional<Vec2> centre = w.ui.clickPoint(w.at("Canvas/Menu/Play"));
    ASSERT_TRUE(centre);
    const UiBox box = w.box("Canvas/Menu/Play");
    const Vec2 onScreen = w.ui.referenceToScreen(*centre, w.rt.screenSize());
    EXPECT_NEAR(onScreen.x, box.center().x, 1e-3f);
    EXPECT_NEAR(onScreen.y, box.center().y, 1e-3f);
    // Passed on as text, because the script takes its coordinates in reference points, while box
    // above is in screen pixels.
    const std::string x = std::to_string(centre->x), y = std::to_string(centre->y);
    w.run("pointer down " + x + " " + y + "\nframes 1\npointer up " + x + " " + y + "\nframes 1\n" +
          "expect active Canvas/Game");
    EXPECT_TRUE(w.script->finished()) << w.script->failure();
}

}  // namespace
