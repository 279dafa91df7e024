/*
 * Drains SDL's event queue on each poll and turns the events into key and pointer calls on the
 * feed. poll() refreshes the window and drawable sizes first, because translate() converts
 * positions through toPixels(), which reads them. Mouse and touch drive the same pointer, so
 * mouseHeld_ and primaryFinger_ remember what is down: a finger is not taken up while the mouse
 * button is held, and mouse motion is ignored while a finger is tracked.
 */
#include "platform/input/sdl_device_source.h"

namespace engine {

void SdlDeviceSource::setSizes(Vec2 windowPoints, Vec2 drawablePixels) {
    windowSize_ = windowPoints;
    drawableSize_ = drawablePixels;
}

void SdlDeviceSource::poll(Runtime& runtime, Input& feed) {
    // With no window the sizes stay as setSizes() last left them, or at the 1280x720 defaults.
    if (window_) {
        int w = 0, h = 0, dw = 0, dh = 0;
        SDL_GetWindowSize(window_, &w, &h);
        SDL_GL_GetDrawableSize(window_, &dw, &dh);
        if (w > 0 && h > 0 && dw > 0 && dh > 0)
            setSizes({static_cast<float>(w), static_cast<float>(h)},
                     {static_cast<float>(dw), static_cast<float>(dh)});
    }
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        // The hook cannot hold an event back: translate() gets it afterwards in either case.
        if (hook_) hook_(event, runtime, feed);
        translate(event, feed);
    }
}

Vec2 SdlDeviceSource::toPixels(float x, float y) const {
    // Window points to drawable pixels (they differ on high-density screens); flip y so that the
    // bottom row is 0.
    const Vec2 scale = drawableSize_ / glm::max(windowSize_, Vec2(1.0f));
    // In a 1280x720 window with a 2560x1440 drawable the scale is 2, so (100, 100) becomes (200,
    // 1239). The 1 is taken off because rows count from 0: y = 0 maps to the top row, 1439.
    return {x * scale.x, drawableSize_.y - 1.0f - y * scale.y};
}

void SdlDeviceSource::translate(const SDL_Event& e, Input& feed) {
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // A held key makes SDL send further key-down events marked as repeats; skipping them
            // leaves one press per actual press.
            if (e.key.repeat) break;
            auto key = mapKey(e.key.keysym.sym);
            if (!key) break;
            if (e.type == SDL_KEYDOWN)
                feed.pressKey(*key);
            else
                feed.releaseKey(*key);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // Touches also arrive as synthetic mouse events; the finger events below handle them.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            const Vec2 p = toPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            // Kept for the finger branch below, which takes no new finger while this is true.
            mouseHeld_ = e.type == SDL_MOUSEBUTTONDOWN;
            if (mouseHeld_)
                feed.pointerPress(p);
            else
                feed.pointerRelease(p);
            break;
        }
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID || primaryFinger_) break;
            feed.pointerMove(
                toPixels(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Finger positions are 0..1 across the window.
            const Vec2 p = toPixels(e.tfinger.x * windowSize_.x, e.tfinger.y * windowSize_.y);
            if (e.type == SDL_FINGERDOWN) {
                // Only a finger that lands while none is tracked becomes the pointer. A second
                // finger stays ignored even after the first lifts, until it touches down anew.
                if (primaryFinger_ || mouseHeld_) break;
                primaryFinger_ = e.tfinger.fingerId;
                feed.pointerPress(p);
            } else if (primaryFinger_ && *primaryFinger_ == e.tfinger.fingerId) {
                if (e.type == SDL_FINGERMOTION) {
                    feed.pointerMove(p);
                } else {
                    feed.pointerRelease(p);
                    // Cleared so that the next finger to land can take over the pointer and mouse
                    // motion counts again.
                    primaryFinger_.reset();
                }
            }
            break;
        }
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST:
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                    // The key-up or button-up may never reach a window that has lost focus, so
                    // everything is let go here. With the finger forgotten too, its later motion
                    // and lift events are ignored.
                    feed.releaseAll();
                    feed.setFocused(false);
                    primaryFinger_.reset();
                    mouseHeld_ = false;
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    feed.setFocused(true);
                    break;
                default:
                    break;
            }
            break;
        default:
            break;
    }
}

// The three ranges rely on Key listing its letters, digits and function keys without gaps and in
// SDL's order: SDLK_d is SDLK_a + 3, so it gives the value of Key::A plus 3.
std::optional<Key> SdlDeviceSource::mapKey(SDL_Keycode code) {
    if (code >= SDLK_a && code <= SDLK_z)
        return static_cast<Key>(static_cast<int>(Key::A) + (code - SDLK_a));
    if (code >= SDLK_0 && code <= SDLK_9)
        return static_cast<Key>(static_cast<int>(Key::Digit0) + (code - SDLK_0));
    if (code >= SDLK_F1 && code <= SDLK_F12)
        return static_cast<Key>(static_cast<int>(Key::F1) + (code - SDLK_F1));
    // Several codes may share one Key, as both Enter keys do; the feed cannot tell them apart.
    switch (code) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:  // Android's back button
            return Key::Escape;
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return Key::Return;
        case SDLK_TAB:
            return Key::Tab;
        case SDLK_BACKSPACE:
            return Key::Backspace;
        case SDLK_LEFT:
            return Key::Left;
        case SDLK_RIGHT:
            return Key::Right;
        case SDLK_UP:
            return Key::Up;
        case SDLK_DOWN:
            return Key::Down;
        case SDLK_LSHIFT:
            return Key::LeftShift;
        case SDLK_RSHIFT:
            return Key::RightShift;
        case SDLK_LCTRL:
            return Key::LeftCtrl;
        case SDLK_RCTRL:
            return Key::RightCtrl;
        case SDLK_LALT:
            return Key::LeftAlt;
        // Right Alt and the keypad digits, for example, end up here, and translate() then drops
        // the event.
        default:
            return std::nullopt;
    }
}

}  // namespace engine
