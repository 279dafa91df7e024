/*
 * Feeds hand-made SDL events to the device source and reads the result back from Input. Events
 * change what the getters report once takeSnapshot() has run, so each step translates its events,
 * takes a snapshot and then checks. Mouse and touch end in the same single pointer, given in
 * drawable pixels with y growing upwards. The device object lives through a whole test, because
 * which finger or button owns the pointer carries over from one event to the next.
 */
#include "platform/input/sdl_device_source.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Events built by hand: the translation needs no SDL video, so it runs headless.
struct DeviceFixture : ::testing::Test {
    Input input;
    SdlDeviceSource device;
    // Window points come first, drawable pixels second: each mouse unit is worth two pixels here.
    void SetUp() override { device.setSizes({640, 360}, {1280, 720}); }  // a 2x density screen

    // The defaults describe a left press from a real mouse; tests change `button` or `which` to
    // make events that must be ignored.
    void mouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        e.button.button = button;
        e.button.which = which;
        e.button.x = x;
        e.button.y = y;
        device.translate(e, input);
    }
    void mouseMove(int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        device.translate(e, input);
    }
    // Finger positions are fractions of the window from 0 to 1, not points as for the mouse, so x
    // = 0.25 means pixel 0.25 * 1280 = 320.
    void finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        device.translate(e, input);
    }
    void key(Uint32 type, SDL_Keycode code, bool repeat = false) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = code;
        e.key.repeat = repeat ? 1 : 0;
        device.translate(e, input);
    }
};

}  // namespace

TEST_F(DeviceFixture, LeftMouseButtonIsThePrimaryPointerInPixelsFromTheBottomLeft) {
    mouseButton(SDL_MOUSEBUTTONDOWN, 10, 0);
    input.takeSnapshot();
    EXPECT_TRUE(input.pointerDown());
    // x is 10 * 2 = 20. y is flipped within 720 rows, so window row 0 becomes 719 - 0 * 2 = 719.
    EXPECT_EQ(input.pointerPosition(), Vec2(20, 719));  // top row of the window
    mouseMove(320, 180);
    input.takeSnapshot();
    EXPECT_EQ(input.pointerPosition(), Vec2(640, 359));
    // The delta is taken between snapshots, in the flipped pixels: 640 - 20 = 620 and 359 - 719 =
    // -360. Moving down the window is negative.
    EXPECT_EQ(input.pointerDelta(), Vec2(620, -360));
    // No motion event comes before this release, so the new position has to be taken from the
    // button event itself: 719 - 359 * 2 = 1.
    mouseButton(SDL_MOUSEBUTTONUP, 320, 359);
    input.takeSnapshot();
    EXPECT_TRUE(input.pointerUp());
    EXPECT_EQ(input.pointerPosition(), Vec2(640, 1));

    // Other buttons, and the mouse events SDL makes up from touches, are not the pointer.
    mouseButton(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_RIGHT);
    mouseButton(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID);
    input.takeSnapshot();
    EXPECT_FALSE(input.pointerHeld());
}

TEST_F(DeviceFixture, FirstFingerIsThePrimaryPointerAndOthersAreIgnored) {
    // The ids are arbitrary. The finger that lands first owns the pointer, whatever its number.
    finger(SDL_FINGERDOWN, 7, 0.25f, 0.0f);
    finger(SDL_FINGERDOWN, 8, 0.9f, 0.9f);  // a second finger
    input.takeSnapshot();
    EXPECT_TRUE(input.pointerDown());
    EXPECT_EQ(input.pointerPosition(), Vec2(320, 719));
    finger(SDL_FINGERMOTION, 8, 0.1f, 0.1f);
    // Lifting the second finger must not end the press that finger 7 still holds.
    finger(SDL_FINGERUP, 8, 0.1f, 0.1f);
    input.takeSnapshot();
    EXPECT_TRUE(input.pointerHeld());
    EXPECT_EQ(input.pointerPosition(), Vec2(320, 719));
    finger(SDL_FINGERMOTION, 7, 0.5f, 0.5f);
    input.takeSnapshot();
    EXPECT_EQ(input.pointerPosition(), Vec2(640, 359));
    finger(SDL_FINGERUP, 7, 0.5f, 0.5f);
    input.takeSnapshot();
    EXPECT_TRUE(input.pointerUp());
    // The next finger down becomes the primary one.
    finger(SDL_FINGERDOWN, 9, 0.0f, 0.5f);
    input.takeSnapshot();
    EXPECT_TRUE(input.pointerDown());
    EXPECT_EQ(input.pointerPosition(), Vec2(0, 359));
}

TEST_F(DeviceFixture, KeysMapByNameAndRepeatsAreNotPresses) {
    // An empty key means the code has no mapping. Several codes may share one key, as the Android
    // back button does with Escape and the keypad's Enter with Return.
    struct {
        SDL_Keycode code;
        std::optional<Key> key;
    } cases[] = {{SDLK_a, Key::A},
                 {SDLK_z, Key::Z},
                 {SDLK_0, Key::Digit0},
                 {SDLK_9, Key::Digit9},
                 {SDLK_F3, Key::F3},
                 {SDLK_F12, Key::F12},
                 {SDLK_ESCAPE, Key::Escape},
                 {SDLK_AC_BACK, Key::Escape},
                 {SDLK_KP_ENTER, Key::Return},
                 {SDLK_LEFT, Key::Left},
                 {SDLK_RSHIFT, Key::RightShift},
                 {SDLK_CAPSLOCK, std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(SdlDeviceSource::mapKey(c.code), c.key) << SDL_GetKeyName(c.code);

    key(SDL_KEYDOWN, SDLK_SPACE);
    input.takeSnapshot();
    EXPECT_TRUE(input.getKeyDown(Key::Space));
    // A repeat arrives as another key-down with its repeat flag set. The key must stay held
    // without reporting a fresh press.
    key(SDL_KEYDOWN, SDLK_SPACE, true);
    input.takeSnapshot();
    EXPECT_FALSE(input.getKeyDown(Key::Space));
    EXPECT_TRUE(input.getKey(Key::Space));
    key(SDL_KEYUP, SDLK_SPACE);
    input.takeSnapshot();
    EXPECT_TRUE(input.getKeyUp(Key::Space));
}

TEST_F(DeviceFixture, LosingFocusReleasesEverythingHeld) {
    key(SDL_KEYDOWN, SDLK_w);
    mouseButton(SDL_MOUSEBUTTONDOWN, 100, 100);
    input.takeSnapshot();
    // No key-up or button-up follows; the window event alone has to release both. The releases
    // must also show as up edges, so that code waiting for the end of a press sees it.
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    device.translate(e, input);
    input.takeSnapshot();
    EXPECT_FALSE(input.getKey(Key::W));
    EXPECT_TRUE(input.getKeyUp(Key::W));
    EXPECT_FALSE(input.pointerHeld());
    EXPECT_TRUE(input.pointerUp());
    // A finger after focus returns is primary again (the lost mouse press does not block it).
    finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f);
    input.takeSnapshot();
    EXPECT_TRUE(input.pointerDown());
}
