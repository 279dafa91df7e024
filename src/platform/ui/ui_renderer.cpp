#include "platform/ui/ui_renderer.h"

#include <algorithm>
#include <cfloat>

#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/localization.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"

namespace engine {

namespace {

ImU32 toU32(Color c) {
    return ImGui::ColorConvertFloat4ToU32(
        ImVec4(clamp01(c.r), clamp01(c.g), clamp01(c.b), clamp01(c.a)));
}

// A control's tint for its state; without the UI system (nothing handles the pointer) only the
// disabled look shows.
Color tintOf(const Component& control, bool interactable, const UiSystem* system,
             const Button* button) {
    using S = UiSystem::ControlState;
    const S s = system ? system->state(control) : (interactable ? S::Normal : S::Disabled);
    if (!button) return s == S::Disabled ? Color{0.78f, 0.78f, 0.78f, 0.5f} : Color{1.0f};
    switch (s) {
        case S::Highlighted:
            return button->highlightedColor;
        case S::Pressed:
            return button->pressedColor;
        case S::Disabled:
            return button->disabledColor;
        case S::Normal:
            break;
    }
    return button->normalColor;
}

}  // namespace

UiRenderer::UiRenderer(Options options) : options_(std::move(options)), fonts_(options_.fontFile) {}

ImVec2 UiRenderer::toImGui(Vec2 p) const {
    return ImVec2(p.x * toDisplay_.x, (windowSize_.y - p.y) * toDisplay_.y);
}

void UiRenderer::requireSceneTexts(Runtime& runtime) {
    // A new scene (or language) asks for all its shown texts, hidden panels too, so that opening
    // one does not stall a frame on a rebuild.
    if (runtime.scenesLoaded() == scenesSeen_ && languageGeneration() == languageSeen_) return;
    scenesSeen_ = runtime.scenesLoaded();
    languageSeen_ = languageGeneration();
    for (const auto& o : runtime.objects())
        if (auto* t = o->getComponent<Text>()) fonts_.require(t->shown());
}

void UiRenderer::drawImGui(Runtime& runtime, Vec2 windowSize) {
    if (windowSize.x <= 0.0f || windowSize.y <= 0.0f) return;
    windowSize_ = windowSize;
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    toDisplay_ = Vec2{display.x / windowSize.x, display.y / windowSize.y};

    layout_.build(runtime, windowSize);
    requireSceneTexts(runtime);
    for (const UiElement& e : layout_.elements())
        if (e.text) fonts_.require(e.text->shown());  // texts that code set since
    fonts_.update();
    if (const TextureRef& atlas = fonts_.texture(); atlas && options_.textureId)
        fonts_.setTextureId(options_.textureId(atlas));

    ImDrawList& list = *ImGui::GetBackgroundDrawList();
    const UiSystem* system = runtime.findService<UiSystem>();
    for (const UiElement& e : layout_.elements()) drawElement(list, e, system);
}

void UiRenderer::drawElement(ImDrawList& list, const UiElement& e, const UiSystem* system) {
    const float px = e.scale * toDisplay_.y;  // display units per reference pixel
    const ImVec2 topLeft = toImGui(Vec2{e.box.min.x, e.box.max.y});
    const ImVec2 bottomRight = toImGui(Vec2{e.box.max.x, e.box.min.y});

    Color tint{1.0f};
    if (e.button)
        tint = tintOf(*e.button, e.button->interactable, system, e.button);
    else if (e.slider)
        tint = tintOf(*e.slider, e.slider->interactable, system, nullptr);

    if (const Image* img = e.image) {
        ImVec2 p0 = topLeft, p1 = bottomRight;
        Vec4 uv = img->uvRect;  // x, y, w, h from the top left
        const Texture* tex = img->texture.get();
        if (tex && img->preserveAspect && tex->height() > 0 && uv.w > 0.0f) {
            const float aspect = (static_cast<float>(tex->width()) * uv.z) /
                                 (static_cast<float>(tex->height()) * uv.w);
            const float w = p1.x - p0.x, h = p1.y - p0.y;
            if (w > h * aspect) {
                const float inset = (w - h * aspect) * 0.5f;
                p0.x += inset;
                p1.x -= inset;
            } else if (aspect > 0.0f) {
                const float inset = (h - w / aspect) * 0.5f;
                p0.y += inset;
                p1.y -= inset;
            }
        }
        const float fill = clamp01(img->fillAmount);
        p1.x = p0.x + (p1.x - p0.x) * fill;
        uv.z *= fill;
        const ImU32 col = toU32(img->color * tint);
        const float rounding = img->cornerRadius * px;
        ImTextureID id = tex && options_.textureId ? options_.textureId(img->texture) : nullptr;
        if (id) {
            ImVec2 uv0(uv.x, uv.y), uv1(uv.x + uv.z, uv.y + uv.w);
            if (options_.textureOriginBottomLeft) {
                uv0.y = 1.0f - uv0.y;
                uv1.y = 1.0f - uv1.y;
            }
            list.AddImageRounded(id, p0, p1, uv0, uv1, col, rounding);
        } else if (fill > 0.0f) {
            list.AddRectFilled(p0, p1, col, rounding);
        }
    } else if (e.button) {
        list.AddRectFilled(topLeft, bottomRight, toU32(e.button->color * tint),
                           e.button->cornerRadius * px);
    } else if (e.slider) {
        const float h = bottomRight.y - topLeft.y;
        list.AddRectFilled(topLeft, bottomRight, toU32(e.slider->trackColor * tint), h * 0.5f);
    }

    if (const Slider* s = e.slider; s && !s->fill) {
        // Parts the scene did not give: a fill bar, and a knob when there is no handle either.
        const float h = bottomRight.y - topLeft.y;
        const float x = topLeft.x + (bottomRight.x - topLeft.x) * clamp01(s->value);
        if (x > topLeft.x)
            list.AddRectFilled(topLeft, ImVec2(x, bottomRight.y), toU32(s->fillColor * tint),
                               h * 0.5f);
        if (!s->handle)
            list.AddCircleFilled(ImVec2(x, (topLeft.y + bottomRight.y) * 0.5f), h * 0.8f,
                                 toU32(Color{1.0f} * tint), 24);
    }

    if (e.text) drawText(list, e);
}

namespace {

// Calls fn(from, to) for each line of `text` drawn at `size`: a line ends at a line break or,
// when wrapping (`wrapWidth` > 0), where the next word no longer fits.
template <class Fn>
void forEachLine(const ImFont& font, float size, std::string_view text, float wrapWidth, Fn&& fn) {
    const char* const end = text.data() + text.size();
    for (const char* p = text.data();;) {
        const char* nl = std::find(p, end, '\n');
        const char* lineEnd = nl;
        if (wrapWidth > 0.0f) {
            lineEnd = font.CalcWordWrapPositionA(size / font.FontSize, p, nl, wrapWidth);
            if (lineEnd == p && p < nl) ++lineEnd;  // always take one character
        }
        fn(p, lineEnd);
        const char* next = lineEnd;
        if (next < end && *next == '\n')
            ++next;
        else
            while (next < end && *next == ' ') ++next;  // a wrapped line's next starts at its word
        if (next >= end) break;
        p = next;
    }
}

}  // namespace

float UiRenderer::fittedSize(const ImFont& font, std::string_view text, float size, bool wrap,
                             float width, float height, bool* overflows) {
    if (overflows) *overflows = false;
    if (text.empty() || size <= 0.0f || width <= 0.0f) return size;
    const float least = size * kLeastFit;
    if (!wrap) {
        // The widest line sets the size: widths grow with the size.
        float widest = 0.0f;
        forEachLine(font, size, text, 0.0f, [&](const char* from, const char* to) {
            widest = std::max(widest, font.CalcTextSizeA(size, FLT_MAX, 0.0f, from, to).x);
        });
        if (overflows) *overflows = widest * kLeastFit > width + 0.5f;
        return widest > width ? std::max(least, size * width / widest) : size;
    }
    // Wrapped: smaller steps until the lines fit the rect's height (a smaller size may also
    // take fewer lines).
    auto fits = [&](float s) {
        int lines = 0;
        forEachLine(font, s, text, width, [&](const char*, const char*) { ++lines; });
        return static_cast<float>(lines) * s <= height + 0.5f;
    };
    for (float s = size; s > least; s -= size * 0.05f)
        if (fits(s)) return s;
    if (overflows) *overflows = !fits(least);
    return least;
}

void UiRenderer::drawText(ImDrawList& list, const UiElement& e) {
    const Text& t = *e.text;
    const std::string& shown = t.shown();
    if (shown.empty()) return;
    // The compact layout's least size holds against both the design and the fit.
    const float least = e.leastTextPixels * toDisplay_.y;
    const float designed = std::max(e.fontSize * e.scale * toDisplay_.y, least);
    const ImFont* measure = fonts_.font(designed);
    if (!measure || designed <= 0.0f) return;
    const ImVec2 topLeft = toImGui(Vec2{e.box.min.x, e.box.max.y});
    const ImVec2 bottomRight = toImGui(Vec2{e.box.max.x, e.box.min.y});
    const float width = bottomRight.x - topLeft.x;
    const float height = bottomRight.y - topLeft.y;

    // A translation may be longer than the text the rect was made for: it is drawn smaller.
    Text::Fit& fit = t.fit;
    if (fit.shownVersion != t.shownVersion() || fit.size != designed || fit.width != width ||
        fit.height != height) {
        bool overflows = false;
        fit = {t.shownVersion(), designed, width, height,
               std::max(least,
                        fittedSize(*measure, shown, designed, t.wrap, width, height, &overflows))};
        // Past the least size the wording or the rect has to change: say which text it is.
        if (overflows)
            log::warning("ui: \"" + shown + "\" (" + e.object->path() +
                         ") is too long for its rect even at the least size");
    }
    const float size = fit.fitted;
    ImFont* font = fonts_.font(size);
    if (!font) return;  // no face at all: nothing to draw with
    const float wrapWidth = t.wrap ? std::max(width, 1.0f) : 0.0f;

    int lines = 0;
    forEachLine(*font, size, shown, wrapWidth, [&](const char*, const char*) { ++lines; });
    float y = (topLeft.y + bottomRight.y) * 0.5f - static_cast<float>(lines) * size * 0.5f;
    const ImU32 col = toU32(t.color);
    list.PushTextureID(font->ContainerAtlas->TexID);
    forEachLine(*font, size, shown, wrapWidth, [&](const char* from, const char* to) {
        const float w = font->CalcTextSizeA(size, FLT_MAX, 0.0f, from, to).x;
        float x = topLeft.x;
        if (t.alignment == TextAlign::Center)
            x = (topLeft.x + bottomRight.x - w) * 0.5f;
        else if (t.alignment == TextAlign::Right)
            x = bottomRight.x - w;
        if (to > from) list.AddText(font, size, ImVec2(x, y), col, from, to);
        y += size;
    });
    list.PopTextureID();
}

}  // namespace engine
