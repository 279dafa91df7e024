/*
 * Plays short input scripts through a headless runtime and checks on which frame their keys,
 * pointer presses and waits take effect, and how a run ends. World builds the runtime, the input
 * stage and a small canvas. A test calls load() to parse a script and hand it to the stage, then
 * step() to run frames, and then reads the input state or the script's outcome. Script commands
 * run before the objects' updates of the same frame, so they act on what the previous frame left.
 * A failing command quits the runtime with status 3 and a message that names the script line.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/input/script_source.h"
#include "support/recorder.h"

using namespace engine;
using testing_support::Journal;
using testing_support::Recorder;

namespace {

// The UI as the runner sees it: click points, flags and texts set per object by the test.
struct FakeUi : ScriptUi {
    struct Control {
        std::optional<Vec2> point;
        bool interactable = true;
        std::optional<std::string> text;
    };
    // Keyed by object address, so an entry counts for that one object only, not for its children.
    std::map<const SceneObject*, Control> controls;

    std::optional<Vec2> clickPoint(SceneObject& o) override { return at(o).point; }
    bool interactable(SceneObject& o) override { return at(o).interactable; }
    std::optional<std::string> text(SceneObject& o) override { return at(o).text; }
    // Returns a copy, and an object without an entry gets a default Control: no click point,
    // interactable, no text. Canvas and Panel are in that state.
    Control at(SceneObject& o) const {
        auto it = controls.find(&o);
        return it == controls.end() ? Control{} : it->second;
    }
};

// A headless runtime with the input stage, a canvas of a few UI objects, and a script to run:
//   Canvas/Play (clickable), Canvas/Title (text), Canvas/Panel (inactive) / Ok (clickable, text).
struct World {
    Journal journal;  // before the runtime: its objects write here while it shuts down
    Runtime rt;
    Input& input = rt.setService(std::make_shared<Input>());
    // Holds on to input, so it has to be declared after it.
    InputStage stage{input};
    std::shared_ptr<FakeUi> ui = std::make_shared<FakeUi>();
    SceneObject& canvas = rt.createObject("Canvas");
    SceneObject& play = rt.createObject("Play", &canvas);
    SceneObject& title = rt.createObject("Title", &canvas);
    SceneObject& panel = rt.createObject("Panel", &canvas);
    SceneObject& ok = rt.createObject("Ok", &panel);
    // Null until load() succeeds. The stage owns the source, so this pointer is only for looking
    // at its state.
    ScriptSource* script = nullptr;

    explicit World(bool withUi = true) {
        rt.addStage(&stage);
        // Ok is never switched off itself; it counts as inactive because its parent is.
        panel.setActive(false);
        ui->controls[&play] = {Vec2{640, 100}, true, std::nullopt};
        ui->controls[&title] = {std::nullopt, true, std::string("Table Tennis 乒乓球")};
        ui->controls[&ok] = {Vec2{10, 10}, true, std::string("OK")};
        // Without this call the runtime has no ScriptUi at all, which is a different failure from
        // a UI that does not know the object.
        if (withUi) rt.setService<ScriptUi>(ui);
    }
    // Members are destroyed in reverse order, so stage goes before rt. The runtime must let go of
    // its pointer to the stage first.
    ~World() { rt.removeStage(&stage); }

    // A parse error marks the test as failed and returns false with script left as it was, so the
    // table tests skip to their next case instead of reading a null script.
    bool load(std::string_view text) {
        std::string error;
        auto parsed = parseScript(text, "t.txt", error);
        if (!parsed) {
            ADD_FAILURE() << error;
            return false;
        }
        script = &stage.addSource(std::make_unique<ScriptSource>(std::move(*parsed)));
        return true;
    }
    // One frame is 1/60 s, so 30 frames make half a second of script time.
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) rt.frame(1.0f / 60);
    }
};

// A script that went wrong: how the run ended.
void expectFailure(World& w, const std::string& message, const std::string& what) {
    // These are EXPECTs so that one broken case reports every difference and the table loops go on
    // to the next case.
    EXPECT_TRUE(w.rt.quitRequested()) << what;
    EXPECT_EQ(w.rt.exitStatus(), 3) << what;
    EXPECT_EQ(w.rt.quitMessage(), message);
    EXPECT_TRUE(w.script->failed()) << what;
    EXPECT_FALSE(w.script->finished()) << what;
    // The script keeps the same text that it gave the runtime as its quit message; both are
    // compared in full, line number included.
    EXPECT_EQ(w.script->failure(), message);
}

// Each TEST_F gets a fresh World with the UI registered, and reaches rt, input, panel and the rest
// by name as inherited members.
class ScriptRun : public ::testing::Test, public World {};

TEST_F(ScriptRun, KeysGoDownAndUpOnTheFramesTheScriptSays) {
    // "frames 2" is reached in frame 1 and holds the script until frame 3. "frames 0" adds no
    // frame, so only the tap's pending release keeps the script from finishing there.
    load("key down A\nframes 2\nkey up A\nkey tap Space\nframes 0");
    step();
    EXPECT_TRUE(input.getKeyDown(Key::A));
    step();
    EXPECT_TRUE(input.getKey(Key::A));
    EXPECT_FALSE(input.getKeyDown(Key::A));
    EXPECT_FALSE(script->finished());
    step();  // frame 3: A comes up, Space goes down
    EXPECT_TRUE(input.getKeyUp(Key::A));
    EXPECT_TRUE(input.getKeyDown(Key::Space));
    EXPECT_TRUE(input.getKey(Key::Space));
    EXPECT_FALSE(script->finished()) << "the tap's key is still down";
    step();
    EXPECT_TRUE(input.getKeyUp(Key::Space));
    EXPECT_FALSE(input.getKey(Key::Space));
    EXPECT_TRUE(script->finished());
    // Running out of commands finishes the script but does not quit the runtime; that takes a quit
    // command.
    EXPECT_FALSE(rt.quitRequested());
}

TEST(ScriptWait, FramesAndSecondsCountUnscaledFramesSoAPausedGameAdvances) {
    struct Case {
        const char* wait;
        // A wait of n frames starting in frame 1 lets the key go down in frame n + 1. Seconds are
        // used up in whole frames: 0.01 s is less than one frame and still costs one, and 0.05 s
        // is three frames, so the key comes in frame 4.
        int keyFrame;  // the frame (from 1) whose snapshot has the key down
    } cases[] = {
        {"frames 0", 1},     {"frames 1", 2},     {"frames 30", 31},   {"seconds 0", 1},
        {"seconds 0.01", 2}, {"seconds 0.05", 4}, {"seconds 0.5", 31}, {"seconds 1", 61},
    };
    for (const auto& c : cases) {
        Runtime rt;
        // Scaled time stands still here, so a wait that counted it would never end.
        rt.setTimeScale(0.0f);
        Input input;
        InputStage stage(input);
        rt.addStage(&stage);
        std::string error;
        auto parsed = parseScript(std::string(c.wait) + "\nkey down K", "t.txt", error);
        ASSERT_TRUE(parsed) << error;
        stage.addSource(std::make_unique<ScriptSource>(std::move(*parsed)));
        int downAt = 0;
        // Stops at the first frame with the key down. The limit of 80 leaves room beyond the
        // longest case, frame 61, and downAt stays 0 if the key never comes.
        for (int frame = 1; frame <= 80 && !downAt; ++frame) {
            rt.frame(1.0f / 60);
            if (input.getKeyDown(Key::K)) downAt = frame;
        }
        EXPECT_EQ(downAt, c.keyFrame) << c.wait;
        rt.removeStage(&stage);
    }
}

TEST_F(ScriptRun, ExpectationsSeeTheStateLeftByThePreviousFrame) {
    auto& changer = testing_support::recorded(rt, journal, "Changer");
    // The change is made during the update of frame 1, after that frame's expectations have run.
    // Those still see scale 1 and an inactive panel, while the ones after "frames 1" see the new
    // state.
    changer.onUpdateDo = [&](Recorder&) {
        if (rt.time().frameCount == 1) {
            rt.setTimeScale(0.25f);
            panel.setActive(true);
        }
    };
    // The scale is compared with a small tolerance: 0.25005 passes against 0.25, while 1.001
    // against 1 is a failure in the test below.
    load(R"(expect timescale 1
expect inactive Canvas/Panel
expect inactive Canvas/Panel/Ok
expect active Canvas/Play
expect text Canvas/Title "Table Tennis 乒乓球"
frames 1
expect timescale 0.25
expect timescale 0.25005
expect active Canvas/Panel/Ok
expect text Canvas/Panel/Ok "OK"
)");
    step(2);
    EXPECT_TRUE(script->finished()) << script->failure();
    EXPECT_FALSE(rt.quitRequested()) << rt.quitMessage();
}

TEST(ScriptFailure, AFailedExpectationEndsTheRunWithStatus3NamingTheLine) {
    struct Case {
        const char* script;
        // The message quotes the command without its trailing # comment. A path that leads to no
        // object fails "expect inactive" too, so a misspelt path cannot pass as an inactive
        // object.
        const char* message;
    } cases[] = {
        {"frames 1\nexpect scene Menu", "script t.txt:2: expect scene Menu failed: got no scene"},
        {"expect timescale 0.5", "script t.txt:1: expect timescale 0.5 failed: got 1"},
        {"expect timescale 1.001", "script t.txt:1: expect timescale 1.001 failed: got 1"},
        {"expect active Canvas/Panel",
         "script t.txt:1: expect active Canvas/Panel failed: got inactive"},
        {"expect active Canvas/Panel/Ok",
         "script t.txt:1: expect active Canvas/Panel/Ok failed: got inactive"},
        {"expect active Canvas/Nothing",
         "script t.txt:1: expect active Canvas/Nothing failed: got no object at that path"},
        {"expect inactive Canvas/Play",
         "script t.txt:1: expect inactive Canvas/Play failed: got active"},
        {"expect inactive Canvas/Plya",
         "script t.txt:1: expect inactive Canvas/Plya failed: got no object at that path"},
        {"expect text Canvas/Title \"Table\"  # prefix only",
         "script t.txt:1: expect text Canvas/Title \"Table\" failed: got \"Table Tennis 乒乓球\""},
        {"expect text Canvas/Play \"Go\"",
         "script t.txt:1: expect text Canvas/Play \"Go\" failed: got no text (not a text object)"},
    };
    for (const auto& c : cases) {
        World w;
        // The extra key command is there to be left unrun; the check on Q below shows that a
        // failure stops the script.
        if (!w.load(std::string(c.script) + "\nkey down Q")) continue;
        // The case that starts with "frames 1" fails in frame 2, so three frames cover the whole
        // table with one to spare.
        w.step(3);
        expectFailure(w, c.message, c.script);
        EXPECT_FALSE(w.input.getKey(Key::Q)) << "commands after the failure ran: " << c.script;
    }
}

TEST(ScriptFailure, ExpectSceneNamesTheSceneThatIsLoaded) {
    World w;
    ASSERT_TRUE(w.rt.loadSceneFromJson(Json::parse(R"({"objects": []})"), "Menu", "menu.json"));
    w.load("expect scene Menu\nexpect scene GamePlay");
    w.step();
    expectFailure(w, "script t.txt:2: expect scene GamePlay failed: got Menu", "scene");
}

TEST_F(ScriptRun, QuitEndsTheRunWithStatus0AndRunsNothingAfter) {
    load("key tap A\nquit\nkey down B");
    step(2);
    EXPECT_TRUE(rt.quitRequested());
    EXPECT_EQ(rt.exitStatus(), 0);
    EXPECT_TRUE(script->finished());
    EXPECT_FALSE(input.getKey(Key::B));
}

TEST_F(ScriptRun, ClickPressesAndReleasesOnTheControlCentreInScreenPixels) {
    // Script and control coordinates are scaled to the screen. At this size the factor is 2, so
    // Play's point (640, 100) becomes (1280, 200).
    rt.setScreenSize({2560, 1440});
    std::vector<std::string> seen;
    // Records what an object sees in its own update, one entry per frame, in the fixed order down,
    // up, held.
    testing_support::recorded(rt, journal, "Reader").onUpdateDo = [&](Recorder&) {
        seen.push_back(std::string(input.pointerDown() ? "down" : "") +
                       (input.pointerUp() ? "up" : "") + (input.pointerHeld() ? "held" : ""));
    };
    load(
        "click Canvas/Play\nframes 1\npointer down 100 200\npointer move 110 190\nframes 1\n"
        "pointer up 110 190");
    step();
    EXPECT_EQ(input.pointerPosition(), Vec2(1280, 200));
    step();
    EXPECT_EQ(input.pointerPosition(), Vec2(220, 380));
    // Only the move from (100, 200) to (110, 190) counts, doubled to (20, -20). The jump from the
    // click on Play to the new press is left out.
    EXPECT_EQ(input.pointerDelta(), Vec2(20, -20)) << "a press moves without counting as movement";
    step();
    // A click goes down and up within one frame and so is never seen as held.
    EXPECT_EQ(seen, (std::vector<std::string>{"downup", "downheld", "up"}));
    EXPECT_TRUE(script->finished());
}

TEST(ScriptFailure, CommandsThatCannotRunEndTheRunWithStatus3) {
    struct Case {
        // False builds the World without a ScriptUi, for the two cases where a command needs one
        // and finds none.
        bool withUi;
        const char* script;
        const char* message;
    } cases[] = {
        {true, "click Canvas/Missing",
         "script t.txt:1: click Canvas/Missing failed: there is no object at Canvas/Missing"},
        {true, "click Canvas/Panel/Ok",
         "script t.txt:1: click Canvas/Panel/Ok failed: Canvas/Panel/Ok is not shown (inactive)"},
        {true, "click Canvas/Title",
         "script t.txt:1: click Canvas/Title failed: Canvas/Title is not a clickable UI object"},
        {true, "click Canvas/Play\nframes 1\nclick Canvas/Play",
         "script t.txt:3: click Canvas/Play failed: Canvas/Play is not interactable"},
        {false, "click Canvas/Play",
         "script t.txt:1: click Canvas/Play failed: no UI is registered, so nothing can be "
         "clicked"},
        {false, "expect text Canvas/Title \"x\"",
         "script t.txt:1: expect text Canvas/Title \"x\" failed: no UI is registered, so no text "
         "can be read"},
        {true, "key tap A\nkey down A",
         "script t.txt:2: key down A failed: A was already pressed this frame; put 'frames 1' "
         "between the presses"},
        {true, "click Canvas/Play\nclick Canvas/Play",
         "script t.txt:2: click Canvas/Play failed: the pointer was already pressed this frame; "
         "put "
         "'frames 1' between the presses"},
        {true, "pointer down 1 1\npointer up 1 1\npointer down 2 2",
         "script t.txt:3: pointer down 2 2 failed: the pointer was already pressed this frame; put "
         "'frames 1' between the presses"},
    };
    for (const auto& c : cases) {
        World w(c.withUi);
        // Play turns non-interactable after the first frame, as a button does once clicked.
        testing_support::recorded(w.rt, w.journal, "Disabler").onUpdateDo = [&](Recorder&) {
            // Runs after the commands of frame 1, so two clicks in that frame both meet an
            // interactable button, and the second is refused for the repeated press. Only a click
            // in frame 2 meets the disabled one.
            w.ui->controls[&w.play].interactable = false;
        };
        if (!w.load(c.script)) continue;
        w.step(3);
        expectFailure(w, c.message, c.script);
    }
}

}  // namespace

TEST_F(ScriptRun, WaitUntilHoldsTheScriptTillTheConditionOrItsTimeout) {
    ASSERT_TRUE(
        load("wait-until active Canvas/Panel/Ok timeout 2\nkey tap A\n"
             "wait-until scene Nowhere timeout 0.5\n"));
    // Ten frames are about 0.17 s, well inside the 2 s timeout.
    step(10);
    EXPECT_FALSE(input.getKeyDown(Key::A));  // still waiting for the panel
    panel.setActive(true);
    step(1);
    // The tap runs in the very frame in which the wait first finds its condition true; no extra
    // frame is lost.
    EXPECT_TRUE(input.getKeyDown(Key::A));
    // The second wait runs out after 0.5 s, about 30 frames, so 40 are enough to get past it.
    step(40);
    ASSERT_TRUE(rt.quitRequested());
    EXPECT_EQ(rt.exitStatus(), 3);
    EXPECT_NE(rt.quitMessage().find("t.txt:3"), std::string::npos) << rt.quitMessage();
    EXPECT_NE(rt.quitMessage().find("not reached in 0.5 s"), std::string::npos) << rt.quitMessage();
}
