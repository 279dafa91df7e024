#include "platform/render/window.h"

#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>
#include <sched.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "platform/core/file_io.h"
#include "platform/input/input_stage.h"
#include "platform/render/draw_data_hash.h"
#include "platform/render/gl.h"

namespace engine {
namespace {
// Frames presented without a cap while finding out whether the swap waits for the display.
constexpr int kVsyncProbeFrames = 30;
}  // namespace

int usableCores() {
#ifdef __linux__
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

int softwareRasterThreads(int cores, long pixels) {
    return pixels <= kOneRasterThreadPixels ? 1 : std::clamp(cores, 1, 4);
}

bool isSoftwareRenderer(std::string_view glRenderer) {
    std::string lower(glRenderer);
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    for (const char* name : {"llvmpipe", "softpipe", "software"})
        if (lower.find(name) != std::string::npos) return true;
    return false;
}

void limitSoftwareRasterThreads(long pixels) {
    // Mesa's software rasteriser starts one thread per core by default; more than a few only add
    // waking and switching for a frame this size. Read when the GL context is made, and a
    // player's own setting wins.
    if (std::getenv("LP_NUM_THREADS")) return;
    setenv("LP_NUM_THREADS", std::to_string(softwareRasterThreads(usableCores(), pixels)).c_str(),
           0);
}

// Step 8: the scene, then the UI, into the back buffer.
class Window::DrawStage final : public FrameStage {
  public:
    DrawStage(Window& window, FrameStage* scene) : window_(window), scene_(scene) {}
    void beginFrame(Runtime& runtime) override {
        if (scene_) scene_->beginFrame(runtime);
    }
    void draw(Runtime& runtime) override { window_.drawFrame(runtime); }
    void sceneLoaded(Runtime& runtime) override {
        if (scene_) scene_->sceneLoaded(runtime);
    }
    FrameStage* scene() const { return scene_; }

  private:
    Window& window_;
    FrameStage* scene_;
};

// Step 1: the window's events, handed to the input feed.
class Window::EventSource final : public InputSource {
  public:
    explicit EventSource(Window& window) : window_(window) {}
    void poll(Runtime& runtime, Input& feed) override { window_.pumpEvents(runtime, feed); }

  private:
    Window& window_;
};

Window::Window() = default;

Window::~Window() { close(); }

bool Window::open(const WindowOptions& options, std::string& error) {
    if (isOpen()) return true;
    // The first click into an unfocused window should reach the game, as on a phone.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // A window opened full screen takes the display's size, unknown before SDL starts: as a large
    // one.
    limitSoftwareRasterThreads(options.fullscreen ? kOneRasterThreadPixels * 4
                                                  : static_cast<long>(std::max(options.width, 64)) *
                                                        std::max(options.height, 64));
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("cannot start SDL video: ") + SDL_GetError();
        return false;
    }
    sdlStarted_ = true;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ =
        SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         std::max(options.width, 64), std::max(options.height, 64), flags);
    if (!window_) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        close();
        return false;
    }
    fullscreen_ = options.fullscreen;
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        error = std::string("cannot create an OpenGL 3.3 core context: ") + SDL_GetError();
        close();
        return false;
    }
    SDL_GL_MakeCurrent(window_, context_);
    vsync_ = options.vsync && SDL_GL_SetSwapInterval(1) == 0;
    if (!vsync_) SDL_GL_SetSwapInterval(0);
    SDL_DisplayMode mode;
    if (SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0)
        refreshRate_ = mode.refresh_rate;

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // no imgui.ini next to wherever the game was started
    ImGui::StyleColorsDark();
    if (!ImGui_ImplSDL2_InitForOpenGL(window_, context_) ||
        !ImGui_ImplOpenGL3_Init("#version 330 core")) {
        error = "cannot set up Dear ImGui's SDL2/OpenGL3 backends";
        imguiStarted_ = true;
        close();
        return false;
    }
    imguiStarted_ = true;
    const auto* glRenderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    software_ = isSoftwareRenderer(glRenderer ? glRenderer : "");
    textures_ = std::make_unique<GlTextures>(!software_);
    device_ = SdlDeviceSource(window_);
    device_.setEventHook(
        [this](const SDL_Event& e, Runtime& rt, Input& in) { handleEvent(e, rt, in); });
    return true;
}

void Window::close() {
    if (imguiStarted_) {
        ImGui_ImplOpenGL3_Shutdown();
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext();
        imguiStarted_ = false;
    }
    textures_.reset();  // needs the context, so before it goes
    if (context_) {
        SDL_GL_DeleteContext(context_);
        context_ = nullptr;
    }
    if (window_) {
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
    if (sdlStarted_) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        sdlStarted_ = false;
    }
}

void Window::attach(Runtime& runtime, InputStage& inputStage, FrameStage* sceneRenderer) {
    attachedSource_ = &inputStage.addSource(std::make_unique<EventSource>(*this));
    drawStage_ = std::make_unique<DrawStage>(*this, sceneRenderer);
    sceneRenderer_ = dynamic_cast<SceneRenderer*>(sceneRenderer);
    shown_ = false;
    runtime.addStage(drawStage_.get());
    runtime.setScreenSize(drawableSize());
    // Not owned by the runtime (the aliasing pointer has no owner): the window frees the GPU copies
    // while its context still exists.
    runtime.setService(std::shared_ptr<GlTextures>(std::shared_ptr<void>(), textures_.get()));
}

void Window::detach(Runtime& runtime, InputStage& inputStage) {
    if (attachedSource_) inputStage.removeSource(*attachedSource_);
    attachedSource_ = nullptr;
    if (drawStage_) runtime.removeStage(drawStage_.get());
    drawStage_.reset();
    sceneRenderer_ = nullptr;
    frameRuntime_ = nullptr;
    shown_ = false;
}

// ---- events
void Window::pumpEvents(Runtime& runtime, Input& input) {
    if (!window_) return;
    device_.poll(runtime, input);
    if (input.cursorVisible() != cursorShown_) {
        cursorShown_ = input.cursorVisible();
        SDL_ShowCursor(cursorShown_ ? SDL_ENABLE : SDL_DISABLE);
    }
    const Vec2 size = drawableSize();
    if (size != runtime.screenSize() && size.x > 0 && size.y > 0) runtime.setScreenSize(size);
    // A high-density display draws more pixels than the window has points.
    int pointsWide = 0, pointsHigh = 0;
    SDL_GetWindowSize(window_, &pointsWide, &pointsHigh);
    if (pointsWide > 0 && size.x > 0)
        runtime.setPixelsPerPoint(size.x / static_cast<float>(pointsWide));
    // The game leaves the pointer alone while it is over an ImGui window; clear only our own mark,
    // as the UI widgets keep theirs.
    if (ImGui::GetIO().WantCaptureMouse) {
        input.setPointerCapturedByUi(true);
        pointerCaptured_ = true;
    } else if (pointerCaptured_) {
        input.setPointerCapturedByUi(false);
        pointerCaptured_ = false;
    }
}

void Window::handleEvent(const SDL_Event& e, Runtime& runtime, Input&) {
    ImGui_ImplSDL2_ProcessEvent(&e);
    switch (e.type) {
        case SDL_QUIT:
            runtime.quit(0);
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                e.window.event == SDL_WINDOWEVENT_RESIZED)
                runtime.setScreenSize(drawableSize());
            // What the system shows may have been spoilt or dropped: draw the next frame afresh.
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                e.window.event == SDL_WINDOWEVENT_SHOWN ||
                e.window.event == SDL_WINDOWEVENT_RESTORED ||
                e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                invalidate();
            break;
        case SDL_KEYDOWN:
            if (e.key.keysym.sym == SDLK_F11 && !e.key.repeat) toggleFullscreen();
            break;
        default:
            break;
    }
}

// ---- drawing

void Window::drawFrame(Runtime& runtime) {
    drawn_ = false;
    skipped_ = false;
    frameRuntime_ = &runtime;
    if (!window_ || minimized()) {
        shown_ = false;
        return;
    }
    FrameStage* scene = drawStage_ ? drawStage_->scene() : nullptr;
    // A plain stage may draw anything, so it counts as changed; no scene is a steady clear.
    const bool sceneChanged = sceneRenderer_ ? sceneRenderer_->prepare(runtime) : scene != nullptr;
    // The UI's lists come first (no GL drawing yet): with them and the scene's answer, a frame
    // that would show the same picture is left out and the loop only sleeps.
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    const Vec2 size = drawableSize();
    for (ImGuiLayer* layer : layers_) layer->drawImGui(runtime, size);
    ImGui::Render();
    const std::uint64_t ui =
        hashDrawData(ImGui::GetDrawData(), textures_ ? textures_->uploads() : 0);
    if (shown_ && !sceneChanged && ui == uiHash_) {
        skipped_ = true;
        return;
    }
    uiHash_ = ui;
    renderPicture(runtime);
}

void Window::renderPicture(Runtime& runtime) {
    FrameStage* scene = drawStage_ ? drawStage_->scene() : nullptr;
    if (sceneRenderer_) {
        sceneRenderer_->render(runtime);
    } else if (scene) {
        scene->draw(runtime);
    } else {
        glClearColor(0.1f, 0.1f, 0.12f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    const Vec2 size = drawableSize();
    glViewport(0, 0, static_cast<int>(size.x), static_cast<int>(size.y));
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    drawn_ = true;
}

bool Window::screenshot(const std::filesystem::path& png, std::string& error) {
    // A left-out frame has no picture in the back buffer: draw it now (the kept scene and this
    // frame's UI lists), and it is presented as usual.
    if (window_ && skipped_ && frameRuntime_) {
        skipped_ = false;
        renderPicture(*frameRuntime_);
    }
    if (!window_ || !drawn_) {
        error = "no drawn frame to take a screenshot of (draw a frame first, then present)";
        return false;
    }
    const Vec2 size = drawableSize();
    const int w = static_cast<int>(size.x), h = static_cast<int>(size.y);
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, rows.data());
    // GL's rows run bottom up, a PNG's top down.
    const std::size_t stride = static_cast<std::size_t>(w) * 3;
    std::vector<std::uint8_t> flipped(rows.size());
    for (int y = 0; y < h; ++y)
        std::copy_n(&rows[static_cast<std::size_t>(h - 1 - y) * stride], stride,
                    &flipped[static_cast<std::size_t>(y) * stride]);
    // Encoded in memory, then written with every write and the close checked: stb's own file
    // writer would call a full disk a success.
    std::vector<std::uint8_t> bytes;
    const auto append = [](void* to, void* data, int size) {
        auto* out = static_cast<std::vector<std::uint8_t>*>(to);
        const auto* p = static_cast<const std::uint8_t*>(data);
        out->insert(out->end(), p, p + size);
    };
    if (!stbi_write_png_to_func(append, &bytes, w, h, 3, flipped.data(),
                                static_cast<int>(stride))) {
        error = "cannot encode the screenshot " + png.string();
        return false;
    }
    // Whole or an error, never waited on (a pipe without a reader); a cut-off picture is removed.
    std::string why;
    if (writeFileWhole(
            png, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), why))
        return true;
    error = "cannot write the screenshot " + why.substr(why.find(' ', why.find(' ') + 1) + 1);
    return false;
}

void Window::present() {
    if (!window_) return;
    swapped_ = drawn_;
    if (drawn_) SDL_GL_SwapWindow(window_);
    shown_ = drawn_ || (skipped_ && shown_);
    drawn_ = false;
    skipped_ = false;
    if (!swapped_) {
        // The next interval would span frames without a swap: no measure of the display's pace.
        lastPresent_ = {};
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (lastPresent_.time_since_epoch().count() != 0)
        updateVsyncEstimate(std::chrono::duration<double>(now - lastPresent_).count());
    lastPresent_ = now;
}

void Window::updateVsyncEstimate(double interval) {
    if (!vsync_ || vsyncSamples_ >= kVsyncProbeFrames || minimized()) return;
    // A swap that waits for the display cannot come much faster than its refresh period.
    if (interval < 0.75 / refreshRate_) ++vsyncFastFrames_;
    if (++vsyncSamples_ == kVsyncProbeFrames)
        vsyncPaces_ = vsyncFastFrames_ < kVsyncProbeFrames / 6;
}

void Window::waitForNextFrame(const Runtime& runtime) {
    using Clock = std::chrono::steady_clock;
    if (!window_) return;
    if (minimized()) {
        // Nothing is shown: wake for an event (being restored) or ten times a second at most.
        SDL_WaitEventTimeout(nullptr, 100);
        nextFrame_ = Clock::now();
        return;
    }
    const int target = runtime.time().targetFrameRate;
    if (target <= 0) return;
    const auto now = Clock::now();
    // A swap paces the loop itself; a frame left out swapped nothing, so it keeps the schedule.
    if (swapped_ && ((vsync_ && vsyncSamples_ < kVsyncProbeFrames) ||  // measuring the swap
                     (vsyncPaces_ && target >= refreshRate_ * 9 / 10))) {
        nextFrame_ = now;
        return;
    }
    const auto period =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / target));
    nextFrame_ += period;
    // Late by more than a frame: start the schedule afresh rather than rush to catch up.
    if (nextFrame_ + period < now) nextFrame_ = now;
    if (nextFrame_ > now) std::this_thread::sleep_until(nextFrame_);
}

// ---- state
void Window::addImGuiLayer(ImGuiLayer* layer) {
    if (layer && std::find(layers_.begin(), layers_.end(), layer) == layers_.end())
        layers_.push_back(layer);
}

void Window::removeImGuiLayer(ImGuiLayer* layer) { std::erase(layers_, layer); }

void Window::setTitle(const std::string& title) {
    if (window_) SDL_SetWindowTitle(window_, title.c_str());
}

void Window::setFullscreen(bool on) {
    if (!window_ || on == fullscreen_) return;
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0)
        fullscreen_ = on;
}

bool Window::minimized() const {
    return window_ &&
           (SDL_GetWindowFlags(window_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0;
}

Vec2 Window::drawableSize() const {
    if (!window_) return {0.0f, 0.0f};
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

}  // namespace engine
