#include "platform/web/web_canvas.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>

#include <algorithm>
#include <cmath>

#include "platform/input/input_stage.h"
#include "platform/render/draw_data_hash.h"
#include "platform/render/gl.h"
#include "platform/render/scene_renderer.h"

namespace engine::web {
namespace {

// Set by a successful open, so of two open canvases the later one gets the gesture; close clears
// it only if it still points to that canvas.
Canvas* gBackTarget = nullptr;  // the open canvas, for the page's back gesture

EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void* self) {
    auto& canvas = *static_cast<Canvas*>(self);
    using K = PointerEvent::Kind;
    const K kind = type == EMSCRIPTEN_EVENT_TOUCHSTART  ? K::Down
                   : type == EMSCRIPTEN_EVENT_TOUCHMOVE ? K::Move
                   : type == EMSCRIPTEN_EVENT_TOUCHEND  ? K::Up
                                                        : K::Cancel;
    // The list also holds fingers that did not change. With one finger resting and a second
    // landing, touchstart reports two touches, and only the second is queued as Down.
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        canvas.queuePointer({kind, true, static_cast<int>(t.identifier),
                             Vec2(static_cast<float>(t.targetX), static_cast<float>(t.targetY))});
    }
    return EM_TRUE;  // no scrolling, zooming or synthetic mouse events
}

EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void* self) {
    using K = PointerEvent::Kind;
    const K kind = type == EMSCRIPTEN_EVENT_MOUSEDOWN ? K::Down
                   : type == EMSCRIPTEN_EVENT_MOUSEUP ? K::Up
                                                      : K::Move;
    // The button number goes where a touch puts its identifier; the false beside it marks the
    // event as not a touch.
    static_cast<Canvas*>(self)->queuePointer(
        {kind, false, e->button,
         Vec2(static_cast<float>(e->targetX), static_cast<float>(e->targetY))});
    // True stops the browser's default action; presses and releases are kept from the page, plain
    // moves are not.
    return type != EMSCRIPTEN_EVENT_MOUSEMOVE;
}

EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* e, void* self) {
    // A key that the game doesn't use goes back to the browser, so its shortcuts keep working.
    if (!Canvas::gameKey(e->code)) return EM_FALSE;
    static_cast<Canvas*>(self)->queueKey(e->code, type == EMSCRIPTEN_EVENT_KEYDOWN, e->repeat);
    return EM_TRUE;
}

// Hiding a tab may raise this as well as a blur, so the queue can hold the same focus state twice
// in a row.
EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* self) {
    static_cast<Canvas*>(self)->queueFocus(!e->hidden);
    return EM_FALSE;
}

EM_BOOL onFocus(int type, const EmscriptenFocusEvent*, void* self) {
    static_cast<Canvas*>(self)->queueFocus(type == EMSCRIPTEN_EVENT_FOCUS);
    return EM_FALSE;
}

}  // namespace

// Step 8: the scene, then the UI.
class Canvas::DrawStage final : public FrameStage {
  public:
    DrawStage(Canvas& canvas, FrameStage* scene) : canvas_(canvas), scene_(scene) {}
    void beginFrame(Runtime& runtime) override {
        if (scene_) scene_->beginFrame(runtime);
    }
    void draw(Runtime& runtime) override { canvas_.drawFrame(runtime); }
    void sceneLoaded(Runtime& runtime) override {
        if (scene_) scene_->sceneLoaded(runtime);
    }
    FrameStage* scene() const { return scene_; }
    SceneRenderer* sceneRenderer() const { return dynamic_cast<SceneRenderer*>(scene_); }

  private:
    Canvas& canvas_;
    FrameStage* scene_;
};

// Step 1: the page's events since the last frame.
class Canvas::EventSource final : public InputSource {
  public:
    explicit EventSource(Canvas& canvas) : canvas_(canvas) {}
    void poll(Runtime& runtime, Input& feed) override { canvas_.pump(runtime, feed); }

  private:
    Canvas& canvas_;
};

Canvas::Canvas(std::string selector) : selector_(std::move(selector)) {}

Canvas::~Canvas() { close(); }

bool Canvas::open(std::string& error) {
    if (context_ > 0) return true;
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.majorVersion = 2;
    attrs.minorVersion = 0;
    attrs.alpha = EM_FALSE;
    attrs.depth = EM_TRUE;
    attrs.stencil = EM_FALSE;
    // The renderer scales a reduced scene up with a blit, which a multisampled canvas refuses.
    attrs.antialias = EM_FALSE;
    attrs.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE ctx =
        emscripten_webgl_create_context(selector_.c_str(), &attrs);
    if (ctx <= 0) {
        error = "this browser offers no WebGL 2";
        return false;
    }
    context_ = static_cast<int>(ctx);
    emscripten_webgl_make_context_current(ctx);

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.BackendPlatformName = "web-canvas";
    ImGui::StyleColorsDark();
    imguiStarted_ = true;
    if (!ImGui_ImplOpenGL3_Init("#version 300 es")) {
        error = "cannot set up Dear ImGui's OpenGL ES 3 backend";
        close();
        return false;
    }
    textures_ = std::make_unique<GlTextures>();
    listen(true);
    gBackTarget = this;
    return true;
}

// Can be called repeatedly: each step checks or clears its own state. The GL users are shut down
// before the context, since freeing their objects needs it to exist.
void Canvas::close() {
    if (gBackTarget == this) gBackTarget = nullptr;
    if (context_ > 0) listen(false);
    if (imguiStarted_) {
        ImGui_ImplOpenGL3_Shutdown();
        ImGui::DestroyContext();
        imguiStarted_ = false;
    }
    textures_.reset();
    if (context_ > 0) {
        emscripten_webgl_destroy_context(static_cast<EMSCRIPTEN_WEBGL_CONTEXT_HANDLE>(context_));
        context_ = 0;
    }
}

// Passing a null callback unregisters the earlier one. The browser holds a bare pointer to this
// canvas, so listening must end before it is destroyed. Keys and focus are taken from the window,
// so they arrive without the canvas element having the focus.
void Canvas::listen(bool on) {
    const char* c = selector_.c_str();
    void* self = on ? this : nullptr;
    emscripten_set_touchstart_callback(c, self, EM_TRUE, on ? onTouch : nullptr);
    emscripten_set_touchmove_callback(c, self, EM_TRUE, on ? onTouch : nullptr);
    emscripten_set_touchend_callback(c, self, EM_TRUE, on ? onTouch : nullptr);
    emscripten_set_touchcancel_callback(c, self, EM_TRUE, on ? onTouch : nullptr);
    emscripten_set_mousedown_callback(c, self, EM_TRUE, on ? onMouse : nullptr);
    emscripten_set_mouseup_callback(c, self, EM_TRUE, on ? onMouse : nullptr);
    emscripten_set_mousemove_callback(c, self, EM_TRUE, on ? onMouse : nullptr);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_TRUE,
                                    on ? onKey : nullptr);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_TRUE,
                                  on ? onKey : nullptr);
    emscripten_set_visibilitychange_callback(self, EM_TRUE, on ? onVisibility : nullptr);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_TRUE,
                                 on ? onFocus : nullptr);
    emscripten_set_focus_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_TRUE,
                                  on ? onFocus : nullptr);
}

// Events keep their order of arrival, and a press and release between two frames both survive.
void Canvas::queuePointer(const PointerEvent& event) {
    queue_.push_back({Queued::Type::Pointer, event, {}});
}

void Canvas::queueKey(std::string code, bool down, bool repeat) {
    Queued q{Queued::Type::Key, {}, std::move(code)};
    q.down = down;
    q.repeat = repeat;
    queue_.push_back(std::move(q));
}

void Canvas::queueFocus(bool focused) {
    Queued q{Queued::Type::Focus, {}, {}};
    q.focused = focused;
    queue_.push_back(std::move(q));
}

// Both halves are queued together, so one pump delivers a complete key stroke and Escape can't
// stay held.
void Canvas::pressBack() {
    queueKey("Escape", true, false);
    queueKey("Escape", false, false);
}

void Canvas::attach(Runtime& runtime, InputStage& inputStage, FrameStage* sceneRenderer) {
    attachedSource_ = &inputStage.addSource(std::make_unique<EventSource>(*this));
    drawStage_ = std::make_unique<DrawStage>(*this, sceneRenderer);
    runtime.addStage(drawStage_.get());
    // Gives the runtime a screen size before its first frame, provided the page has already laid
    // the canvas out.
    fitToPage(runtime);
    // An empty owner makes this shared pointer non-owning: the canvas keeps the textures, and
    // close ends their life whatever copies of the pointer remain.
    runtime.setService(std::shared_ptr<GlTextures>(std::shared_ptr<void>(), textures_.get()));
}

void Canvas::detach(Runtime& runtime, InputStage& inputStage) {
    if (attachedSource_) inputStage.removeSource(*attachedSource_);
    attachedSource_ = nullptr;
    if (drawStage_) runtime.removeStage(drawStage_.get());
    drawStage_.reset();
}

void Canvas::fitToPage(Runtime& runtime) {
    double w = 0.0, h = 0.0;
    emscripten_get_element_css_size(selector_.c_str(), &w, &h);
    if (w < 1.0 || h < 1.0) return;
    const double ratio = std::clamp(emscripten_get_device_pixel_ratio(), 1.0, kMaxPixelRatio);
    const int pw = static_cast<int>(std::lround(w * ratio));
    const int ph = static_cast<int>(std::lround(h * ratio));
    css_ = {static_cast<float>(w), static_cast<float>(h)};
    if (pw != static_cast<int>(pixels_.x) || ph != static_cast<int>(pixels_.y)) {
        emscripten_set_canvas_element_size(selector_.c_str(), pw, ph);
        pixels_ = {static_cast<float>(pw), static_cast<float>(ph)};
    }
    translator_.setSizes(css_, pixels_);
    if (pixels_ != runtime.screenSize()) runtime.setScreenSize(pixels_);
    runtime.setPixelsPerPoint(pixels_.x / css_.x);  // canvas pixels per CSS pixel
}

void Canvas::pump(Runtime& runtime, Input& input) {
    // Comes first so that the queued positions are translated with the current size.
    fitToPage(runtime);
    for (const Queued& q : queue_) {
        switch (q.type) {
            case Queued::Type::Pointer:
                translator_.pointer(q.pointer, input);
                break;
            case Queued::Type::Key:
                translator_.key(q.code, q.down, q.repeat, input);
                break;
            case Queued::Type::Focus:
                hidden_ = !q.focused;
                translator_.focus(q.focused, input);
                break;
        }
    }
    queue_.clear();
    // ImGui's windows (the diagnostics overlay) follow the same pointer.
    ImGuiIO& io = ImGui::GetIO();
    const Vec2 p = input.pointerPosition();
    // Game input counts y upwards from the bottom row and ImGui downwards from the top: in a
    // canvas 720 pixels high, y = 0 becomes 719.
    io.MousePos = ImVec2(p.x, pixels_.y - 1.0f - p.y);
    io.MouseDown[0] = translator_.pointerHeld();
    // ImGui works this flag out in NewFrame, so here it still reflects the previous drawn frame.
    // pointerCaptured_ remembers a capture made here, so it is given back once, not cleared every
    // frame.
    if (io.WantCaptureMouse) {
        input.setPointerCapturedByUi(true);
        pointerCaptured_ = true;
    } else if (pointerCaptured_) {
        input.setPointerCapturedByUi(false);
        pointerCaptured_ = false;
    }
}

void Canvas::drawFrame(Runtime& runtime) {
    if (context_ <= 0 || pixels_.x < 1.0f) return;
    SceneRenderer* sceneRenderer = drawStage_ ? drawStage_->sceneRenderer() : nullptr;
    FrameStage* scene = drawStage_ ? drawStage_->scene() : nullptr;
    // A plain stage may draw anything, so it counts as changed.
    const bool sceneChanged = sceneRenderer ? sceneRenderer->prepare(runtime) : scene != nullptr;
    ImGuiIO& io = ImGui::GetIO();
    const double now = emscripten_get_now() / 1000.0;
    io.DeltaTime =
        lastDraw_ > 0.0 ? static_cast<float>(std::max(1e-4, now - lastDraw_)) : 1.0f / 60;
    lastDraw_ = now;
    io.DisplaySize = ImVec2(pixels_.x, pixels_.y);
    io.DisplayFramebufferScale = ImVec2(1.0f, 1.0f);
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    for (ImGuiLayer* layer : layers_) layer->drawImGui(runtime, pixels_);
    ImGui::Render();
    // A frame that would show the same picture draws nothing: the browser goes on showing the
    // canvas as last drawn, and a still menu costs no drawing at all.
    const std::uint64_t ui =
        hashDrawData(ImGui::GetDrawData(), textures_ ? textures_->uploads() : 0);
    const bool same = shown_ && !sceneChanged && ui == uiHash_ && pixels_ == shownPixels_;
    uiHash_ = ui;
    shownPixels_ = pixels_;
    if (same) {
        ++framesLeftOut_;
        return;
    }
    shown_ = true;
    // The browser clears a presented canvas lazily, on the frame's first draw or clear, and a
    // blit does not count: the renderer's kept picture, blitted in without a draw, would be
    // wiped by the UI's first draw. Clearing here first lets the blit land after that.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (sceneRenderer) {
        sceneRenderer->render(runtime);
    } else if (scene) {
        scene->draw(runtime);
    } else {
        glClearColor(0.1f, 0.1f, 0.12f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    glViewport(0, 0, static_cast<int>(pixels_.x), static_cast<int>(pixels_.y));
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

// Null and repeated layers are ignored; a repeat would draw twice a frame. Layers are called in
// the order added and are not owned, so remove one before destroying it.
void Canvas::addImGuiLayer(ImGuiLayer* layer) {
    if (layer && std::find(layers_.begin(), layers_.end(), layer) == layers_.end())
        layers_.push_back(layer);
}

void Canvas::removeImGuiLayer(ImGuiLayer* layer) { std::erase(layers_, layer); }

}  // namespace engine::web

// The page's back gesture (see the page's history handling).
extern "C" EMSCRIPTEN_KEEPALIVE void tt_web_back() {
    // Without an open canvas the gesture is dropped; otherwise it waits in the queue for the next
    // pump.
    if (engine::web::gBackTarget) engine::web::gBackTarget->pressBack();
}

// The page's own reasons to take the focus away: a phone turned upright (see the page).
extern "C" EMSCRIPTEN_KEEPALIVE void tt_web_focus(int focused) {
    if (engine::web::gBackTarget) engine::web::gBackTarget->queueFocus(focused != 0);
}
