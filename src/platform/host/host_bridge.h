// The engine's bridge to the host application that embeds the game (on Android: the activity,
// reached over JNI). The game's advertisement code asks it for the player class and its current
// activity, reads a static text field, calls a method by name with text arguments and releases the
// handles; the host calls back into the game through named scene objects, on the main thread.
// One bridge per process, like the JNI environment it stands for.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/core/runtime.h"

namespace engine::host {

// Any failure of a bridge operation: no host, no such class, field or method, an error inside the
// host. Callers catch it; it never crosses into game logic.
class HostError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A handle to a host object or class; 0 is none. Every handle a bridge returns must be released.
using HostHandle = std::uint64_t;

// The engine's player class and its static field holding the host activity.
inline constexpr std::string_view kPlayerClass = "engine/HostPlayer";
inline constexpr std::string_view kCurrentActivity = "currentActivity";

class HostBridge {
  public:
    virtual ~HostBridge() = default;
    // A class by name; throws HostError when there is none.
    virtual HostHandle findClass(std::string_view name) = 0;
    // A static object field of a class (the player's current activity); throws when absent.
    virtual HostHandle getStaticObject(HostHandle cls, std::string_view field) = 0;
    // A static text field of the class of `object`; nullopt when the field holds no text.
    // Throws when the field does not exist.
    virtual std::optional<std::string> getStaticText(HostHandle object, std::string_view field) = 0;
    // Calls the method `name` of `object` with text arguments, result ignored; throws when the
    // method is unknown or fails.
    virtual void call(HostHandle object, std::string_view method,
                      std::span<const std::string> args) = 0;
    // Frees a handle from findClass/getStaticObject; 0 is ignored.
    virtual void release(HostHandle handle) = 0;
    // Called by installHost for the process's bridge: a host that shows something of its own in
    // the game's frame joins the runtime here. Nothing by default.
    virtual void attach(Runtime&) {}
};

// The process's bridge; null: no host (every use then throws HostError through `require`).
void setBridge(std::shared_ptr<HostBridge> bridge);
std::shared_ptr<HostBridge> bridge();
// The bridge, or HostError("no host") when none is installed.
HostBridge& require();

// Releases a handle when it goes out of scope, also when an exception passes.
class HandleGuard {
  public:
    HandleGuard(HostBridge& b, HostHandle h) : bridge_(b), handle_(h) {}
    ~HandleGuard() {
        try {
            bridge_.release(handle_);
        } catch (...) {  // a release that fails must not turn into a second exception
        }
    }
    HandleGuard(const HandleGuard&) = delete;
    HandleGuard& operator=(const HandleGuard&) = delete;
    HostHandle get() const { return handle_; }

  private:
    HostBridge& bridge_;
    HostHandle handle_;
};

// ---- host to game
// Queues a call of `operation` with a text argument on the scene object named `object`; any
// thread may post. Delivered on the main thread at the start of the next frame, as a by-name
// message (an unknown object or operation is reported in the log and dropped).
void sendToScene(std::string object, std::string operation, std::string text);
// Queues any work for the main thread (SDK callbacks); run at the start of the next frame.
void postToMainThread(std::function<void()> work);
// Drops everything queued (tests, and a runtime that goes away with calls pending).
void clearPending();

// Delivers the queues at frame step 1.
class HostStage : public FrameStage {
  public:
    void beginFrame(Runtime& runtime) override;
};

// Adds a HostStage to the runtime (once; it lives as a service of the runtime) and attaches the
// process's bridge to it, so install the bridge first. Call after the input stage so that host
// calls see this frame's input like everyone else.
HostStage& installHost(Runtime& runtime);

}  // namespace engine::host
