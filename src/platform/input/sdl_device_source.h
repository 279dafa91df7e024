// The device input source: SDL2's mouse, touch and keyboard events turned into the input feed.
// The mouse's left button and the first finger down are the primary pointer; positions become
// drawable pixels with the origin at the bottom left; losing focus releases everything held.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <optional>

#include "platform/input/input_stage.h"

namespace engine {

class SdlDeviceSource final : public InputSource {
  public:
    // Sees every event before it is translated (the window handles resizes, quit, F11 and ImGui).
    using EventHook = std::function<void(const SDL_Event&, Runtime&, Input&)>;

    // `window` (not owned, may be null) supplies the sizes that map window points to pixels.
    explicit SdlDeviceSource(SDL_Window* window = nullptr) : window_(window) {}

    void setEventHook(EventHook hook) { hook_ = std::move(hook); }
    // Window size in points and drawable size in pixels; poll() refreshes them from the window.
    void setSizes(Vec2 windowPoints, Vec2 drawablePixels);

    // Drains SDL's event queue: the hook, then translate() for each event.
    void poll(Runtime& runtime, Input& feed) override;
    // Feeds the input events that `event` stands for (none for most event types).
    void translate(const SDL_Event& event, Input& feed);

    // The key of an SDL key code, or nullopt for keys the game does not name.
    static std::optional<Key> mapKey(SDL_Keycode code);

  private:
    Vec2 toPixels(float windowX, float windowY) const;

    SDL_Window* window_;
    EventHook hook_;
    Vec2 windowSize_{1280.0f, 720.0f};
    Vec2 drawableSize_{1280.0f, 720.0f};
    std::optional<SDL_FingerID> primaryFinger_;
    bool mouseHeld_ = false;
};

}  // namespace engine
