#include "platform/ui/ui_report.h"

#include <algorithm>
#include <cstdio>

#include "platform/core/runtime.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_layout.h"

namespace engine {

namespace {

bool holds(const UiBox& outer, const UiBox& inner) {
    return outer.min.x <= inner.min.x && outer.min.y <= inner.min.y && outer.max.x >= inner.max.x &&
           outer.max.y >= inner.max.y;
}

bool ancestorOf(const std::vector<UiElement>& els, int maybe, int of) {
    for (int p = els[static_cast<std::size_t>(of)].parent; p >= 0;
         p = els[static_cast<std::size_t>(p)].parent)
        if (p == maybe) return true;
    return false;
}

}  // namespace

std::vector<UiSizeEntry> uiSizes(Runtime& runtime) {
    UiLayout layout;
    const Vec2 screen = runtime.screenSize();
    layout.build(runtime, screen);
    const float ppp = runtime.pixelsPerPoint();
    const auto& els = layout.elements();
    auto toPoints = [&](const UiBox& b) {
        return UiBox{Vec2{b.min.x, screen.y - b.max.y} / ppp,
                     Vec2{b.max.x, screen.y - b.min.y} / ppp};
    };
    std::vector<UiSizeEntry> out;
    for (int i = 0; i < static_cast<int>(els.size()); ++i) {
        const UiElement& e = els[static_cast<std::size_t>(i)];
        const bool control = e.parent >= 0 && (e.button || e.slider);
        const bool text = e.text && !e.text->shown().empty() && e.text->color.a > 0.05f;
        if (!control && !text) continue;
        const UiBox& mine = control ? e.hitBox : e.box;
        bool covered = false;
        for (int j = i + 1; j < static_cast<int>(els.size()) && !covered; ++j) {
            const UiElement& o = els[static_cast<std::size_t>(j)];
            if (ancestorOf(els, i, j)) continue;  // its own label or icon
            const bool takes = o.button || o.slider || (o.image && o.image->raycastTarget);
            const bool opaque = o.image && o.image->color.a > 0.9f;
            if ((control ? takes : opaque) && holds(o.hitBox, mine)) covered = true;
        }
        UiSizeEntry entry{e.object->path(), control, toPoints(mine), 0.0f, covered};
        if (!control) {
            const Text::Fit& fit = e.text->fit;
            float px = std::max(e.fontSize * e.scale, e.leastTextPixels);
            if (fit.size > 0.0f) px *= fit.fitted / fit.size;
            entry.textPoints = px / ppp;
        }
        out.push_back(std::move(entry));
        if (control && text) {  // a control with its own caption counts as a text too
            UiSizeEntry t = out.back();
            t.control = false;
            t.box = toPoints(e.box);
            const Text::Fit& fit = e.text->fit;
            float px = std::max(e.fontSize * e.scale, e.leastTextPixels);
            if (fit.size > 0.0f) px *= fit.fitted / fit.size;
            t.textPoints = px / ppp;
            out.push_back(std::move(t));
        }
    }
    return out;
}

std::string uiSizesJson(const std::vector<UiSizeEntry>& entries) {
    std::string out = "[";
    char buf[160];
    for (const UiSizeEntry& e : entries) {
        if (out.size() > 1) out += ',';
        out += "{\"path\":\"";
        for (char c : e.path) {
            if (c == '"' || c == '\\') out += '\\';
            out += c;
        }
        std::snprintf(buf, sizeof buf,
                      "\",\"control\":%s,\"x\":%.2f,\"y\":%.2f,\"w\":%.2f,\"h\":%.2f,\"text\":%.2f,"
                      "\"covered\":%s}",
                      e.control ? "true" : "false", e.box.min.x, e.box.min.y, e.box.size().x,
                      e.box.size().y, e.textPoints, e.covered ? "true" : "false");
        out += buf;
    }
    return out + "]";
}

}  // namespace engine
