#include <gtest/gtest.h>

#include "platform/ui/canvas.h"
#include "ui_test_world.h"

using namespace engine;
using namespace ui_test;

namespace {

// Panel: stretched over the canvas, 50 reference pixels in from every edge.
//   Corner: pinned to the panel's top-right corner by its own top-right, 10 in, 40 x 20.
//   Inner: centred in the panel; Dot below it at its bottom-left corner, pivot bottom-left.
// Left: pinned to the canvas's left edge, 30 in, 100 x 60, centred vertically.
const std::string kLayoutScene = scene(canvas("Canvas", R"(
  {"name": "Panel", "components": [{"type": "UiRect", "fields": {
      "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [-100, -100]}}],
   "children": [
     {"name": "Corner", "components": [{"type": "UiRect", "fields": {
         "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1],
         "anchoredPosition": [-10, -10], "size": [40, 20]}}]},
     {"name": "Inner", "components": [{"type": "UiRect", "fields": {"size": [200, 100]}}],
      "children": [
        {"name": "Dot", "components": [{"type": "UiRect", "fields": {
            "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "size": [10, 10]}}]}]}]},
  {"name": "Left", "components": [{"type": "UiRect", "fields": {
      "anchorMin": [0, 0.5], "anchorMax": [0, 0.5], "pivot": [0, 0.5],
      "anchoredPosition": [30, 0], "size": [100, 60]}}]}
)"));

void expectBox(const UiBox& got, UiBox want, const std::string& what) {
    EXPECT_NEAR(got.min.x, want.min.x, 1e-3f) << what;
    EXPECT_NEAR(got.min.y, want.min.y, 1e-3f) << what;
    EXPECT_NEAR(got.max.x, want.max.x, 1e-3f) << what;
    EXPECT_NEAR(got.max.y, want.max.y, 1e-3f) << what;
}

TEST(UiLayout, AnchorsPivotAndNestingComposeAtEveryWindowSize) {
    struct Case {
        Vec2 screen;
        const char* path;
        UiBox want;  // screen pixels
    } cases[] = {
        // The reference size: one screen pixel per reference pixel.
        {{1280, 720}, "Canvas/Panel", {{50, 50}, {1230, 670}}},
        {{1280, 720}, "Canvas/Panel/Corner", {{1180, 640}, {1220, 660}}},
        {{1280, 720}, "Canvas/Panel/Inner", {{540, 310}, {740, 410}}},
        {{1280, 720}, "Canvas/Panel/Inner/Dot", {{540, 310}, {550, 320}}},
        {{1280, 720}, "Canvas/Left", {{30, 330}, {130, 390}}},
        // 1.5 times bigger, same aspect: everything scales.
        {{1920, 1080}, "Canvas/Panel", {{75, 75}, {1845, 1005}}},
        {{1920, 1080}, "Canvas/Panel/Corner", {{1770, 960}, {1830, 990}}},
        {{1920, 1080}, "Canvas/Panel/Inner/Dot", {{810, 465}, {825, 480}}},
        // Square: the width decides the scale (1000 / 1280); the canvas reaches all four edges.
        {{1000, 1000}, "Canvas/Panel", {{39.0625f, 39.0625f}, {960.9375f, 960.9375f}}},
        {{1000, 1000}, "Canvas/Panel/Corner", {{921.875f, 937.5f}, {953.125f, 953.125f}}},
        {{1000, 1000}, "Canvas/Left", {{23.4375f, 476.5625f}, {101.5625f, 523.4375f}}},
        // Wide: the height decides (0.5); pinned widgets stay at their edge.
        {{2000, 360}, "Canvas/Left", {{15, 165}, {65, 195}}},
        {{2000, 360}, "Canvas/Panel/Corner", {{1950, 320}, {1970, 330}}},
    };
    for (const auto& c : cases) {
        UiWorld w(c.screen);
        w.load(kLayoutScene);
        expectBox(w.box(c.path), c.want,
                  std::string(c.path) + " at " + std::to_string(int(c.screen.x)) + "x" +
                      std::to_string(int(c.screen.y)));
    }
}

TEST(UiLayout, ReferencePointsMapToTheScreenAsTheCanvasScales) {
    struct Case {
        Vec2 screen, reference, want;
    } cases[] = {
        {{1280, 720}, {100, 50}, {100, 50}},
        {{1920, 1080}, {640, 360}, {960, 540}},  // the centre stays the centre
        {{1920, 1080}, {0, 0}, {0, 0}},
        {{1000, 1000}, {640, 360}, {500, 500}},
        {{1000, 1000}, {0, 360}, {0, 500}},       // the reference area spans the width
        {{2000, 360}, {1280, 720}, {1320, 360}},  // and here the height
    };
    for (const auto& c : cases) {
        const Vec2 got = referenceToScreenPoint(c.reference, c.screen);
        EXPECT_NEAR(got.x, c.want.x, 1e-3f);
        EXPECT_NEAR(got.y, c.want.y, 1e-3f);
        const Vec2 back = screenToReferencePoint(got, c.screen);
        EXPECT_NEAR(back.x, c.reference.x, 1e-3f);
        EXPECT_NEAR(back.y, c.reference.y, 1e-3f);
    }
}

TEST(UiLayout, HiddenObjectsAndDisabledCanvasesAreNotLaidOut) {
    UiWorld w;
    w.load(scene(canvas("Canvas", widget("Shown", 0, 0, 10, 10) + "," +
                                      widget("Hidden", 0, 0, 10, 10, "",
                                             widget("Child", 0, 0, 5, 5), false)) +
                 "," +
                 R"({"name": "Off", "components": [{"type": "Canvas", "enabled": false}],
                     "children": [)" +
                 widget("Inside", 0, 0, 10, 10) + "]}," + widget("NoCanvas", 0, 0, 10, 10)));
    UiLayout layout;
    layout.build(w.rt, w.rt.screenSize());
    EXPECT_NE(layout.find(w.at("Canvas/Shown")), nullptr);
    for (const char* path : {"Canvas/Hidden", "Canvas/Hidden/Child", "Off/Inside", "NoCanvas"})
        EXPECT_EQ(layout.find(w.at(path)), nullptr) << path;
    w.at("Canvas/Hidden").setActive(true);
    layout.build(w.rt, w.rt.screenSize());
    EXPECT_NE(layout.find(w.at("Canvas/Hidden/Child")), nullptr);
}

}  // namespace

// The layout rule: the screen's short side in points chooses the compact layout, whose reference
// area narrows to 960 so that a tall window is not shrunk to fit 1280.
TEST(UiLayout, TheShortSideInPointsChoosesTheCompactLayoutAndItsScale) {
    struct Case {
        Vec2 screen;
        float pixelsPerPoint;
        bool compact;
        float scale;
    } cases[] = {
        {{1280, 720}, 1, false, 1.0f},           // the desktop window as it always was
        {{2560, 1440}, 2, false, 2.0f},          // the same window on a dense display
        {{2532, 1170}, 3, true, 1170.0f / 720},  // an 844x390 phone: the height decides
        {{2001, 1125}, 3, true, 1125.0f / 720},  // a 667x375 phone
        {{844, 390}, 1, true, 390.0f / 720},     // a small window of that size
        {{420, 760}, 1, true, 420.0f / 960},     // tall: the compact width decides, not 1280
        {{1000, 1000}, 1, false, 1000.0f / 1280},
    };
    for (const auto& c : cases) {
        const std::string what = std::to_string(int(c.screen.x)) + "x" +
                                 std::to_string(int(c.screen.y)) + " at " +
                                 std::to_string(c.pixelsPerPoint);
        EXPECT_EQ(compactScreen(c.screen, c.pixelsPerPoint), c.compact) << what;
        EXPECT_NEAR(canvasScale(c.screen, kReferenceResolution, c.pixelsPerPoint), c.scale, 1e-4f)
            << what;
        // Scripts map reference points with the same scale, there and back.
        const Vec2 p = referenceToScreenPoint({100, 50}, c.screen, c.pixelsPerPoint);
        const Vec2 back = screenToReferencePoint(p, c.screen, c.pixelsPerPoint);
        EXPECT_NEAR(back.x, 100.0f, 1e-2f) << what;
        EXPECT_NEAR(back.y, 50.0f, 1e-2f) << what;
    }
}

// In the compact layout a CompactRect places its object and sizes its text; every control takes
// at least a fingertip (44 points) of the screen, a button drawn so, a slider by its hit box
// only; texts are never drawn under 12 points. The regular layout ignores all of it.
TEST(UiLayout, TheCompactLayoutPlacesByCompactRectsAndGrowsControlsToAFingertip) {
    const std::string objects =
        widget("Pause", 0, 0, 52, 52,
               R"({"type": "CompactRect", "fields": {"anchoredPosition": [200, 0],
                    "size": [60, 60]}}, {"type": "Button"})") +
        "," + widget("Volume", 0, -200, 300, 16, R"({"type": "Slider"})") + "," +
        widget("Caption", 0, 200, 300, 40,
               R"({"type": "CompactRect", "fields": {"anchoredPosition": [0, 200],
                    "size": [300, 40], "fontSize": 30}}, {"type": "Text", "fields": {
                    "text": "x", "fontSize": 10}})");
    {
        UiWorld w({1280, 720});
        w.load(scene(canvas("Canvas", objects)));
        UiLayout layout;
        layout.build(w.rt, w.rt.screenSize());
        EXPECT_FALSE(layout.compact());
        const UiElement* pause = layout.find(w.at("Canvas/Pause"));
        ASSERT_NE(pause, nullptr);
        expectBox(pause->box, {{614, 334}, {666, 386}}, "the regular pause button");
        expectBox(pause->hitBox, pause->box, "its hit box");
        const UiElement* caption = layout.find(w.at("Canvas/Caption"));
        EXPECT_EQ(caption->fontSize, 10.0f);
        EXPECT_EQ(caption->leastTextPixels, 0.0f);
    }
    UiWorld w({2532, 1170});
    w.rt.setPixelsPerPoint(3.0f);
    w.load(scene(canvas("Canvas", objects)));
    UiLayout layout;
    layout.build(w.rt, w.rt.screenSize());
    ASSERT_TRUE(layout.compact());
    const float s = 1170.0f / 720, finger = 44.0f * 3;
    const UiElement* pause = layout.find(w.at("Canvas/Pause"));
    const Vec2 centre{1266 + 200 * s, 585};
    expectBox(pause->box, {centre - finger / 2, centre + finger / 2},
              "the compact pause button: its CompactRect's place, grown to a fingertip");
    expectBox(pause->hitBox, pause->box, "its hit box");
    const UiElement* volume = layout.find(w.at("Canvas/Volume"));
    EXPECT_NEAR(volume->box.size().y, 16 * s, 1e-3f) << "the track is drawn as designed";
    EXPECT_NEAR(volume->hitBox.size().y, finger, 1e-3f) << "but takes a fingertip";
    const UiElement* caption = layout.find(w.at("Canvas/Caption"));
    EXPECT_EQ(caption->fontSize, 30.0f);
    EXPECT_EQ(caption->leastTextPixels, 36.0f);
    // A tap just off the drawn track but within the fingertip reaches the slider.
    const UiHit hit = layout.hit({1266, volume->box.min.y - 20});
    ASSERT_GE(hit.control, 0);
    EXPECT_EQ(layout.elements()[static_cast<std::size_t>(hit.control)].object,
              &w.at("Canvas/Volume"));
}
