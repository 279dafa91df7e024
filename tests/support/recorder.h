// A component that writes every lifecycle call it gets into a shared journal, for order tests.
// Declare the journal before the Runtime: the runtime's teardown still runs onDisable/onDestroy.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/core/runtime.h"

namespace testing_support {

using Journal = std::vector<std::string>;

class Recorder : public engine::Component {
  public:
    Journal* journal = nullptr;
    std::string label;
    // Optional actions run inside a hook, to change the scene in the middle of a frame.
    std::function<void(Recorder&)> onUpdateDo;
    std::function<void(Recorder&)> onStartDo;
    std::function<void(Recorder&)> onEnableDo;

    void onCreate() override { log("create"); }
    void onEnable() override {
        log("enable");
        if (onEnableDo) onEnableDo(*this);
    }
    void onStart() override {
        log("start");
        if (onStartDo) onStartDo(*this);
    }
    void onUpdate() override {
        log("update");
        if (onUpdateDo) onUpdateDo(*this);
    }
    void onLateUpdate() override { log("late"); }
    void onDisable() override { log("disable"); }
    void onDestroy() override { log("destroy"); }

    void Ping() { log("Ping"); }
    void Count(int n) { log("Count " + std::to_string(n)); }
    void Say(std::string s) { log("Say " + s); }
    void Scale(float f) { log("Scale " + std::to_string(static_cast<int>(f * 10))); }

    static void reflect(engine::TypeBuilder<Recorder>& t) {
        t.field("label", &Recorder::label);
        t.op("Ping", &Recorder::Ping);
        t.op("Count", &Recorder::Count);
        t.op("Say", &Recorder::Say);
        t.op("Scale", &Recorder::Scale);
    }

    void log(const std::string& what) {
        if (journal) journal->push_back((label.empty() ? object().name() : label) + ":" + what);
    }
};

inline void registerRecorder() { engine::TypeRegistry::instance().add<Recorder>("Recorder"); }

// Adds a recorder that logs from its very first hook.
inline Recorder& addRecorder(engine::SceneObject& o, Journal& journal,
                             const std::string& label = {}) {
    registerRecorder();
    auto r = std::make_shared<Recorder>();
    r->journal = &journal;
    r->label = label;
    return static_cast<Recorder&>(o.attach(r, typeid(Recorder)));
}

// Adds a recorder writing into `journal` to a new object.
inline Recorder& recorded(engine::Runtime& rt, Journal& journal, const std::string& name,
                          engine::SceneObject* parent = nullptr) {
    registerRecorder();
    auto& o = rt.createObject(name, parent);
    return addRecorder(o, journal);
}

// Captures log lines while alive.
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    std::vector<std::string> lines;
    bool contains(const std::string& part) const;
};

}  // namespace testing_support
