// The standard script commands: the table entries and what each does when it runs.
#include <cmath>
#include <cstdio>
#include <utility>

#include "platform/core/scene_object.h"
#include "platform/input/script_source.h"

namespace engine {

namespace {

// Waits ending on a whole number of frame lengths (3 x 1/60 s for "seconds 0.05") must not miss
// by a rounding error.
constexpr double kSecondsSlack = 1e-6;
constexpr double kTimeScaleTolerance = 1e-4;

// The live object at the command's path argument `i`, or null.
SceneObject* objectAt(ScriptContext& ctx, std::size_t i) {
    SceneObject* o = ctx.runtime().findByPath(ctx.text(i));
    return o && !o->isDestroyed() ? o : nullptr;
}

std::string formatNumber(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", v);
    return buffer;
}

ScriptStep frames(ScriptContext& ctx) {
    return ctx.framesWaited() >= ctx.count(0) ? ScriptStep::Next : ScriptStep::Wait;
}

ScriptStep seconds(ScriptContext& ctx) {
    return ctx.secondsWaited() + kSecondsSlack >= ctx.number(0) ? ScriptStep::Next
                                                                : ScriptStep::Wait;
}

ScriptStep keyDown(ScriptContext& ctx) { return ctx.pressKey(ctx.key(0)); }

ScriptStep keyUp(ScriptContext& ctx) {
    ctx.input().releaseKey(ctx.key(0));
    return ScriptStep::Next;
}

ScriptStep keyTap(ScriptContext& ctx) {
    if (ctx.pressKey(ctx.key(0)) == ScriptStep::Fail) return ScriptStep::Fail;
    ctx.releaseKeyLater(ctx.key(0), 1);
    return ScriptStep::Next;
}

Vec2 pointAt(ScriptContext& ctx) {
    return ctx.toScreen(Vec2{static_cast<float>(ctx.number(0)), static_cast<float>(ctx.number(1))});
}

ScriptStep pointerDown(ScriptContext& ctx) { return ctx.pressPointer(pointAt(ctx)); }

ScriptStep pointerMove(ScriptContext& ctx) {
    ctx.input().pointerMove(pointAt(ctx));
    return ScriptStep::Next;
}

ScriptStep pointerUp(ScriptContext& ctx) {
    ctx.input().pointerRelease(pointAt(ctx));
    return ScriptStep::Next;
}

ScriptStep click(ScriptContext& ctx) {
    const std::string& path = ctx.text(0);
    SceneObject* o = objectAt(ctx, 0);
    if (!o) return ctx.fail("there is no object at " + path);
    if (!o->activeInHierarchy()) return ctx.fail(path + " is not shown (inactive)");
    ScriptUi* ui = ctx.ui();
    if (!ui) return ctx.fail("no UI is registered, so nothing can be clicked");
    std::optional<Vec2> point = ui->clickPoint(*o);
    if (!point) return ctx.fail(path + " is not a clickable UI object");
    if (!ui->interactable(*o)) return ctx.fail(path + " is not interactable");
    // Off the centre by dx, dy reference pixels: what lies there gets the press, as for a player.
    for (auto [keyword, axis] : {std::pair{"dx", 0}, std::pair{"dy", 1}})
        if (const ScriptValue* v = ctx.option(keyword))
            (*point)[axis] += static_cast<float>(std::get<double>(*v));
    Vec2 screen = ctx.toScreen(*point);
    if (ctx.pressPointer(screen) == ScriptStep::Fail) return ScriptStep::Fail;
    ctx.input().pointerRelease(screen);
    return ScriptStep::Next;
}

// For what no control of the game asks for by itself (a host call that a scene button may be
// bound to): the operation by name on the object's components, as a binding without argument.
ScriptStep send(ScriptContext& ctx) {
    SceneObject* o = objectAt(ctx, 0);
    if (!o) return ctx.fail("there is no object at " + ctx.text(0));
    if (!o->activeInHierarchy()) return ctx.fail(ctx.text(0) + " is not shown (inactive)");
    if (!o->sendMessage(ctx.text(1))) return ctx.fail("no component there takes " + ctx.text(1));
    return ScriptStep::Next;
}

ScriptStep expectActive(ScriptContext& ctx) {
    SceneObject* o = objectAt(ctx, 0);
    if (!o) return ctx.fail("got no object at that path");
    return o->activeInHierarchy() ? ScriptStep::Next : ctx.fail("got inactive");
}

// A missing object fails too: a mistyped path must not pass as "not shown".
ScriptStep expectInactive(ScriptContext& ctx) {
    SceneObject* o = objectAt(ctx, 0);
    if (!o) return ctx.fail("got no object at that path");
    return o->activeInHierarchy() ? ctx.fail("got active") : ScriptStep::Next;
}

ScriptStep expectText(ScriptContext& ctx) {
    SceneObject* o = objectAt(ctx, 0);
    if (!o) return ctx.fail("got no object at that path");
    ScriptUi* ui = ctx.ui();
    if (!ui) return ctx.fail("no UI is registered, so no text can be read");
    std::optional<std::string> shown = ui->text(*o);
    if (!shown) return ctx.fail("got no text (not a text object)");
    return *shown == ctx.text(1) ? ScriptStep::Next : ctx.fail("got " + quoteScriptText(*shown));
}

// A shown control that takes clicks now (true) or is greyed out (false).
ScriptStep expectInteractable(ScriptContext& ctx, bool wanted) {
    SceneObject* o = ctx.runtime().findByPath(ctx.text(0));
    if (!o) return ctx.fail("no object at this path");
    ScriptUi* ui = ctx.runtime().findService<ScriptUi>();
    if (!ui) return ctx.fail("no UI is registered, so no control can be read");
    if (!ui->clickPoint(*o)) return ctx.fail("not a shown UI control");
    const bool is = ui->interactable(*o);
    if (is == wanted) return ScriptStep::Next;
    return ctx.fail(is ? "got an interactable control" : "got a greyed-out control");
}

ScriptStep expectScene(ScriptContext& ctx) {
    const std::string& scene = ctx.runtime().sceneName();
    if (scene == ctx.text(0)) return ScriptStep::Next;
    return ctx.fail(scene.empty() ? "got no scene" : "got " + scene);
}

// wait-until: keeps the script here, frame after frame, until the condition holds; with
// "timeout S" it fails once S seconds of unscaled time have gone by (default 60, so that a game
// that never gets there ends the run instead of hanging it).
ScriptStep waitUntil(ScriptContext& ctx, bool holds, const std::string& what) {
    if (holds) return ScriptStep::Next;
    double limit = 60.0;
    if (const ScriptValue* t = ctx.option("timeout")) limit = std::get<double>(*t);
    if (ctx.secondsWaited() >= limit)
        return ctx.fail(what + " not reached in " + formatNumber(limit) + " s");
    return ScriptStep::Wait;
}

ScriptStep waitUntilScene(ScriptContext& ctx) {
    return waitUntil(ctx, ctx.runtime().sceneName() == ctx.text(0), "scene " + ctx.text(0));
}

ScriptStep waitUntilActive(ScriptContext& ctx) {
    SceneObject* o = ctx.runtime().findByPath(ctx.text(0));
    return waitUntil(ctx, o && o->activeInHierarchy(), ctx.text(0) + " shown");
}

ScriptStep expectTimeScale(ScriptContext& ctx) {
    double scale = ctx.runtime().timeScale();
    return std::abs(scale - ctx.number(0)) <= kTimeScaleTolerance
               ? ScriptStep::Next
               : ctx.fail("got " + formatNumber(scale));
}

ScriptStep quit(ScriptContext& ctx) {
    ctx.runtime().quit(0);
    return ScriptStep::End;
}

ScriptCommandTable makeStandard() {
    using K = ScriptArgKind;
    ScriptCommandTable t;
    t.add({"frames", "frames N", {K::Count}, {}, frames});
    t.add({"seconds", "seconds S", {K::Seconds}, {}, seconds});
    t.add({"key down", "key down NAME", {K::KeyName}, {}, keyDown});
    t.add({"key up", "key up NAME", {K::KeyName}, {}, keyUp});
    t.add({"key tap", "key tap NAME", {K::KeyName}, {}, keyTap});
    t.add({"pointer down", "pointer down X Y", {K::Number, K::Number}, {}, pointerDown});
    t.add({"pointer move", "pointer move X Y", {K::Number, K::Number}, {}, pointerMove});
    t.add({"pointer up", "pointer up X Y", {K::Number, K::Number}, {}, pointerUp});
    t.add({"click",
           "click PATH [dx X] [dy Y]",
           {K::Word},
           {{"dx", K::Number}, {"dy", K::Number}},
           click});
    t.add({"send", "send PATH OPERATION", {K::Word, K::Word}, {}, send});
    t.add({"expect active", "expect active PATH", {K::Word}, {}, expectActive});
    t.add({"expect inactive", "expect inactive PATH", {K::Word}, {}, expectInactive});
    t.add({"expect text", "expect text PATH \"TEXT\"", {K::Word, K::Text}, {}, expectText});
    t.add({"expect scene", "expect scene NAME", {K::Word}, {}, expectScene});
    t.add(
        {"expect interactable", "expect interactable PATH", {K::Word}, {}, [](ScriptContext& ctx) {
             return expectInteractable(ctx, true);
         }});
    t.add({"expect disabled", "expect disabled PATH", {K::Word}, {}, [](ScriptContext& ctx) {
               return expectInteractable(ctx, false);
           }});
    t.add({"expect timescale", "expect timescale V", {K::Number}, {}, expectTimeScale});
    t.add({"wait-until scene",
           "wait-until scene NAME [timeout S]",
           {K::Word},
           {{"timeout", K::Seconds}},
           waitUntilScene});
    t.add({"wait-until active",
           "wait-until active PATH [timeout S]",
           {K::Word},
           {{"timeout", K::Seconds}},
           waitUntilActive});
    t.add({"quit", "quit", {}, {}, quit});
    return t;
}

}  // namespace

const ScriptCommandTable& ScriptCommandTable::standard() {
    static const ScriptCommandTable table = makeStandard();
    return table;
}

}  // namespace engine
