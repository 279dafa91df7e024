/*
 * Checks how browser pointer, key and focus events become the engine's input state, without a
 * browser. Events pass through a translator into an Input, and a snapshot then makes them visible
 * to the queries, so a test sends events, takes a frame and reads the result. The translator
 * remembers who holds the pointer between events, so the order of steps within a test matters.
 */
#include "platform/web/web_input.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace engine::web {
namespace {

using K = PointerEvent::Kind;

// A phone's landscape canvas: 844x390 CSS pixels drawn at a device pixel ratio of 3.
struct Touch : ::testing::Test {
    // The sizes must be known before the first event, as positions are scaled by their ratio: 2532
    // / 844 = 3 and 1170 / 390 = 3.
    Touch() {
        t.setSizes({844.0f, 390.0f}, {2532.0f, 1170.0f});
        input.takeSnapshot();
    }
    // The flag after the kind marks a touch, and the number is then the finger's id. For the mouse
    // the same field carries the button.
    void finger(K kind, int id, float x, float y) { t.pointer({kind, true, id, {x, y}}, input); }
    void mouse(K kind, int button, float x, float y) {
        t.pointer({kind, false, button, {x, y}}, input);
    }
    void frame() { input.takeSnapshot(); }
    InputTranslator t;
    Input input;
};

TEST_F(Touch, CssPositionsBecomeDevicePixelsFromTheBottomLeft) {
    // The y axis flips around the last row: 1170 - 1 - 3 * 0 = 1169, and 130 gives 1169 - 390 =
    // 779. The bottom edge itself lands on -1, so positions are not clamped.
    EXPECT_EQ(t.toPixels({0.0f, 0.0f}), Vec2(0.0f, 1169.0f));
    EXPECT_EQ(t.toPixels({844.0f, 390.0f}), Vec2(2532.0f, -1.0f));
    EXPECT_EQ(t.toPixels({100.0f, 130.0f}), Vec2(300.0f, 779.0f));
}

TEST_F(Touch, TheFirstFingerDrivesThePointerAndASecondOneIsIgnored) {
    finger(K::Down, 7, 100.0f, 200.0f);
    frame();
    EXPECT_TRUE(input.pointerDown());
    EXPECT_EQ(input.pointerPosition(), Vec2(300.0f, 569.0f));

    finger(K::Down, 8, 700.0f, 50.0f);  // a second finger, and its moves and lift
    finger(K::Move, 8, 720.0f, 60.0f);
    finger(K::Up, 8, 720.0f, 60.0f);
    frame();
    EXPECT_TRUE(input.pointerHeld());
    EXPECT_EQ(input.pointerPosition(), Vec2(300.0f, 569.0f));

    finger(K::Move, 7, 110.0f, 200.0f);
    frame();
    EXPECT_EQ(input.pointerPosition(), Vec2(330.0f, 569.0f));
    // Ten CSS pixels at a ratio of 3.
    EXPECT_FLOAT_EQ(input.pointerDelta().x, 30.0f);

    finger(K::Cancel, 7, 110.0f, 200.0f);  // the browser took the touch: released
    frame();
    EXPECT_TRUE(input.pointerUp());
    EXPECT_FALSE(input.pointerHeld());

    finger(K::Down, 8, 10.0f, 10.0f);  // after it, any finger is the first again
    frame();
    EXPECT_TRUE(input.pointerDown());
}

TEST_F(Touch, TheLeftMouseButtonIsThePointerButNotWhileAFingerPlays) {
    mouse(K::Down, 2, 10.0f, 10.0f);  // the right button
    frame();
    EXPECT_FALSE(input.pointerHeld());

    finger(K::Down, 1, 100.0f, 100.0f);
    // Finger 1 already holds the pointer, so neither this press nor the move may shift it.
    mouse(K::Down, 0, 500.0f, 100.0f);
    mouse(K::Move, 0, 600.0f, 100.0f);
    frame();
    EXPECT_EQ(input.pointerPosition(), t.toPixels({100.0f, 100.0f}));
    finger(K::Up, 1, 100.0f, 100.0f);
    frame();

    mouse(K::Down, 0, 200.0f, 100.0f);
    finger(K::Down, 2, 400.0f, 100.0f);  // the mouse holds the pointer now
    frame();
    EXPECT_EQ(input.pointerPosition(), t.toPixels({200.0f, 100.0f}));
    // The release comes from the mouse, which still holds the pointer although finger 2 touched
    // down meanwhile.
    mouse(K::Up, 0, 210.0f, 100.0f);
    frame();
    EXPECT_TRUE(input.pointerUp());
}

TEST_F(Touch, AHiddenPageReleasesEverythingAndLosesFocus) {
    finger(K::Down, 3, 100.0f, 100.0f);
    t.key("Space", true, false, input);
    frame();
    // Losing focus must let go of both the finger and the key, since their own release events may
    // never arrive.
    t.focus(false, input);
    frame();
    EXPECT_FALSE(input.pointerHeld());
    EXPECT_FALSE(input.getKey(Key::Space));
    EXPECT_FALSE(input.focused());
    finger(K::Move, 3, 200.0f, 100.0f);  // the old finger no longer plays
    frame();
    EXPECT_FALSE(input.pointerHeld());
    t.focus(true, input);
    frame();
    EXPECT_TRUE(input.focused());
}

TEST(WebKeys, CodesNameTheGamesKeys) {
    // Besides plain names, the table holds two codes that share a key with another and near
    // misses: numbers just out of range, wrong case, trailing letters and an empty code.
    const struct {
        std::string_view code;
        std::optional<Key> key;
    } cases[] = {
        {"KeyA", Key::A},
        {"KeyZ", Key::Z},
        {"Digit0", Key::Digit0},
        {"Digit9", Key::Digit9},
        {"F1", Key::F1},
        {"F12", Key::F12},
        {"Escape", Key::Escape},
        {"BrowserBack", Key::Escape},
        {"Enter", Key::Return},
        {"NumpadEnter", Key::Return},
        {"ArrowLeft", Key::Left},
        {"ShiftRight", Key::RightShift},
        {"F0", std::nullopt},
        {"F13", std::nullopt},
        {"Digit10", std::nullopt},
        {"Keya", std::nullopt},
        {"KeyAB", std::nullopt},
        {"", std::nullopt},
        {"MetaLeft", std::nullopt},
        {"Numpad5", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(InputTranslator::mapKey(c.code), c.key) << c.code;
}

TEST(WebKeys, RepeatsAreIgnoredAndUnknownKeysLeftToTheBrowser) {
    InputTranslator t;
    Input input;
    // The result tells whether the key is one the game uses.
    EXPECT_TRUE(t.key("Escape", true, false, input));
    input.takeSnapshot();
    EXPECT_TRUE(input.getKeyDown(Key::Escape));
    // The third argument marks a repeat. It is still claimed as a known key, but gives no second
    // key-down while the key stays held.
    EXPECT_TRUE(t.key("Escape", true, true, input));
    input.takeSnapshot();
    EXPECT_FALSE(input.getKeyDown(Key::Escape));
    EXPECT_TRUE(input.getKey(Key::Escape));
    EXPECT_FALSE(t.key("MetaLeft", true, false, input));
}

}  // namespace
}  // namespace engine::web
