#include "platform/core/runtime.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/core/component.h"
#include "platform/core/log.h"
#include "platform/core/reflection.h"
#include "platform/core/scene_loader.h"

namespace engine {

namespace {
constexpr std::size_t kEndedRoutinesKept = 64;
}

Runtime::Runtime() : Runtime(Options{}) {}

Runtime::Runtime(Options options) : options_(options), random_(options.seed) {
    routines_.reserve(64);
    scheduled_.reserve(64);
    scheduledIncoming_.reserve(16);
    destroyQueue_.reserve(16);
}

Runtime::~Runtime() {
    // Everything goes, kept objects included; their hooks still run.
    for (auto& o : objects_) o->kept_ = false;
    unloadScene();
    // Entries hold bare coroutine handles, which free nothing by themselves. The frames go after
    // the hooks, since onDisable and onDestroy may still stop routines through this list.
    for (auto& r : routines_)
        if (r.handle) r.handle.destroy();
    routines_.clear();
}

void Runtime::missingService(const char* name) {
    std::fprintf(stderr, "runtime: service %s is not installed\n", name);
    std::abort();
}

void Runtime::setTimeScale(float scale) { time_.timeScale = std::max(0.0f, scale); }

void Runtime::addStage(FrameStage* stage) {
    if (std::find(stages_.begin(), stages_.end(), stage) == stages_.end()) stages_.push_back(stage);
}

void Runtime::removeStage(FrameStage* stage) { std::erase(stages_, stage); }

// ---------------------------------------------------------------- the frame

void Runtime::frame(float realSeconds) {
    assert(!inFrame_);
    inFrame_ = true;
    const float unscaled = std::max(0.0f, realSeconds);
    time_.frameCount += 1;
    time_.unscaledDeltaTime = unscaled;
    time_.unscaledTime += unscaled;
    time_.deltaTime = std::min(unscaled * time_.timeScale, time_.maximumDeltaTime);
    time_.time += time_.deltaTime;
    clock_ = {time_.time, time_.unscaledTime, time_.frameCount};

    // 1. input
    for (std::size_t i = 0; i < stages_.size(); ++i) stages_[i]->beginFrame(*this);

    // 2. physics in fixed steps; events are delivered by the system after each step
    lastPhysicsMs_ = 0.0;
    if (fixedStep_ && time_.deltaTime > 0.0f) {
        accumulator_ += time_.deltaTime;
        int steps = 0;
        // Only the window's diagnostics show it; headless, two clock reads a frame add up.
        const bool timed = !options_.headless;
        const auto t0 =
            timed ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point{};
        // A small tolerance so 50 frames of 0.02 s give exactly 50 steps despite float sums.
        while (accumulator_ + 1e-6 >= time_.fixedDeltaTime && steps < time_.maxStepsPerFrame) {
            fixedStep_->fixedStep(*this, time_.fixedDeltaTime);
            accumulator_ -= time_.fixedDeltaTime;
            ++steps;
        }
        // Time the steps could not catch up with is dropped, not owed to later frames.
        if (accumulator_ >= time_.fixedDeltaTime)
            accumulator_ = std::fmod(accumulator_, time_.fixedDeltaTime);
        if (accumulator_ < 0.0f) accumulator_ = 0.0f;
        if (timed)
            lastPhysicsMs_ =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                    .count();
    }

    // 3. start; 4. update. Objects and components added during a pass wait for the next frame.
    if (tickingDirty_) refreshTicking();
    componentPass([](Component& c) {
        if (c.started_ || !c.created_) return;
        c.started_ = true;
        c.onStart();
    });
    componentPass([](Component& c) {
        if (c.started_ && (!c.type_ || c.type_->updates)) c.onUpdate();
    });

    // 5. scheduled calls, then routines
    runScheduled();
    runRoutines();

    // 6. late update
    componentPass([](Component& c) {
        if (c.started_ && (!c.type_ || c.type_->lateUpdates)) c.onLateUpdate();
    });
    purgeDestroyed();

    // 7. a scene load asked for during the frame
    if (pendingLoad_) applyPendingLoad();
    purgeDestroyed();

    // 8. draw
    for (std::size_t i = 0; i < stages_.size(); ++i) stages_[i]->draw(*this);
    inFrame_ = false;
}

// Keeps bare pointers, in the order of `objects_`, to objects that have something to tick.
// purgeDestroyed has to clear the list, or pointers to freed objects would stay in it.
void Runtime::refreshTicking() {
    ticking_.clear();
    for (const auto& o : objects_)
        if (o->tickers_ > 0) ticking_.push_back(o.get());
    tickingDirty_ = false;
}

template <class Visit>
void Runtime::componentPass(Visit visit) {
    // The list as the frame's start pass found it: objects created during the frame wait for the
    // next one, and destroyed ones stay in memory until the purge and are skipped. Hooks may add
    // components; those are not started before the next frame's start pass.
    for (std::size_t i = 0; i < ticking_.size(); ++i) {
        SceneObject& o = *ticking_[i];
        // Fixed before the loop so that components added by a hook are left out; the list is
        // indexed afresh each turn, since adding may move it.
        const std::size_t n = o.components_.size();
        for (std::size_t k = 0; k < n; ++k) {
            // Asked again before each component, as the previous one's hook may have destroyed or
            // deactivated the object.
            if (o.isDestroyed() || !o.activeInHierarchy()) break;
            Component& c = *o.components_[k];
            if (c.isDestroyed() || !c.enabled_ || (c.type_ && !c.type_->ticks)) continue;
            visit(c);
        }
    }
}

std::size_t Runtime::nextServiceId() {
    static std::atomic<std::size_t> next{0};
    return next++;
}

// ---------------------------------------------------------------- objects

SceneObject& Runtime::createObject(std::string name, SceneObject* parent) {
    auto object = std::make_shared<SceneObject>(*this, std::move(name));
    SceneObject& ref = *object;
    object->inScene_ = true;
    if (parent) object->transform().setParent(&parent->transform(), false);
    registerObject(std::move(object));
    return ref;
}

void Runtime::registerObject(std::shared_ptr<SceneObject> object) {
    objects_.push_back(std::move(object));
    tickingDirty_ = true;
}

SceneObject* Runtime::find(std::string_view name) const {
    for (const auto& o : objects_)
        if (!o->isDestroyed() && o->name() == name && o->activeInHierarchy()) return o.get();
    return nullptr;
}

SceneObject* Runtime::findWithTag(std::string_view tag) const {
    for (const auto& o : objects_)
        if (!o->isDestroyed() && o->tag() == tag && o->activeInHierarchy()) return o.get();
    return nullptr;
}

std::vector<SceneObject*> Runtime::findAllWithTag(std::string_view tag) const {
    std::vector<SceneObject*> found;
    for (const auto& o : objects_)
        if (!o->isDestroyed() && o->tag() == tag && o->activeInHierarchy())
            found.push_back(o.get());
    return found;
}

// For "Board/Ball" the root "Board" is sought first, then "Ball" below it. When several roots
// share the name, one without the rest is passed over for the next. Unlike find, this does not ask
// whether the object is active.
SceneObject* Runtime::findByPath(std::string_view path) const {
    const auto slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    for (const auto& o : objects_) {
        if (o->isDestroyed() || o->transform().parent() || o->name() != head) continue;
        if (slash == std::string_view::npos) return o.get();
        if (Transform* t = o->transform().find(path.substr(slash + 1))) return &t->object();
    }
    return nullptr;
}

// The object must carry its destroyed mark by the time of the purge, which takes only marked
// objects out of `objects_`. Outside a frame that purge runs at once.
void Runtime::queueDestroy(SceneObject& object) {
    destroyQueue_.push_back(object.shared_from_this());
    purgeNeeded_ = true;
    if (!inFrame_) purgeDestroyed();
}

void Runtime::purgeDestroyed() {
    if (!purgeNeeded_) return;
    // Hooks may destroy more objects; keep going until nothing is queued.
    while (!destroyQueue_.empty()) {
        std::vector<std::shared_ptr<SceneObject>> batch;
        batch.swap(destroyQueue_);
        for (auto& root : batch) {
            std::vector<SceneObject*> tree;
            tree.push_back(root.get());
            for (std::size_t i = 0; i < tree.size(); ++i)
                for (std::size_t k = 0; k < tree[i]->transform().childCount(); ++k)
                    tree.push_back(&tree[i]->transform().child(k)->object());
            for (SceneObject* o : tree)
                for (auto& c : o->components_) {
                    if (c->enableCalled_) {
                        c->enableCalled_ = false;
                        c->onDisable();
                    }
                    if (c->created_ && !c->destroyCalled_) {
                        c->destroyCalled_ = true;
                        c->onDestroy();
                    }
                }
            if (Transform* p = root->transform().parent(); p && !p->object().isDestroyed())
                p->detachChild(&root->transform());
            root->transform().dropParent();
        }
        std::erase_if(objects_,
                      [](const std::shared_ptr<SceneObject>& o) { return o->isDestroyed(); });
        ticking_.clear();  // holds some of them; a pass still running stops here
        tickingDirty_ = true;
        // `batch` frees the objects here.
    }
    purgeNeeded_ = false;
}

// ---------------------------------------------------------------- routines

RoutineId Runtime::startRoutine(Component& owner, Routine routine) {
    if (!routine.valid()) return 0;
    if (owner.isDestroyed() || !owner.object_ || !owner.object_->activeInHierarchy()) {
        log::reportError("routine not started: \"" +
                         (owner.object_ ? owner.object_->path() : std::string("?")) +
                         "\" is inactive or destroyed");
        return 0;
    }
    Routine::Handle h = routine.release();
    h.promise().clock = &clock_;
    const RoutineId id = nextRoutineId_++;
    routines_.push_back({id, owner.weak_from_this(), &owner, h});
    // Runs now up to its first wait.
    RoutineEntry entry = routines_.back();
    resume(entry);
    return id;
}

void Runtime::resume(RoutineEntry& entry) {
    const RoutineId id = entry.id;
    Routine::Handle h = entry.handle;
    const RoutineId outer = resuming_;
    resuming_ = id;
    h.resume();
    resuming_ = outer;
    auto it = std::find_if(routines_.begin(), routines_.end(),
                           [id](const RoutineEntry& r) { return r.id == id; });
    if (it == routines_.end() || !it->handle) return;
    if (it->abortRequested) {
        finishRoutine(*it, RoutineState::Aborted);
    } else if (h.promise().error) {
        try {
            std::rethrow_exception(h.promise().error);
        } catch (const std::exception& e) {
            log::reportError(std::string("routine failed: ") + e.what());
        } catch (...) {  // a routine may throw anything; it fails alone, the frame goes on
            log::reportError("routine failed");
        }
        finishRoutine(*it, RoutineState::Failed);
    } else if (h.done()) {
        finishRoutine(*it, RoutineState::Done);
    }
}

void Runtime::finishRoutine(RoutineEntry& entry, RoutineState state) {
    if (!entry.handle) return;
    if (entry.id == resuming_) {
        // Never destroy a coroutine frame from inside itself; do it once it has suspended.
        entry.abortRequested = true;
        return;
    }
    entry.handle.destroy();
    entry.handle = {};
    if (endedRoutines_.size() >= kEndedRoutinesKept) endedRoutines_.erase(endedRoutines_.begin());
    endedRoutines_.emplace_back(entry.id, state);
    routinesDirty_ = true;
    // While runRoutines walks the list by index, erasing would shift entries under it; it compacts
    // when done.
    if (!iteratingRoutines_) compactRoutines();
}

void Runtime::compactRoutines() {
    if (!routinesDirty_) return;
    std::erase_if(routines_, [](const RoutineEntry& r) { return !r.handle; });
    routinesDirty_ = false;
}

void Runtime::stopRoutine(RoutineId id) {
    for (auto& r : routines_)
        if (r.id == id) finishRoutine(r, RoutineState::Aborted);
}

void Runtime::stopRoutines(const Component& owner) {
    for (std::size_t i = 0; i < routines_.size(); ++i)
        if (routines_[i].ownerKey == &owner && routines_[i].handle)
            finishRoutine(routines_[i], RoutineState::Aborted);
}

RoutineState Runtime::routineState(RoutineId id) const {
    for (const auto& r : routines_)
        if (r.id == id && r.handle) return RoutineState::Running;
    for (const auto& [rid, state] : endedRoutines_)
        if (rid == id) return state;
    // Also the answer for an id that never existed and for an ending already pushed out of the
    // kept list, so a failure reads as Done after 64 later endings.
    return RoutineState::Done;
}

void Runtime::runRoutines() {
    iteratingRoutines_ = true;
    const std::size_t n = routines_.size();
    for (std::size_t i = 0; i < n; ++i) {
        RoutineEntry& r = routines_[i];
        if (!r.handle) continue;
        // The lock keeps the owner alive while its routine runs, even if the body destroys it.
        auto owner = r.owner.lock();
        if (!owner || owner->isDestroyed() || !owner->object_ ||
            !owner->object_->activeInHierarchy()) {
            // An owner found inactive ends the routine for good; it does not resume when the
            // object is activated again.
            finishRoutine(r, RoutineState::Aborted);
            continue;
        }
        auto& p = r.handle.promise();
        // With a wait of 0 s begun in frame 10 the deadline has passed at once, but 10 >= 10 holds
        // the routine back until frame 11.
        if (p.suspendedFrame >= clock_.frame) continue;  // suspended during this frame
        bool ready = false;
        switch (p.wait) {
            case WaitKind::ScaledSeconds:
                // The tolerance absorbs rounding in the summed time, so a deadline missed by less
                // than 1e-9 s does not cost a whole extra frame.
                ready = clock_.scaledTime + 1e-9 >= p.deadline;
                break;
            case WaitKind::UnscaledSeconds:
                ready = clock_.unscaledTime + 1e-9 >= p.deadline;
                break;
            case WaitKind::Until:
                ready = !p.condition || p.condition();
                break;
            case WaitKind::NextFrame:
            case WaitKind::None:
                ready = true;
                break;
        }
        if (!ready) continue;
        if (p.wait == WaitKind::Until) p.condition = nullptr;
        // `routines_` may grow while it runs: resume works on a copy and finds it again by id.
        RoutineEntry copy = routines_[i];
        resume(copy);
    }
    iteratingRoutines_ = false;
    compactRoutines();
}

// ---------------------------------------------------------------- scheduled calls

void Runtime::schedule(Component& owner, std::string_view operation, float delay, float period) {
    if (owner.isDestroyed()) return;
    const Operation* op = owner.type_ ? owner.type_->operation(operation) : nullptr;
    if (!op) {
        log::reportError("Invoke: operation \"" + std::string(operation) +
                         "\" is not registered on \"" +
                         (owner.object_ ? owner.object_->path() : std::string("?")) + "\"");
        return;
    }
    ScheduledCall call{owner.weak_from_this(),
                       &owner,
                       std::string(operation),
                       op,
                       clock_.scaledTime + std::max(0.0f, delay),
                       period,
                       false};
    (runningScheduled_ ? scheduledIncoming_ : scheduled_).push_back(std::move(call));
}

// An empty name matches all calls of this owner. While runScheduled walks the list, entries are
// only marked; erasing here would shift the ones it has yet to reach.
void Runtime::cancelScheduled(const Component& owner, std::string_view operation) {
    auto cancel = [&](std::vector<ScheduledCall>& list) {
        for (auto& s : list)
            if (s.ownerKey == &owner && (operation.empty() || s.operation == operation))
                s.cancelled = true;
    };
    cancel(scheduled_);
    cancel(scheduledIncoming_);
    if (!runningScheduled_)
        std::erase_if(scheduled_, [](const ScheduledCall& s) { return s.cancelled; });
}

// A one-shot call already counts as gone while its own operation runs, because runScheduled marks
// it first.
bool Runtime::isScheduled(const Component& owner, std::string_view operation) const {
    auto has = [&](const std::vector<ScheduledCall>& list) {
        for (const auto& s : list)
            if (!s.cancelled && s.ownerKey == &owner &&
                (operation.empty() || s.operation == operation))
                return true;
        return false;
    };
    return has(scheduled_) || has(scheduledIncoming_);
}

void Runtime::runScheduled() {
    runningScheduled_ = true;
    bool anyCancelled = false;
    for (std::size_t i = 0; i < scheduled_.size(); ++i) {
        ScheduledCall& s = scheduled_[i];
        if (s.cancelled) {
            anyCancelled = true;
            continue;
        }
        if (clock_.scaledTime + 1e-9 < s.due) continue;
        auto owner = s.owner.lock();
        if (!owner || owner->isDestroyed()) {
            s.cancelled = true;
            anyCancelled = true;
            continue;
        }
        if (s.period > 0.0f)
            s.due += s.period;
        else
            s.cancelled = true;
        anyCancelled |= s.cancelled;
        std::string error;
        if (!(*s.op)(*owner, {}, error))
            log::reportError("Invoke \"" + s.operation + "\" on \"" + owner->object().path() +
                             "\": " + error);
        anyCancelled |= scheduled_[i].cancelled;
    }
    runningScheduled_ = false;
    if (anyCancelled) std::erase_if(scheduled_, [](const ScheduledCall& s) { return s.cancelled; });
    if (!scheduledIncoming_.empty()) {
        for (auto& s : scheduledIncoming_)
            if (!s.cancelled) scheduled_.push_back(std::move(s));
        scheduledIncoming_.clear();
    }
}

// ---------------------------------------------------------------- quitting

void Runtime::quit(int exitStatus, std::string message) {
    if (quit_) return;  // the first reason to stop is the one reported
    quit_ = true;
    exitStatus_ = exitStatus;
    quitMessage_ = std::move(message);
}

// ---------------------------------------------------------------- scenes

bool Runtime::loadBuildList(const std::filesystem::path& file) {
    std::string error;
    auto list = BuildList::load(file, error);
    if (!list) {
        log::reportError("scene error: " + error);
        return false;
    }
    buildList_ = std::move(*list);
    return true;
}

const BuildEntry* Runtime::entryFor(std::string_view name) const {
    const BuildEntry* e = buildList_.find(name);
    if (!e)
        log::reportError("scene error: no scene named \"" + std::string(name) +
                         "\" in the build list");
    return e;
}

const BuildEntry* Runtime::entryFor(int position) const {
    const BuildEntry* e = buildList_.find(position);
    if (!e) log::reportError("scene error: no scene at build position " + std::to_string(position));
    return e;
}

bool Runtime::loadScene(std::string_view name) {
    const BuildEntry* e = entryFor(name);
    if (!e) return false;
    pendingLoad_ = std::make_unique<PendingLoad>();
    pendingLoad_->entry = e;
    // Inside a frame the load waits for step 7. The true returned says that the scene is listed;
    // reading it may still fail, which is logged.
    if (!inFrame_) applyPendingLoad();
    return true;
}

bool Runtime::loadScene(int position) {
    const BuildEntry* e = entryFor(position);
    return e && loadScene(e->name);
}

std::shared_ptr<SceneLoadOperation> Runtime::startAsync(const BuildEntry* entry,
                                                        std::string label) {
    auto op = std::make_shared<SceneLoadOperation>();
    op->name_ = std::move(label);
    if (!entry) {
        // Comes back finished and failed, so a loop waiting on it ends.
        op->failed_ = true;
        op->done_ = true;
        return op;
    }
    pendingLoad_ = std::make_unique<PendingLoad>();
    pendingLoad_->entry = entry;
    pendingLoad_->op = op;
    return op;
}

std::shared_ptr<SceneLoadOperation> Runtime::loadSceneAsync(std::string_view name) {
    return startAsync(entryFor(name), std::string(name));
}

std::shared_ptr<SceneLoadOperation> Runtime::loadSceneAsync(int position) {
    const BuildEntry* e = entryFor(position);
    return startAsync(e, e ? e->name : std::to_string(position));
}

void Runtime::applyPendingLoad() {
    PendingLoad& p = *pendingLoad_;
    std::string error;
    auto failed = [&] {
        log::reportError("scene error: " + error);
        if (p.op) {
            p.op->failed_ = true;
            p.op->done_ = true;
        }
        pendingLoad_.reset();
    };
    if (!p.op) {
        // The scene is built in full before the old one is unloaded, so a file that cannot be
        // loaded leaves the old scene in place.
        auto scene = SceneLoader::fromFile(*this, p.entry->file, error);
        if (!scene) return failed();
        scene->name = p.entry->name;
        scene->position = p.entry->position;
        // Cleared before the commit, because hooks of the new scene may ask for another load,
        // which a later reset would throw away.
        pendingLoad_.reset();
        commitScene(std::move(scene));
        return;
    }
    // A background load moves one stage a frame so a loading screen can show its progress.
    switch (p.stage) {
        // Stages 0 and 1 read the text and build the objects, reporting 0.3 and 0.9; the third
        // turn commits, so a load that succeeds takes three frames.
        case 0:
            if (!SceneLoader::readFile(p.entry->file, p.text, error)) return failed();
            p.op->progress_ = 0.3f;
            break;
        case 1:
            p.loaded = SceneLoader::fromText(*this, p.text, p.entry->file.string(), error);
            if (!p.loaded) return failed();
            p.loaded->name = p.entry->name;
            p.loaded->position = p.entry->position;
            p.op->progress_ = 0.9f;
            break;
        default: {
            // Taken out of `p` before the reset frees it. The operation is marked done before the
            // commit, so hooks of the new scene see it finished.
            auto op = p.op;
            auto scene = std::move(p.loaded);
            pendingLoad_.reset();
            op->progress_ = 1.0f;
            op->done_ = true;
            commitScene(std::move(scene));
            return;
        }
    }
    p.stage += 1;
}

bool Runtime::loadSceneFromJson(const Json& data, std::string_view sceneName,
                                std::string_view label) {
    std::string error;
    auto scene = SceneLoader::fromJson(*this, data, label, error);
    if (!scene) {
        log::reportError("scene error: " + error);
        return false;
    }
    scene->name = std::string(sceneName);
    const BuildEntry* e = buildList_.find(sceneName);
    scene->position = e ? e->position : -1;
    commitScene(std::move(scene));
    return true;
}

void Runtime::unloadScene() {
    for (auto& o : objects_)
        if (!o->keptAcrossLoads() && !o->isDestroyed()) {
            // Roots only: a root's destroy covers its children.
            if (!o->transform().parent()) {
                o->markDestroyedTree();
                // Queued directly, as queueDestroy would purge at once outside a frame and erase
                // from `objects_` while this loop walks it.
                destroyQueue_.push_back(o);
            }
        }
    purgeNeeded_ = true;
    purgeDestroyed();
}

void Runtime::commitScene(std::unique_ptr<LoadedScene> scene) {
    unloadScene();
    sceneName_ = scene->name;
    scenePosition_ = scene->position;
    ++scenesLoaded_;
    for (auto& o : scene->objects) {
        o->inScene_ = true;
        // The whole scene joins the list before its first hook runs, so onCreate can find other
        // objects by name or tag.
        objects_.push_back(o);
    }
    tickingDirty_ = true;
    enableLoaded(scene->objects);
    for (std::size_t i = 0; i < stages_.size(); ++i) stages_[i]->sceneLoaded(*this);
}

void Runtime::enableLoaded(const std::vector<std::shared_ptr<SceneObject>>& objects) {
    // Every onCreate of the scene runs before any onEnable, so enable hooks can rely on the
    // whole scene having been set up.
    for (const auto& o : objects) {
        // The size is read each turn, so components that a hook adds to this object are reached as
        // well; those already created are skipped.
        for (std::size_t k = 0; k < o->components_.size(); ++k) {
            if (o->isDestroyed() || !o->activeInHierarchy()) break;
            Component& c = *o->components_[k];
            if (c.isDestroyed() || !c.enabled_ || c.created_) continue;
            c.created_ = true;
            c.onCreate();
        }
    }
    for (const auto& o : objects) {
        for (std::size_t k = 0; k < o->components_.size(); ++k) {
            if (o->isDestroyed() || !o->activeInHierarchy()) break;
            Component& c = *o->components_[k];
            if (c.isDestroyed() || !c.enabled_ || !c.created_ || c.enableCalled_) continue;
            c.enableCalled_ = true;
            c.onEnable();
        }
    }
}

}  // namespace engine
