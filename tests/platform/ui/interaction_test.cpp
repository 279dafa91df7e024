/*
 * Sends pointer events to buttons and a slider and checks how they react. Each test loads a scene
 * built from JSON text into a UiWorld, gives it pointer positions in reference points, lets frames
 * run, and then mostly compares the calls that the scene's Manager object recorded in
 * Probe::journal(). The journal is compared whole and in order, so a missing, extra or repeated
 * call fails a test just as a wrong one does. Some tests also read the control state, the pointer
 * capture or the laid-out boxes.
 */
#include <gtest/gtest.h>

#include "platform/ui/button.h"
#include "platform/ui/slider.h"
#include "ui_test_world.h"

using namespace engine;
using namespace ui_test;

namespace {

// A button that says its name to the Manager object when clicked.
std::string sayButton(const std::string& name, float x, float y, float w, float h,
                      const std::string& extraFields = "", const std::string& children = "",
                      bool active = true) {
    // The name is both the object's name and the text it says, so a click on Under is logged as
    // "Manager:Say Under". extraFields is pasted directly in front of "onClick", so a caller that
    // passes any has to end them with a comma, as Disabled does.
    return widget(name, x, y, w, h,
                  R"({"type": "Button", "fields": {)" + extraFields +
                      R"("onClick": [{"target": "Manager", "operation": "Say", "text": ")" + name +
                      R"("}]}})",
                  children, active);
}

const std::string kImage = R"({"type": "Image"})";
// Differs from kImage only in raycastTarget: without that field an image stops the pointer, with
// false the pointer reaches what lies beneath.
const std::string kDecoration = R"({"type": "Image", "fields": {"raycastTarget": false}})";

// Reference points (the canvas centre is 640, 360):
//   Under 400 x 200 around the centre; Over 100 x 100 on top of it, with an Icon inside;
//   Blocker (an image that takes clicks) over Under's right part; Decoration over its left part;
//   Disabled at (640, 110); Hidden (inactive) at (640, 600); Front, on a canvas of a higher sort
//   order that comes first in the scene, over Back at (200, 600).
const std::string kStack = scene(
    canvas("Overlay", sayButton("Front", -440, 240, 100, 60), 5) + "," +
    canvas("Canvas",
           sayButton("Back", -440, 240, 100, 60) + "," + sayButton("Under", 0, 0, 400, 200) + "," +
               sayButton("Over", 0, 0, 100, 100, "", widget("Icon", 0, 0, 20, 20, kImage)) + "," +
               widget("Blocker", 150, 0, 60, 60, kImage) + "," +
               widget("Decoration", -150, 0, 60, 60, kDecoration) + "," +
               sayButton("Disabled", 0, -250, 100, 50, R"("interactable": false,)") + "," +
               sayButton("Hidden", 0, 240, 100, 50, "", "", false)) +
    R"(, {"name": "Manager", "components": [{"type": "Probe"}]})");

using Journal = std::vector<std::string>;

// Reference points count y upwards from the bottom left. Over spans 590 to 690 by 310 to 410, so
// (600, 320) is inside it but misses the Icon, which spans 630 to 650. Under spans 440 to 840 by
// 260 to 460, so (460, 280) hits its lower left corner, clear of both Over and Decoration.
TEST(UiHitTest, TheTopMostControlUnderThePointerTakesTheClick) {
    struct Case {
        Vec2 at;
        Journal want;
        const char* why;
    } cases[] = {
        {{640, 360},
         {"Manager:Say Over"},
         "a later sibling is on top; its icon passes the click up"},
        {{600, 320}, {"Manager:Say Over"}, "inside Over, off its icon"},
        {{460, 280}, {"Manager:Say Under"}, "only Under there"},
        {{490, 360}, {"Manager:Say Under"}, "an image without raycastTarget lets clicks through"},
        {{790, 360}, {}, "an image with raycastTarget blocks the button beneath"},
        {{640, 110}, {}, "a button that is not interactable runs nothing"},
        {{640, 600}, {}, "an inactive button is not there"},
        {{200, 600}, {"Manager:Say Front"}, "a higher canvas sort order wins over scene order"},
        {{100, 100}, {}, "nothing there"},
    };
    for (const auto& c : cases) {
        // A new world for each case, so that no case depends on an object that an earlier click
        // changed.
        UiWorld w;
        w.load(kStack);
        w.tap(c.at);
        EXPECT_EQ(Probe::journal(), c.want) << c.why;
    }
}

// The taps stay in reference points while the window scales by 1000 / 1280 = 0.78125: (790, 360)
// lands at 500 + 150 * 0.78125 = 617.19 pixels across, still on Blocker. That tap adds nothing, so
// three taps leave two entries.
TEST(UiHitTest, TheSameHoldsAtAnotherWindowSize) {
    UiWorld w({1000, 1000});
    w.load(kStack);
    w.tap({640, 360});
    w.tap({790, 360});
    w.tap({200, 600});
    EXPECT_EQ(Probe::journal(), (Journal{"Manager:Say Over", "Manager:Say Front"}));
}

// The pointer's course over several frames: each step is one frame's event.
struct Step {
    enum Kind { Press, Move, Release, Frame } kind;
    // Means nothing for a Frame step, which sends no event and only lets time pass.
    Vec2 at{0.0f};
};

// Sends one event at most before each w.step(), so a press and its release never share a frame.
// The world keeps its pointer state between calls, which lets a test stop in the middle of a
// press, look, and go on with a second call.
void play(UiWorld& w, const std::vector<Step>& steps) {
    for (const Step& s : steps) {
        const Vec2 p = w.screen(s.at);
        if (s.kind == Step::Press) w.input.pointerPress(p);
        if (s.kind == Step::Move) w.input.pointerMove(p);
        if (s.kind == Step::Release) w.input.pointerRelease(p);
        w.step();
    }
}

// The cases differ in where the press began, where the pointer went and where it was let go. Only
// the first and last points matter: a detour through empty space still clicks, while a press on
// Over with a release on Under clicks neither.
TEST(UiPress, AClickIsAPressAndAReleaseOverTheSameButton) {
    const Vec2 over{640, 360}, under{460, 280}, empty{100, 100};
    struct Case {
        std::vector<Step> steps;
        Journal want;
        const char* why;
    } cases[] = {
        {{{Step::Press, over}, {Step::Frame}, {Step::Release, over}},
         {"Manager:Say Over"},
         "held, then released"},
        {{{Step::Press, over}, {Step::Move, empty}, {Step::Move, over}, {Step::Release, over}},
         {"Manager:Say Over"},
         "leaving and coming back before the release still clicks"},
        {{{Step::Press, over}, {Step::Move, empty}, {Step::Release, empty}},
         {},
         "released elsewhere"},
        {{{Step::Press, over}, {Step::Release, under}}, {}, "released over another button"},
        {{{Step::Press, empty}, {Step::Move, over}, {Step::Release, over}},
         {},
         "pressed elsewhere"},
        {{{Step::Press, {790, 360}}, {Step::Release, under}}, {}, "pressed on a blocker"},
    };
    for (const auto& c : cases) {
        UiWorld w;
        w.load(kStack);
        play(w, c.steps);
        EXPECT_EQ(Probe::journal(), c.want) << c.why;
    }
}

// The idle frame after the press shows that holding alone runs nothing, and the one after the
// release shows that the click is not repeated.
TEST(UiPress, TheClickHappensOnTheReleaseFrameOnly) {
    UiWorld w;
    w.load(kStack);
    play(w, {{Step::Press, {640, 360}}, {Step::Frame}});
    EXPECT_TRUE(Probe::journal().empty());
    EXPECT_EQ(w.ui.state(*w.at("Canvas/Over").getComponent<Button>()),
              UiSystem::ControlState::Pressed);
    play(w, {{Step::Release, {640, 360}}, {Step::Frame}});
    EXPECT_EQ(Probe::journal(), (Journal{"Manager:Say Over"}));
}

TEST(UiPress, AButtonThatGoesAwayOrGreysOutDuringThePressIsNotClicked) {
    // Variant 0 hides the whole object, 1 keeps the button but greys it out, and 2 switches off
    // only the Button component. The change comes between press and release, so the button has to
    // be checked again at the release.
    for (int variant = 0; variant < 3; ++variant) {
        UiWorld w;
        w.load(kStack);
        play(w, {{Step::Press, {640, 360}}});
        SceneObject& over = w.at("Canvas/Over");
        if (variant == 0) over.setActive(false);
        if (variant == 1) over.getComponent<Button>()->interactable = false;
        if (variant == 2) over.getComponent<Button>()->setEnabled(false);
        play(w, {{Step::Release, {640, 360}}});
        // Over is not there or takes no clicks, and Under was not the button pressed.
        EXPECT_TRUE(Probe::journal().empty()) << "variant " << variant;
    }
}

// Who owns the pointer is settled at the press and holds through the release frame; only the next
// frame goes back to plain hovering. Hence the UI still has the pointer when a button press is
// released over empty space, and a drag from the game gives it up to the button one frame after
// its release.
TEST(UiPointerCapture, TheUiKeepsThePointerOverItAndForPressesThatBeganOnIt) {
    const Vec2 button{640, 360}, blocker{790, 360}, empty{100, 100};
    struct Case {
        std::vector<Step> steps;
        std::vector<bool> captured;  // after each step
        const char* why;
    } cases[] = {
        {{{Step::Move, button}, {Step::Move, blocker}, {Step::Move, empty}},
         {true, true, false},
         "hovering"},
        {{{Step::Press, button}, {Step::Move, empty}, {Step::Release, empty}, {Step::Frame}},
         {true, true, true, false},
         "a press on a button keeps the pointer until released, off the button too"},
        {{{Step::Press, empty}, {Step::Move, button}, {Step::Release, button}, {Step::Frame}},
         {false, false, false, true},
         "a drag that began in the game stays the game's over a button"},
        {{{Step::Press, blocker}, {Step::Release, empty}}, {true, true}, "a press on a blocker"},
    };
    for (const auto& c : cases) {
        UiWorld w;
        w.load(kStack);
        // The loop indexes both lists with the same i, so a case with unequal lengths has to stop
        // here.
        ASSERT_EQ(c.steps.size(), c.captured.size());
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            play(w, {c.steps[i]});
            EXPECT_EQ(w.input.pointerCapturedByUi(), c.captured[i]) << c.why << ", step " << i;
        }
    }
}

// Volume: a 200 x 20 slider at (640, 500) whose Fill child follows its value and whose changes
// go to the Manager.
const std::string kSlider =
    scene(canvas("Canvas",
                 widget("Volume", 0, 140, 200, 20,
                        R"({"type": "Slider", "fields": {"value": 0.5, "fill": "Canvas/Volume/Fill",
                      "onValueChanged": [{"target": "Manager", "operation": "Scale"}]}})",
                        R"({"name": "Fill", "components": [{"type": "UiRect", "fields": {
                      "anchorMin": [0, 0], "anchorMax": [0.5, 1], "pivot": [0, 0.5], "size": [0, 0]}},
                      {"type": "Image"}]})")) +
          R"(, {"name": "Manager", "components": [{"type": "Probe"}]})");

// The slider spans x from 540 to 740, so a press at 590 gives (590 - 540) / 200 = 0.25, logged as
// 25. Once pressed, it follows the pointer outside its box too, with the value held at 1 beyond
// the right end.
TEST(UiSlider, PressingAndDraggingSetTheValueFromThePointer) {
    UiWorld w;
    w.load(kSlider);
    auto& slider = *w.at("Canvas/Volume").getComponent<Slider>();
    play(w, {{Step::Press, {590, 500}}});  // a quarter in
    EXPECT_FLOAT_EQ(slider.value, 0.25f);
    play(w, {{Step::Move, {1000, 520}}});  // past the right end
    EXPECT_FLOAT_EQ(slider.value, 1.0f);
    play(w, {{Step::Move, {1100, 520}}, {Step::Release, {1100, 520}}});  // no change, no call
    play(w, {{Step::Move, {540, 500}}});                                 // not pressed any more
    EXPECT_FLOAT_EQ(slider.value, 1.0f);
    EXPECT_EQ(Probe::journal(), (Journal{"Manager:Scale 25", "Manager:Scale 100"}));
    const UiBox fill = w.box("Canvas/Volume/Fill");
    EXPECT_FLOAT_EQ(fill.max.x - fill.min.x, 200.0f) << "the fill follows the value";
}

// Writing the field directly calls no listener, while setValue does, which is why the journal
// holds only the 10.
TEST(UiSlider, AValueSetByCodeIsClampedAndMovesTheFill) {
    UiWorld w;
    w.load(kSlider);
    auto& slider = *w.at("Canvas/Volume").getComponent<Slider>();
    slider.value = 1.7f;
    // Fetched before the value is checked: the test expects the clamp to have happened by the time
    // the box is known. A full fill ends at 640 + 100 = 740.
    const UiBox fill = w.box("Canvas/Volume/Fill");
    EXPECT_FLOAT_EQ(slider.value, 1.0f);
    EXPECT_FLOAT_EQ(fill.max.x, 740.0f);
    slider.setValue(0.1f);
    EXPECT_EQ(Probe::journal(), (Journal{"Manager:Scale 10"}));
}

}  // namespace
