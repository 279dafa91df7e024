// The desktop window: SDL2 with an OpenGL 3.3 core context, the Dear ImGui context and its
// backends, the frame-rate cap, screenshots. Window mode only; headless runs make none.
//
// A typical loop (see docs/render.md):
//   Window window;  window.open(options, error);
//   GlRenderer renderer(window.textures());  renderer.init(error);
//   window.attach(runtime, inputStage, &renderer);
//   while (!runtime.quitRequested()) {
//       runtime.frame(seconds);           // step 1 pumps events, step 8 draws scene and UI
//       window.present();                 // (window.screenshot(file, error) before this)
//       window.waitForNextFrame(runtime);
//   }
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/runtime.h"
#include "platform/input/sdl_device_source.h"
#include "platform/render/gl_textures.h"
#include "platform/render/imgui_layer.h"
#include "platform/render/scene_renderer.h"

namespace engine {

class InputStage;

// The raster threads a software GL driver gets for a window of `pixels` on `cores` usable cores:
// as many as a frame needs (1 to 4). One thread holds 60 fps up to about 800x600 at half the CPU of
// four, which only add waking and switching there; larger windows need the four.
inline constexpr long kOneRasterThreadPixels = 500'000;
int softwareRasterThreads(int cores, long pixels);
// The cores this process may run on (its affinity, e.g. under taskset), at least 1.
int usableCores();
// Whether GL_RENDERER's text names a driver that shades on the CPU.
bool isSoftwareRenderer(std::string_view glRenderer);
// Sets LP_NUM_THREADS from the window's size and the process's usable cores unless already set;
// before any GL context (the driver reads it when the context is made).
void limitSoftwareRasterThreads(long pixels);

struct WindowOptions {
    std::string title;
    int width = 1280;  // window size in screen points
    int height = 720;
    bool fullscreen = false;  // desktop-sized full screen
    bool vsync = true;        // where the driver offers it
    bool resizable = true;
};

class Window {
  public:
    Window();
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Opens the window and its GL context (current from then on) and sets up ImGui. False with
    // `error` when SDL, the display or OpenGL 3.3 is not available.
    bool open(const WindowOptions& options, std::string& error);
    // Detach first if attached. Also done by the destructor.
    void close();
    bool isOpen() const { return window_ != nullptr; }
    // The GL driver shades on the CPU (every pixel's instructions cost frame time).
    bool softwareRenderer() const { return software_; }

    // Joins the runtime: a device input source on `inputStage` (pumps the window's events at step
    // 1), a draw stage that renders `sceneRenderer` (may be null) and then the ImGui layers at
    // step 8, the screen size, and the GlTextures service (for ImGui images). The window must
    // outlive the attachment (detach, or the runtime's end).
    void attach(Runtime& runtime, InputStage& inputStage, FrameStage* sceneRenderer);
    void detach(Runtime& runtime, InputStage& inputStage);

    // Handles the pending window events and feeds the input ones to `input` (what the attached
    // source does each frame).
    void pumpEvents(Runtime& runtime, Input& input);
    // Draws the scene renderer and the ImGui layers into the back buffer (the attached draw stage
    // calls it at step 8). Skipped while minimised, and when neither the scene (a SceneRenderer
    // that reports no change) nor the UI's draw lists differ from the picture on screen: then
    // nothing is drawn or swapped and the shown picture stays.
    void drawFrame(Runtime& runtime);
    // Whether the last drawFrame() left a new picture to present.
    bool needsRedraw() const { return drawn_; }
    // Draw the next frame in full even if nothing changed (e.g. after the screen was disturbed).
    void invalidate() { shown_ = false; }
    // Reads the drawn frame back and writes it as a PNG. Call after the frame is drawn and before
    // present(). False with `error` when there is no frame or the file cannot be written.
    bool screenshot(const std::filesystem::path& png, std::string& error);
    // Shows the drawn frame (swaps buffers); nothing when the frame was left out as unchanged.
    void present();
    // Sleeps until the next frame is due at the runtime's target frame rate (no busy wait); while
    // minimised or hidden, waits up to 100 ms for an event instead. With working vsync at a
    // target no lower than the display's rate, the swap already paces the loop (but a frame left
    // out swaps nothing, so it sleeps).
    void waitForNextFrame(const Runtime& runtime);

    // Layers are drawn in the order added; not owned, each must outlive the window or be removed.
    void addImGuiLayer(ImGuiLayer* layer);
    void removeImGuiLayer(ImGuiLayer* layer);

    // The title bar's text (the game's name, in the player's language).
    void setTitle(const std::string& title);
    void setFullscreen(bool on);
    bool fullscreen() const { return fullscreen_; }
    void toggleFullscreen() { setFullscreen(!fullscreen_); }
    bool minimized() const;
    // Drawable size in pixels (can differ from the window's points on high-density screens).
    Vec2 drawableSize() const;
    // Whether the driver accepted a swap interval of 1 (it may still not wait, e.g. under Xvfb).
    bool vsyncRequested() const { return vsync_; }
    GlTextures& textures() { return *textures_; }
    SDL_Window* sdlWindow() const { return window_; }

  private:
    class DrawStage;
    class EventSource;
    void handleEvent(const SDL_Event& event, Runtime& runtime, Input& input);
    void updateVsyncEstimate(double intervalSeconds);
    void renderPicture(Runtime& runtime);

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;  // SDL_GLContext
    bool sdlStarted_ = false;
    bool imguiStarted_ = false;
    bool fullscreen_ = false;
    bool cursorShown_ = true;
    bool vsync_ = false;
    bool software_ = false;    // the GL driver shades on the CPU
    bool vsyncPaces_ = false;  // measured: swaps wait for the display
    int vsyncFastFrames_ = 0, vsyncSamples_ = 0;
    int refreshRate_ = 60;
    bool drawn_ = false;        // a frame is in the back buffer
    bool skipped_ = false;      // the last frame was left out: the shown picture still holds
    bool swapped_ = false;      // the last present() swapped
    bool shown_ = false;        // the picture on screen is the last one drawn
    std::uint64_t uiHash_ = 0;  // of the UI draw lists on screen
    SceneRenderer* sceneRenderer_ = nullptr;
    Runtime* frameRuntime_ =
        nullptr;  // of the last drawFrame(), for a screenshot of a left-out one
    bool pointerCaptured_ = false;
    std::unique_ptr<GlTextures> textures_;
    std::unique_ptr<DrawStage> drawStage_;
    SdlDeviceSource device_;
    InputSource* attachedSource_ = nullptr;
    std::vector<ImGuiLayer*> layers_;
    std::chrono::steady_clock::time_point nextFrame_{};
    std::chrono::steady_clock::time_point lastPresent_{};
};

}  // namespace engine
