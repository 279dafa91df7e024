#include <gtest/gtest.h>

#include "platform/core/reflection.h"
#include "platform/core/runtime.h"
#include "support/recorder.h"

using namespace engine;
using testing_support::Journal;
using testing_support::recorded;
using testing_support::Recorder;

namespace {
constexpr float kFrame = 1.0f / 60.0f;

Journal only(const Journal& j, const std::string& prefix) {
    Journal out;
    for (const auto& e : j)
        if (e.rfind(prefix, 0) == 0) out.push_back(e);
    return out;
}
}  // namespace

TEST(Lifecycle, HooksRunInFrameOrder) {
    Journal j;  // outlives the runtime, whose teardown still logs
    Runtime rt;
    recorded(rt, j, "a");
    recorded(rt, j, "b");
    EXPECT_EQ(j, (Journal{"a:create", "a:enable", "b:create", "b:enable"}));
    j.clear();
    rt.frame(kFrame);
    EXPECT_EQ(j, (Journal{"a:start", "b:start", "a:update", "b:update", "a:late", "b:late"}));
    j.clear();
    rt.frame(kFrame);
    EXPECT_EQ(j, (Journal{"a:update", "b:update", "a:late", "b:late"}));
}

TEST(Lifecycle, ComponentAddedDuringUpdateStartsBeforeItsFirstUpdateNextFrame) {
    Journal j;  // outlives the runtime, whose teardown still logs
    Runtime rt;
    auto& a = recorded(rt, j, "a");
    a.onUpdateDo = [&](Recorder& self) {
        self.onUpdateDo = nullptr;
        testing_support::addRecorder(self.object(), j, "new");
        recorded(rt, j, "obj");
    };
    rt.frame(kFrame);
    // Created and enabled at once, but neither started nor updated in the frame it was made.
    EXPECT_EQ(only(j, "new"), (Journal{"new:create", "new:enable"}));
    EXPECT_EQ(only(j, "obj"), (Journal{"obj:create", "obj:enable"}));
    j.clear();
    rt.frame(kFrame);
    EXPECT_EQ(only(j, "new"), (Journal{"new:start", "new:update", "new:late"}));
    EXPECT_EQ(only(j, "obj"), (Journal{"obj:start", "obj:update", "obj:late"}));
}

TEST(Lifecycle, DestroyedObjectGetsNoFurtherCallsThatFrame) {
    Journal j;  // outlives the runtime, whose teardown still logs
    Runtime rt;
    auto& a = recorded(rt, j, "a");
    auto& b = recorded(rt, j, "b");
    auto& child = recorded(rt, j, "child", &b.object());
    Ref<SceneObject> bRef = b.object().ref();
    Ref<Recorder> childRef = child.refAs<Recorder>();
    rt.frame(kFrame);
    j.clear();
    a.onUpdateDo = [&](Recorder&) { bRef->destroy(); };
    rt.frame(kFrame);
    // a's update destroys b (and its child) before they update; they only get the final hooks.
    EXPECT_EQ(j, (Journal{"a:update", "a:late", "b:disable", "b:destroy", "child:disable",
                          "child:destroy"}));
    EXPECT_FALSE(bRef);
    EXPECT_FALSE(childRef);
    EXPECT_EQ(rt.objects().size(), 1u);
}

TEST(Lifecycle, HandlesReadNullAsSoonAsDestroyed) {
    Journal j;  // outlives the runtime, whose teardown still logs
    Runtime rt;
    auto& a = recorded(rt, j, "a");
    Ref<SceneObject> ref = a.object().ref();
    Ref<Recorder> comp = a.refAs<Recorder>();
    bool seenNullInFrame = false;
    auto& killer = recorded(rt, j, "killer");
    killer.onUpdateDo = [&](Recorder&) {
        if (ref) {
            ref->destroy();
            seenNullInFrame = !ref && !comp;
        }
    };
    rt.frame(kFrame);
    EXPECT_TRUE(seenNullInFrame);
    // Freed at the end of that frame: still null, also through a handle converted afterwards.
    EXPECT_FALSE(ref);
    EXPECT_FALSE(comp);
    Ref<Component> asBase = comp;
    EXPECT_FALSE(asBase);
    Ref<Component> live = killer.refAs<Recorder>();
    EXPECT_EQ(live.get(), &killer);
}

namespace {
// Each overrides one hook; registered types are visited only by the passes of their hooks.
struct UpdateOnly : Component {
    int updates = 0;
    void onUpdate() override { ++updates; }
};
struct LateOnly : Component {
    int lates = 0;
    void onLateUpdate() override { ++lates; }
};
struct StartOnly : Component {
    int starts = 0;
    void onStart() override { ++starts; }
};
}  // namespace

TEST(Lifecycle, EachHookRunsForTheTypesThatHaveIt) {
    TypeRegistry::instance().add<UpdateOnly>("UpdateOnly");
    TypeRegistry::instance().add<LateOnly>("LateOnly");
    TypeRegistry::instance().add<StartOnly>("StartOnly");
    Runtime rt;
    SceneObject& o = rt.createObject("o");
    auto& u = o.addComponent<UpdateOnly>();
    auto& l = o.addComponent<LateOnly>();
    auto& s = o.addComponent<StartOnly>();
    for (int i = 0; i < 3; ++i) rt.frame(kFrame);
    EXPECT_EQ(u.updates, 3);
    EXPECT_EQ(l.lates, 3);
    EXPECT_EQ(s.starts, 1);
}

TEST(Lifecycle, DeactivationAndActivationMidFrame) {
    Journal j;  // outlives the runtime, whose teardown still logs
    Runtime rt;
    auto& a = recorded(rt, j, "a");
    auto& b = recorded(rt, j, "b");
    auto& cObject = rt.createObject("c", &b.object());
    cObject.setActive(false);
    auto& c = testing_support::addRecorder(cObject, j);
    rt.frame(kFrame);
    j.clear();
    a.onUpdateDo = [&](Recorder&) { b.object().setActive(false); };
    rt.frame(kFrame);
    EXPECT_EQ(j, (Journal{"a:update", "b:disable", "a:late"}));  // c was inactive already
    j.clear();
    a.onUpdateDo = [&](Recorder&) {
        b.object().setActive(true);
        c.object().setActive(true);
    };
    rt.frame(kFrame);
    // c is active for the first time: its onCreate comes now, its start next frame.
    EXPECT_EQ(j, (Journal{"a:update", "b:enable", "c:create", "c:enable", "b:update", "a:late",
                          "b:late"}));
    j.clear();
    a.onUpdateDo = nullptr;
    rt.frame(kFrame);
    EXPECT_EQ(only(j, "c"), (Journal{"c:start", "c:update", "c:late"}));
}

TEST(Lifecycle, DisabledComponentGetsNoHooksUntilEnabled) {
    Journal j;  // outlives the runtime, whose teardown still logs
    Runtime rt;
    auto& o = rt.createObject("o");
    o.setActive(false);
    testing_support::registerRecorder();
    auto& r = o.addComponent<Recorder>();
    r.journal = &j;
    r.setEnabled(false);
    o.setActive(true);
    rt.frame(kFrame);
    EXPECT_TRUE(j.empty());
    r.setEnabled(true);
    EXPECT_EQ(j, (Journal{"o:create", "o:enable"}));
    r.setEnabled(false);
    r.setEnabled(true);
    EXPECT_EQ(j, (Journal{"o:create", "o:enable", "o:disable", "o:enable"}));
}

TEST(Lifecycle, ReparentingUnderInactiveParentDisables) {
    Journal j;  // outlives the runtime, whose teardown still logs
    Runtime rt;
    auto& parent = recorded(rt, j, "p");
    auto& kid = recorded(rt, j, "k");
    parent.object().setActive(false);
    j.clear();
    kid.transform().setParent(&parent.transform());
    EXPECT_EQ(j, (Journal{"k:disable"}));
    EXPECT_FALSE(kid.object().activeInHierarchy());
    kid.transform().setParent(nullptr);
    EXPECT_EQ(j, (Journal{"k:disable", "k:enable"}));
}

TEST(Lifecycle, FindByNameTagPathAndChildIndex) {
    Runtime rt;
    auto& canvas = rt.createObject("Canvas");
    auto& menu = rt.createObject("Menu", &canvas);
    auto& play = rt.createObject("PlayButton", &menu);
    auto& quit = rt.createObject("Quit", &menu);
    play.setTag("button");
    quit.setTag("button");
    EXPECT_EQ(rt.findByPath("Canvas/Menu/PlayButton"), &play);
    EXPECT_EQ(rt.findByPath("Canvas/Nope"), nullptr);
    EXPECT_EQ(canvas.transform().find("Menu/Quit"), &quit.transform());
    EXPECT_EQ(menu.transform().child(1), &quit.transform());
    EXPECT_EQ(menu.transform().child(2), nullptr);
    EXPECT_EQ(rt.findWithTag("button"), &play);
    EXPECT_EQ(play.path(), "Canvas/Menu/PlayButton");
    // Name and tag searches see active objects only; paths see all.
    play.setActive(false);
    EXPECT_EQ(rt.find("PlayButton"), nullptr);
    EXPECT_EQ(rt.findWithTag("button"), &quit);
    EXPECT_EQ(rt.findAllWithTag("button").size(), 1u);
    EXPECT_EQ(rt.findByPath("Canvas/Menu/PlayButton"), &play);
}

TEST(Lifecycle, MessagesReachEveryRegisteredComponent) {
    Journal j;  // outlives the runtime, whose teardown still logs
    Runtime rt;
    testing_support::LogCapture logs;
    auto& a = recorded(rt, j, "a");
    testing_support::addRecorder(a.object(), j, "a2");
    j.clear();
    EXPECT_TRUE(a.object().sendMessage("Ping"));
    EXPECT_TRUE(a.object().sendMessage("Count", 3));
    EXPECT_TRUE(a.object().sendMessage("Say", std::string("hi")));
    EXPECT_TRUE(a.object().sendMessage("Scale", 2));  // an integer passes for a number
    EXPECT_EQ(j, (Journal{"a:Ping", "a2:Ping", "a:Count 3", "a2:Count 3", "a:Say hi", "a2:Say hi",
                          "a:Scale 20", "a2:Scale 20"}));
    EXPECT_TRUE(logs.lines.empty());
}

TEST(Lifecycle, MessageWithoutReceiverIsLoggedWithNameAndObject) {
    Journal j;  // outlives the runtime, whose teardown still logs
    Runtime rt;
    testing_support::LogCapture logs;
    auto& a = recorded(rt, j, "Ball");
    EXPECT_FALSE(a.object().sendMessage("Serve"));
    ASSERT_EQ(logs.lines.size(), 1u);
    EXPECT_NE(logs.lines[0].find("\"Serve\""), std::string::npos);
    EXPECT_NE(logs.lines[0].find("\"Ball\""), std::string::npos);
    // A wrong argument kind is an error too, and the operation does not run.
    j.clear();
    a.object().sendMessage("Count", std::string("x"));
    EXPECT_TRUE(j.empty());
    EXPECT_TRUE(logs.contains("expects an integer"));
    // Inactive objects take no messages.
    a.object().setActive(false);
    EXPECT_FALSE(a.object().sendMessage("Ping"));
}

TEST(Lifecycle, KeptObjectSurvivesSceneLoadOthersAreDestroyed) {
    Journal j;  // outlives the runtime, whose teardown still logs
    Runtime rt;
    auto& kept = recorded(rt, j, "Router");
    auto& child = recorded(rt, j, "Dialog", &kept.object());
    auto& gone = recorded(rt, j, "Level");
    child.object().keepAcrossLoads();  // applies to the root
    Ref<Recorder> keptRef = kept.refAs<Recorder>();
    Ref<Recorder> goneRef = gone.refAs<Recorder>();
    j.clear();
    testing_support::registerRecorder();
    ASSERT_TRUE(rt.loadSceneFromJson(
        Json::parse(R"({"objects": [{"name": "New", "components": [{"type": "Recorder"}]}]})"),
        "Next", "next.json"));
    EXPECT_EQ(j, (Journal{"Level:disable", "Level:destroy"}));
    EXPECT_TRUE(keptRef);
    EXPECT_FALSE(goneRef);
    EXPECT_EQ(rt.findByPath("Router/Dialog"), &child.object());
    EXPECT_NE(rt.find("New"), nullptr);
    EXPECT_EQ(rt.sceneName(), "Next");
}
