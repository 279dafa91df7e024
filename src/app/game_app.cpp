#include "app/game_app.h"

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <memory>
#include <optional>
#include <string>

#include "app/environment.h"
#include "app/game_setup.h"
#include "app/identity.h"
#include "app/match_harness.h"
#include "app/notice_board.h"
#include "app/run_files.h"
#include "app/run_stats.h"
#include "app/settings_binding.h"
#include "platform/audio/audio.h"
#include "platform/audio/sdl_audio_backend.h"
#include "platform/core/exit_status.h"
#include "platform/core/runtime.h"
#include "platform/host/desktop_host.h"
#include "platform/physics/physics_world.h"
#include "platform/render/diagnostics_overlay.h"
#include "platform/render/window.h"
#include "platform/storage/key_value_store.h"
#include "platform/ui/localization.h"
#include "state/game_manager.h"

namespace app {
namespace {
// CPU time of the whole process so far, every thread (the software renderer's too).
double processCpuMs() {
    timespec t{};
    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t) != 0) return 0.0;
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}
}  // namespace

namespace {

volatile std::sig_atomic_t gStop = 0;
void onSignal(int) { gStop = 1; }

constexpr float kHeadlessFrame = 1.0f / 60.0f;

std::filesystem::path executableDir() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path{} : exe.parent_path();
}

// Prints "tabletennis: <message>" and gives `status` back, for the set-up's early ends.
int fail(int status, const std::string& message) {
    std::fprintf(stderr, "tabletennis: %s\n", message.c_str());
    return status;
}

// One run of the desktop game, from the command line's options to the exit status.
//
// setUp() builds it in this order, each step needing the ones before it:
//   1. the runtime, with its saves and settings (the preferences and settings bound to their
//      files), physics and sound;
//   2. what the command line names, checked against the game's data: a bad name is a bad command
//      line, told before a window opens or the host starts;
//   3. the game state and the stages the options ask for (autoplay, the match harness), the
//      input stage and the UI;
//   4. the script, read and checked (a bad one is a bad command line: nothing has run yet);
//   5. the host, and the bridge to it that the game's routers call;
//   6. the window with its drawing (none headless), then the settings applied to it all;
//   7. the script's input, after the window's events, and the first scene.
// loop() runs the frames; finish() writes what the options ask for at the end and gives the exit
// status. The destructor ends it all in the opposite order (see there).
class GameSession {
  public:
    GameSession(const Options& options, std::chrono::steady_clock::time_point launch)
        : options_(options), headless_(options.headless), stats_(launch) {}
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;
    ~GameSession();

    // 0 when the game is ready to run; else the exit status, its message printed.
    int setUp();
    // Frames until the game quits, a limit of the options is reached or a signal arrives.
    void loop();
    // The outputs of the run (--stats, the match report, --host-log) and the exit status.
    int finish();

  private:
    void openStores();
    void addStages();
    int readScript();
    int openHost();
    int openWindow();
    void takeScreenshot();
    void detachWindow();
    int writeMatchReport();

    const Options& options_;
    const bool headless_;
    RunStats stats_;
    std::unique_ptr<engine::Runtime> rt_;
    std::unique_ptr<SavedStores> stores_;
    std::unique_ptr<MatchHarness> harness_;
    std::unique_ptr<NoticeBoard> notices_;
    std::unique_ptr<engine::InputStage> inputStage_;
    std::optional<engine::Script> script_;  // checked in step 4, handed to the input in step 7
    engine::ScriptSource* scriptSource_ = nullptr;
    std::shared_ptr<engine::host::DesktopHost> host_;
    bool hostBridged_ = false;
    engine::DiagnosticsOverlay overlay_;  // fed headless too; drawn in the window
    std::unique_ptr<engine::Window> window_;
    Drawing drawing_;
    // Points at the window, the overlay and the adaptive picture: declared after them, let go
    // first.
    std::unique_ptr<SettingsBinding> settings_;
    bool windowAttached_ = false;

    long long frames_ = 0;
    bool shot_ = false;               // the --screenshot was taken
    int status_ = engine::kExitDone;  // kExitError once an output of the run failed
};

int GameSession::setUp() {
    rt_ = startRuntime(options_, headless_, findAssetRoot());
    openStores();
    engine::PhysicsWorld::install(*rt_);
    engine::AudioSystem::install(*rt_, headless_ ? nullptr : engine::openDeviceAudio());
    if (std::string error; const int status = checkAgainstGame(*rt_, options_, error))
        return error.empty() ? status : fail(status, error);
    applyToGameState(options_);
    addStages();
    if (const int status = readScript()) return status;
    if (const int status = openHost()) return status;
    if (const int status = openWindow()) return status;

    // The settings in force before the first scene starts, so it opens with the player's sound,
    // picture and language; the store is bound and --lang applied by now.
    settings_ = std::make_unique<SettingsBinding>(*rt_, window_.get(), &overlay_,
                                                  drawing_.adaptive.get(), rt_->assetRoot());

    scriptSource_ = addScriptSource(*inputStage_, std::move(script_));
    if (const std::string error = startFirstScene(*rt_, options_); !error.empty())
        return fail(engine::kExitError, error);
    return 0;
}

void GameSession::openStores() {
    const std::filesystem::path dataDir = options_.dataDir.empty()
                                              ? engine::defaultDataDir(kDataFolder)
                                              : std::filesystem::path(options_.dataDir);
    stores_ = std::make_unique<SavedStores>(*rt_, dataDir, options_.lang);
}

void GameSession::addStages() {
    installAutoplay(*rt_, options_);
    notices_ = std::make_unique<NoticeBoard>(*rt_);
    rt_->addStage(notices_.get());
    if (options_.matches) {
        harness_ =
            std::make_unique<MatchHarness>(*options_.matches, options_.difficulty, options_.seed);
        harness_->setPlay(GameManager::Instance().pro, options_.stillPlayer);
        rt_->addStage(harness_.get());
    }
    inputStage_ = installInput(*rt_);
}

int GameSession::readScript() {
    if (options_.script.empty()) return 0;
    std::string error;
    script_ = loadScript(options_.script, error);
    return script_ ? engine::kExitDone : fail(engine::kExitBadCommandLine, error);
}

int GameSession::openHost() {
    // The environment stands for the host's own setting, so any text passes from there: the
    // router ignores one that names no channel.
    engine::host::DesktopHostOptions hostOptions;
    hostOptions.platformName = options_.channel;
    if (!hostOptions.platformName) hostOptions.platformName = environment("CHANNEL");
    hostOptions.headless = headless_;
    hostOptions.autoReward = options_.adsAutoReward;
    hostOptions.logFile = options_.hostLog;
    host_ = std::make_shared<engine::host::DesktopHost>(hostOptions);
    if (std::string error; !host_->open(error)) return fail(engine::kExitError, error);
    engine::host::setBridge(host_);
    hostBridged_ = true;
    engine::host::installHost(*rt_);
    return 0;
}

int GameSession::openWindow() {
    if (headless_) return 0;
    window_ = std::make_unique<engine::Window>();
    engine::WindowOptions wo;
    wo.title = engine::tr(kTitle);
    wo.width = options_.width;
    wo.height = options_.height;
    std::string error;
    if (!window_->open(wo, error))
        return fail(engine::kExitError,
                    "cannot open the window: " + error + " (use --headless without a display)");
    if (!startDrawing(*window_, *rt_, *inputStage_, overlay_, drawing_, error))
        return fail(engine::kExitError, error);
    const engine::Vec2 size = rt_->screenSize();
    drawing_.renderer->setShadowsFitThePicture(window_->softwareRenderer());
    drawing_.adaptive->startAt(
        AdaptiveResolution::startingStep(window_->softwareRenderer(), engine::usableCores(),
                                         static_cast<long>(size.x) * static_cast<long>(size.y)));
    windowAttached_ = true;
    window_->addImGuiLayer(host_.get());  // last: the advertisement cards cover the game
    return 0;
}

void GameSession::takeScreenshot() {
    std::string error;
    if (!window_->screenshot(options_.screenshot, error)) {
        std::fprintf(stderr, "tabletennis: --screenshot: %s\n", error.c_str());
        status_ = engine::kExitError;
    }
    shot_ = true;
}

void GameSession::loop() {
    engine::Runtime& rt = *rt_;
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    const bool limited = options_.frames || options_.seconds;
    const bool shooting = !options_.screenshot.empty();
    auto last = std::chrono::steady_clock::now();
    while (!rt.quitRequested() && !gStop) {
        if (options_.frames && frames_ >= *options_.frames) break;
        if (options_.seconds && rt.time().unscaledTime + 1e-9 >= *options_.seconds) break;
        const auto start = std::chrono::steady_clock::now();
        // Only the adaptive picture reads it, and the process clock is a system call.
        const double cpuStart = drawing_.adaptive ? processCpuMs() : 0.0;
        const float real =
            headless_ ? kHeadlessFrame
                      : static_cast<float>(std::chrono::duration<double>(start - last).count());
        last = start;
        rt.frame(frames_ == 0 && !headless_ ? 1.0f / 60.0f : real);
        ++frames_;
        // A run with a script and no limit lasts as long as the script (a window stays open).
        const bool scriptDone = scriptSource_ && !limited && scriptSource_->finished();
        const bool lastFrame = (options_.frames && frames_ >= *options_.frames) ||
                               (scriptDone && (headless_ || shooting));
        if (window_) {
            if (shooting && lastFrame) takeScreenshot();
            window_->present();
        }
        const double workMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        stats_.addFrame(workMs);
        overlay_.addWorkSample(workMs);
        if (drawing_.adaptive) drawing_.adaptive->followScene(rt.sceneName());
        if (drawing_.adaptive && rt.time().targetFrameRate > 0)
            drawing_.adaptive->frameDone(workMs, 1000.0 / rt.time().targetFrameRate,
                                         processCpuMs() - cpuStart);
        if (frames_ == 1) stats_.firstFrameDone();
        if (scriptDone && (headless_ || shooting)) break;
        if (harness_ && harness_->done()) break;
        if (window_) window_->waitForNextFrame(rt);
    }
}

// The window lets go of the runtime's frames and of its ImGui layers.
void GameSession::detachWindow() {
    if (!windowAttached_) return;
    window_->detach(*rt_, *inputStage_);
    window_->removeImGuiLayer(drawing_.ui.get());
    window_->removeImGuiLayer(&overlay_);
    window_->removeImGuiLayer(host_.get());
    windowAttached_ = false;
}

int GameSession::writeMatchReport() {
    const MatchReport report = harness_->finish(*rt_);
    std::printf("%s\n", report.summary().c_str());
    std::fflush(stdout);
    std::string error;
    if (!options_.report.empty() &&
        !writeOutputFile(options_.report, report.toJson() + "\n", error)) {
        std::fprintf(stderr, "tabletennis: --report: %s\n", error.c_str());
        return engine::kExitError;
    }
    return 0;
}

int GameSession::finish() {
    engine::Runtime& rt = *rt_;
    if (!options_.stats.empty()) {
        std::string error;
        if (drawing_.adaptive) stats_.setPictureStep(drawing_.adaptive->step());
        if (!stats_.write(options_.stats, error)) {
            std::fprintf(stderr, "tabletennis: --stats: %s\n", error.c_str());
            status_ = engine::kExitError;
        }
    }
    detachWindow();
    if (harness_ && writeMatchReport() != 0) status_ = engine::kExitError;
    if (rt.quitRequested() && rt.exitStatus() != 0 && !rt.quitMessage().empty())
        std::fprintf(stderr, "tabletennis: %s\n", rt.quitMessage().c_str());
    // A run stopped early (a signal, the game quitting) took no picture: not a success.
    if (!options_.screenshot.empty() && !shot_ && rt.exitStatus() == 0) {
        std::fprintf(
            stderr,
            "tabletennis: --screenshot: the run ended before its last frame; %s not written\n",
            options_.screenshot.c_str());
        status_ = engine::kExitError;
    }
    // Nobody saw a notice: the run's progress did not all reach the disk, so it did not succeed.
    if (headless_ && stores_ && stores_->failedSaves() > 0) {
        std::fprintf(stderr,
                     "tabletennis: progress could not be saved (%d saves failed; the storage: "
                     "lines say why)\n",
                     stores_->failedSaves());
        status_ = 1;
    }
    if (std::string error; !host_->closeLog(error)) {
        std::fprintf(stderr, "tabletennis: --host-log: %s\n", error.c_str());
        status_ = engine::kExitError;
    }
    return rt.exitStatus() != 0 ? rt.exitStatus() : status_;
}

// The set-up backwards, whether it got to the end or stopped part-way.
GameSession::~GameSession() {
    settings_.reset();
    detachWindow();  // done by finish(), unless the set-up stopped after the window opened
    // What draws goes first, the UI before the renderer it draws with, then the window that held
    // them all (its scene renderer and ImGui layers point at them).
    drawing_ = {};
    window_.reset();
    // The bridge goes before the runtime: the routers' last calls, as the scenes end, find no host
    // rather than one that is gone; none come later.
    if (hostBridged_) {
        engine::host::setBridge(nullptr);
        engine::host::clearPending();
    }
    host_.reset();
    script_.reset();
    inputStage_.reset();
    harness_.reset();
    if (notices_ && rt_) rt_->removeStage(notices_.get());
    notices_.reset();
    // The preferences and settings let go of their files before the runtime ends its store.
    stores_.reset();
    rt_.reset();
}

}  // namespace

std::filesystem::path findAssetRoot() {
    if (const auto env = environment("ASSETS"); env && !env->empty()) return *env;
    std::error_code ec;
    const auto beside = executableDir() / "assets";
    if (std::filesystem::is_directory(beside, ec)) return beside;
    return std::filesystem::path(TT_SOURCE_DIR) / "assets";
}

int run(const Options& options, std::chrono::steady_clock::time_point launch) {
    GameSession session(options, launch);
    if (const int status = session.setUp(); status != 0) return status;
    session.loop();
    return session.finish();
}

}  // namespace app
