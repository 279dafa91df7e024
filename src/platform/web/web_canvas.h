// The browser's canvas: a WebGL 2 context, the Dear ImGui context with its OpenGL 3 (ES 3) backend,
// the page's pointer, touch and key events, and a drawing buffer sized to the canvas times the
// device pixel ratio, up to kMaxPixelRatio. It joins the runtime as the desktop window does (an
// input source at step 1, the scene and ImGui layers at step 8); the browser shows what was drawn
// when the animation-frame callback returns.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/runtime.h"
#include "platform/input/input_stage.h"
#include "platform/render/gl_textures.h"
#include "platform/render/imgui_layer.h"
#include "platform/web/web_input.h"

namespace engine::web {

class Canvas {
  public:
    // `selector`: the CSS selector of the page's canvas.
    explicit Canvas(std::string selector = "#canvas");
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // Creates the WebGL 2 context and ImGui and starts listening to the page. False with `error`
    // when the browser offers no WebGL 2.
    bool open(std::string& error);
    void close();

    void attach(Runtime& runtime, InputStage& inputStage, FrameStage* sceneRenderer);
    void detach(Runtime& runtime, InputStage& inputStage);

    // Layers are drawn in the order added; not owned.
    void addImGuiLayer(ImGuiLayer* layer);
    void removeImGuiLayer(ImGuiLayer* layer);

    // Device pixels per CSS pixel that the drawing buffer holds at most: a phone's 3 would shade
    // more than twice the pixels of 2 for a difference few eyes see at arm's length; the picture
    // controller's steps go down from here.
    static constexpr double kMaxPixelRatio = 2.0;
    // Matches the drawing buffer to the canvas's CSS size times the device pixel ratio (capped).
    void fitToPage(Runtime& runtime);
    Vec2 drawableSize() const { return pixels_; }
    bool hidden() const { return hidden_; }
    // Frames that would have shown the same picture, and so drew nothing.
    long long framesLeftOut() const { return framesLeftOut_; }
    GlTextures& textures() { return *textures_; }

    // The browser's back gesture: the back key, pressed and released.
    void pressBack();

    // What the page's event listeners hand in; fed to the input at the next frame's step 1.
    void queuePointer(const PointerEvent& event);
    void queueKey(std::string code, bool down, bool repeat);
    void queueFocus(bool focused);
    // Whether the game names the key of that code (the browser keeps the others).
    static bool gameKey(std::string_view code) { return InputTranslator::mapKey(code).has_value(); }

  private:
    class DrawStage;
    class EventSource;
    struct Queued {
        enum class Type { Pointer, Key, Focus } type;
        PointerEvent pointer;
        std::string code;
        bool down = false, repeat = false, focused = true;
    };
    void pump(Runtime& runtime, Input& input);
    void drawFrame(Runtime& runtime);
    void listen(bool on);

    std::string selector_;
    int context_ = 0;  // EMSCRIPTEN_WEBGL_CONTEXT_HANDLE
    bool imguiStarted_ = false;
    bool hidden_ = false;
    bool pointerCaptured_ = false;
    Vec2 css_{0.0f}, pixels_{0.0f};
    double lastDraw_ = 0.0;
    bool shown_ = false;  // a picture was drawn into the canvas
    std::uint64_t uiHash_ = 0;
    Vec2 shownPixels_{0.0f};
    long long framesLeftOut_ = 0;
    InputTranslator translator_;
    std::vector<Queued> queue_;
    std::unique_ptr<GlTextures> textures_;
    std::unique_ptr<DrawStage> drawStage_;
    InputSource* attachedSource_ = nullptr;
    std::vector<ImGuiLayer*> layers_;
};

}  // namespace engine::web
