// The runtime: the current scene's objects, time, the frame, scheduled calls, routines, scene
// loading, services. One per process in the game; tests make as many as they like, one at a time
// or side by side (nothing here is global but the log and the type registry).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/build_list.h"
#include "platform/core/exit_status.h"
#include "platform/core/field_codec.h"
#include "platform/core/random.h"
#include "platform/core/routine.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"

namespace engine {

class Component;
struct LoadedScene;
using Operation = std::function<bool(Component&, const MessageArg&, std::string& error)>;

// A module that takes part in the frame: input reads at step 1, the renderer draws at step 8.
class FrameStage {
  public:
    virtual ~FrameStage() = default;
    // Step 1; time() already describes the frame that is starting.
    virtual void beginFrame(Runtime&) {}
    virtual void draw(Runtime&) {}
    // After a scene has replaced the previous one and its objects are enabled.
    virtual void sceneLoaded(Runtime&) {}
};

// Physics: one fixed step, then the step's events delivered to the objects.
class FixedStepSystem {
  public:
    virtual ~FixedStepSystem() = default;
    virtual void fixedStep(Runtime& runtime, float dt) = 0;
};

// A background scene load: progress goes from 0 to 1; at 1 the new scene is in place.
class SceneLoadOperation {
  public:
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    bool failed() const { return failed_; }
    const std::string& sceneName() const { return name_; }

  private:
    friend class Runtime;
    std::string name_;
    float progress_ = 0.0f;
    bool done_ = false;
    bool failed_ = false;
};

class Runtime {
  public:
    struct Options {
        std::uint64_t seed = 1;
        bool headless = true;
        // Whether anything may look at the scene's poses: a window, or a test reading them. A
        // headless run of the game has nothing that does, and skips work that only poses what
        // would be seen (the players' figures).
        bool watched = true;
    };
    Runtime();
    explicit Runtime(Options options);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    bool headless() const { return options_.headless; }
    bool watched() const { return options_.watched; }

    // ---- time
    const Time& time() const { return time_; }
    void setTimeScale(float scale);
    float timeScale() const { return time_.timeScale; }
    void setTargetFrameRate(int fps) { time_.targetFrameRate = fps; }
    Random& random() { return random_; }
    // Size of the drawn area in pixels (the window's, or 1280x720 headless); cameras and the UI
    // map screen points with it.
    Vec2 screenSize() const { return screenSize_; }
    void setScreenSize(Vec2 pixels) { screenSize_ = pixels; }
    // Screen pixels per point (a CSS pixel in the browser, a window coordinate on the desktop):
    // the UI sizes its least texts and controls in points, which fingers and eyes see alike.
    float pixelsPerPoint() const { return pixelsPerPoint_; }
    void setPixelsPerPoint(float ratio) { pixelsPerPoint_ = ratio > 0.0f ? ratio : 1.0f; }

    // ---- the frame
    // Runs one frame of `realSeconds` real time (see docs/runtime.md for the order).
    void frame(float realSeconds);
    // Not owned: a stage must outlive the runtime or be removed first.
    void addStage(FrameStage* stage);
    void removeStage(FrameStage* stage);
    void setFixedStepSystem(FixedStepSystem* system) { fixedStep_ = system; }
    // Time spent in fixed steps during the last frame, milliseconds (0 headless: nothing shows it).
    double lastPhysicsMs() const { return lastPhysicsMs_; }

    // ---- services: one shared instance per type (physics world, input, audio, host, ...)
    // Found by a small per-type number rather than a hash of the type's name: components look
    // their services up every frame.
    template <class T>
    T* findService() const {
        const std::size_t id = serviceId<T>();
        return id < serviceSlots_.size() ? static_cast<T*>(serviceSlots_[id]) : nullptr;
    }
    template <class T>
    T& service() const {
        T* s = findService<T>();
        if (!s) missingService(typeid(T).name());
        return *s;
    }
    // Keyed by the exact type T: install an implementation as its interface type
    // (setService<ScriptUi>(impl)) for users of the interface to find it.
    template <class T>
    T& setService(std::shared_ptr<T> s) {
        T& r = *s;
        const std::size_t id = serviceId<T>();
        if (serviceSlots_.size() <= id) serviceSlots_.resize(id + 1, nullptr);
        serviceSlots_[id] = s.get();
        services_[typeid(T)] = std::move(s);
        return r;
    }

    // ---- objects of the current scene (kept objects included)
    // Creates an active object; on an active parent (or at the root) it is live at once.
    SceneObject& createObject(std::string name, SceneObject* parent = nullptr);
    // First active object with that name / tag, in scene order.
    SceneObject* find(std::string_view name) const;
    SceneObject* findWithTag(std::string_view tag) const;
    std::vector<SceneObject*> findAllWithTag(std::string_view tag) const;
    // "Root/Child/Grandchild"; inactive objects are found too.
    SceneObject* findByPath(std::string_view path) const;
    template <class T>
    T* findComponent() const {
        for (const auto& o : objects_)
            if (!o->isDestroyed() && o->activeInHierarchy())
                if (auto* c = o->getComponent<T>()) return c;
        return nullptr;
    }
    const std::vector<std::shared_ptr<SceneObject>>& objects() const { return objects_; }

    // ---- scenes
    void setAssetRoot(std::filesystem::path root) { assetRoot_ = std::move(root); }
    const std::filesystem::path& assetRoot() const { return assetRoot_; }
    // Reads the build list; false with a reported error when it is bad.
    bool loadBuildList(const std::filesystem::path& file);
    void setBuildList(BuildList list) { buildList_ = std::move(list); }
    const BuildList& buildList() const { return buildList_; }
    // Replaces the current scene at the end of this frame (now, outside a frame). An unknown scene
    // or bad scene data is reported and the current scene stays.
    bool loadScene(std::string_view name);
    bool loadScene(int position);
    // Loads over the next frames, reporting progress; the scene is replaced when done.
    std::shared_ptr<SceneLoadOperation> loadSceneAsync(std::string_view name);
    std::shared_ptr<SceneLoadOperation> loadSceneAsync(int position);
    // Replaces the scene now with objects from JSON (tests, tools). `label` names it in errors.
    bool loadSceneFromJson(const Json& data, std::string_view sceneName, std::string_view label);
    const std::string& sceneName() const { return sceneName_; }
    int scenePosition() const { return scenePosition_; }
    // Scenes loaded so far (counts reloads of the same scene too).
    int scenesLoaded() const { return scenesLoaded_; }

    // ---- quitting
    void quit(int exitStatus = kExitDone, std::string message = {});  // an ExitStatus
    bool quitRequested() const { return quit_; }
    int exitStatus() const { return exitStatus_; }
    const std::string& quitMessage() const { return quitMessage_; }

    // ---- used by components (through their own methods)
    RoutineId startRoutine(Component& owner, Routine routine);
    void stopRoutine(RoutineId id);
    void stopRoutines(const Component& owner);
    RoutineState routineState(RoutineId id) const;
    std::size_t runningRoutines() const { return routines_.size(); }
    void schedule(Component& owner, std::string_view operation, float delay, float period);
    void cancelScheduled(const Component& owner, std::string_view operation = {});
    bool isScheduled(const Component& owner, std::string_view operation) const;

    // Moves on whenever some object's active state or parent changes (see activeInHierarchy).
    std::uint64_t activationEpoch() const { return activationEpoch_; }
    void bumpActivationEpoch() { ++activationEpoch_; }

    // The routines' view of time.
    const RoutineClock& clock() const { return clock_; }

  private:
    friend class SceneObject;
    friend class Component;
    struct RoutineEntry {
        RoutineId id;
        std::weak_ptr<Component> owner;
        const Component* ownerKey;
        Routine::Handle handle;
        bool abortRequested = false;
    };
    struct ScheduledCall {
        std::weak_ptr<Component> owner;
        const Component* ownerKey;
        std::string operation;
        const Operation* op;
        double due;
        float period;  // <= 0: once
        bool cancelled;
    };
    struct PendingLoad {
        const BuildEntry* entry = nullptr;
        std::shared_ptr<SceneLoadOperation> op;  // null: a plain load
        int stage = 0;
        std::unique_ptr<LoadedScene> loaded;
        std::string text;
    };

    [[noreturn]] static void missingService(const char* name);
    void registerObject(std::shared_ptr<SceneObject> object);
    void queueDestroy(SceneObject& object);
    void purgeDestroyed();
    template <class Visit>
    void componentPass(Visit visit);
    void runScheduled();
    void runRoutines();
    void resume(RoutineEntry& entry);
    void compactRoutines();
    void finishRoutine(RoutineEntry& entry, RoutineState state);
    void applyPendingLoad();
    void commitScene(std::unique_ptr<LoadedScene> scene);
    void unloadScene();
    void enableLoaded(const std::vector<std::shared_ptr<SceneObject>>& objects);
    const BuildEntry* entryFor(std::string_view name) const;
    const BuildEntry* entryFor(int position) const;
    std::shared_ptr<SceneLoadOperation> startAsync(const BuildEntry* entry, std::string label);

    Options options_;
    Time time_;
    RoutineClock clock_;
    Random random_;
    Vec2 screenSize_{1280.0f, 720.0f};
    float pixelsPerPoint_ = 1.0f;
    bool inFrame_ = false;
    float accumulator_ = 0.0f;
    double lastPhysicsMs_ = 0.0;
    std::vector<FrameStage*> stages_;
    FixedStepSystem* fixedStep_ = nullptr;
    std::unordered_map<std::type_index, std::shared_ptr<void>> services_;  // owns them
    std::vector<void*> serviceSlots_;                                      // by serviceId<T>()
    static std::size_t nextServiceId();
    template <class T>
    static std::size_t serviceId() {
        static const std::size_t id = nextServiceId();
        return id;
    }

    std::vector<std::shared_ptr<SceneObject>> objects_;
    // The objects with a component the passes visit, in object order: rebuilt at a frame's start
    // pass after objects came, went or gained such a component, so the passes skip the many
    // objects (UI, decoration) that never tick. Never read after the frame's purge.
    std::vector<SceneObject*> ticking_;
    bool tickingDirty_ = true;
    void refreshTicking();
    std::vector<std::shared_ptr<SceneObject>> destroyQueue_;
    bool purgeNeeded_ = false;

    RoutineId nextRoutineId_ = 1;
    std::vector<RoutineEntry> routines_;
    RoutineId resuming_ = 0;
    bool iteratingRoutines_ = false;
    bool routinesDirty_ = false;
    std::vector<std::pair<RoutineId, RoutineState>> endedRoutines_;  // recent ends, bounded
    std::vector<ScheduledCall> scheduled_;
    std::vector<ScheduledCall> scheduledIncoming_;  // added while the scheduled pass runs
    bool runningScheduled_ = false;

    std::filesystem::path assetRoot_;
    BuildList buildList_;
    std::string sceneName_;
    int scenePosition_ = -1;
    int scenesLoaded_ = 0;
    std::unique_ptr<PendingLoad> pendingLoad_;

    std::uint64_t activationEpoch_ = 1;
    bool quit_ = false;
    int exitStatus_ = 0;
    std::string quitMessage_;
};

}  // namespace engine
