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
