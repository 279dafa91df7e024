// The desktop host's cards as UI of their own over the game's (see desktop_host.h): built on the
// first request, kept in step with the cards' state at frame step 8, before anything is drawn, so
// that the next frame's clicks find them where they were drawn.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "platform/core/runtime.h"
#include "platform/host/desktop_host.h"
#include "platform/input/input.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/localization.h"
#include "platform/ui/text.h"

namespace engine::host {
namespace {

using K = DesktopHost::CardKind;

// Over every canvas of the game (its highest is the loading screen's 60).
constexpr int kInlineOrder = 1000;
constexpr int kModalOrder = 1001;

constexpr Color kAccent{0.98f, 0.75f, 0.18f, 1.0f};
constexpr Color kInk{0.08f, 0.06f, 0.0f, 1.0f};
constexpr Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Color kMuted{0.66f, 0.72f, 0.84f, 1.0f};
constexpr Color kModalBack{0.06f, 0.07f, 0.12f, 1.0f};
constexpr Color kBannerBack{0.10f, 0.12f, 0.20f, 0.96f};
constexpr Color kNativeBack{0.14f, 0.16f, 0.26f, 0.98f};
constexpr Color kCover{0.22f, 0.27f, 0.42f, 1.0f};
constexpr Color kCloseColor{0.33f, 0.39f, 0.55f, 1.0f};
constexpr Color kTrack{0.16f, 0.19f, 0.30f, 1.0f};
constexpr Color kProgress{0.90f, 0.70f, 0.0f, 1.0f};

// A panel at least this opaque hides what lies beneath it.
constexpr float kOpaque = 0.98f;

const char* modalName(K k) {
    switch (k) {
        case K::OpeningScreen:
            return "OpeningScreen";
        case K::Interstitial:
            return "Interstitial";
        case K::Quit:
            return "Quit";
        case K::MoreGames:
            return "MoreGames";
        case K::Privacy:
            return "Privacy";
        case K::Video:
            return "Video";
        case K::Native:
            break;
    }
    return "Native";
}

const char* cardTitle(K k) {
    switch (k) {
        case K::OpeningScreen:
            return trKey("Opening-screen advertisement");
        case K::Interstitial:
            return trKey("Interstitial advertisement");
        case K::Quit:
            return trKey("Advertisement before quitting");
        case K::Native:
            return trKey("Native advertisement");
        case K::MoreGames:
            return trKey("More games");
        case K::Privacy:
            return trKey("Privacy policy");
        case K::Video:
            return trKey("Rewarded video");
    }
    return "";
}

const char* cardBody(K k) {
    switch (k) {
        case K::Privacy:
            return trKey("The desktop build collects nothing and shows no real advertisements.");
        case K::MoreGames:
            return trKey("The host's list of more games would open here.");
        case K::Video:
            return trKey("Watch to the end to earn the reward.");
        default:
            return trKey("The host's full-window advertisement would show here.");
    }
}

// Runs the host's frame work. A service of the runtime, so it goes with it; it holds the host
// weakly, and does nothing once the host is gone.
class CardStage : public FrameStage {
  public:
    explicit CardStage(std::weak_ptr<DesktopHost> host) : host_(std::move(host)) {}
    // After the input stage's snapshot, before any component reads the keys.
    void beginFrame(Runtime& runtime) override {
        if (auto h = host_.lock()) h->takeBackKey(runtime);
    }
    void draw(Runtime& runtime) override {
        if (auto h = host_.lock()) h->update(runtime);
    }
    void sceneLoaded(Runtime&) override {
        if (auto h = host_.lock()) h->sceneChanged();
    }

  private:
    std::weak_ptr<DesktopHost> host_;
};

// Sits on each card's own object; the binding of the card's close control calls it.
class HostCardControl : public Component {
  public:
    std::weak_ptr<DesktopHost> host;
    int kind = DesktopHost::kBannerControl;
    void Close() {
        if (auto h = host.lock()) h->closedByPlayer(object().runtime(), kind);
    }
    static void reflect(TypeBuilder<HostCardControl>& t) { t.op("Close", &HostCardControl::Close); }
};

// ---- building the cards' widgets

struct Place {
    Vec2 anchorMin{0.5f}, anchorMax{0.5f}, pivot{0.5f}, pos{0.0f}, size{0.0f};
};

Place stretch(Vec2 min, Vec2 max) { return {min, max, Vec2{0.5f}, Vec2{0.0f}, Vec2{0.0f}}; }
Place fromCentre(Vec2 pos, Vec2 size) { return {Vec2{0.5f}, Vec2{0.5f}, Vec2{0.5f}, pos, size}; }
Place pinned(Vec2 anchor, Vec2 pos, Vec2 size) { return {anchor, anchor, anchor, pos, size}; }

SceneObject& widget(Runtime& rt, SceneObject& parent, std::string name, const Place& p) {
    SceneObject& o = rt.createObject(std::move(name), &parent);
    auto& r = o.addComponent<UiRect>();
    r.anchorMin = p.anchorMin;
    r.anchorMax = p.anchorMax;
    r.pivot = p.pivot;
    r.anchoredPosition = p.pos;
    r.size = p.size;
    return o;
}

void paint(SceneObject& o, Color color, float radius, bool takesPointer = true) {
    auto& image = o.addComponent<Image>();
    image.color = color;
    image.cornerRadius = radius;
    image.raycastTarget = takesPointer;
}

Text& label(Runtime& rt, SceneObject& parent, std::string name, const Place& p, std::string text,
            float size, Color color, TextAlign align = TextAlign::Center) {
    auto& t = widget(rt, parent, std::move(name), p).addComponent<Text>();
    t.text = std::move(text);
    t.fontSize = size;
    t.color = color;
    t.alignment = align;
    return t;
}

// The card's own object takes the control; its close button calls it.
void control(SceneObject& card, std::weak_ptr<DesktopHost> host, int kind) {
    auto& c = card.addComponent<HostCardControl>();
    c.host = std::move(host);
    c.kind = kind;
}

Text& closeButton(Runtime& rt, SceneObject& card, const Place& p, const char* caption, float size) {
    SceneObject& b = widget(rt, card, "Close", p);
    paint(b, kCloseColor, 12.0f);
    UiBinding binding;
    binding.target = card.ref();
    binding.component = TypeRegistry::instance().find(typeid(HostCardControl));
    binding.operation = "Close";
    b.addComponent<Button>().onClick.push_back(std::move(binding));
    return label(rt, b, "Label", stretch(Vec2{0.0f}, Vec2{1.0f}), caption, size, kWhite);
}

SceneObject& buildBanner(Runtime& rt, SceneObject& canvas, std::weak_ptr<DesktopHost> host) {
    // At the middle of the bottom edge, whatever the window's shape.
    SceneObject& b =
        widget(rt, canvas, "Banner", pinned(Vec2{0.5f, 0.0f}, Vec2{0.0f}, kBannerSize));
    paint(b, kBannerBack, 10.0f);
    control(b, std::move(host), DesktopHost::kBannerControl);
    SceneObject& tag = widget(rt, b, "Tag", pinned(Vec2{0.0f, 0.5f}, Vec2{12.0f, 0.0f}, {46, 28}));
    paint(tag, kAccent, 6.0f);
    label(rt, tag, "Label", stretch(Vec2{0.0f}, Vec2{1.0f}), trKey("AD"), 20.0f, kInk);
    label(rt, b, "Text", pinned(Vec2{0.0f, 0.5f}, Vec2{70.0f, 0.0f}, {500, 40}),
          trKey("Banner advertisement (desktop stand-in)"), 20.0f, kWhite, TextAlign::Left);
    closeButton(rt, b, pinned(Vec2{1.0f, 0.5f}, Vec2{-7.0f, 0.0f}, {38, 38}), "\xC3\x97", 28.0f);
    b.setActive(false);
    return b;
}

// Laid out in fractions of the card, so that it keeps its looks at any size it is given; the
// texts and their sizes at the full size are kept in `texts`.
SceneObject& buildNative(Runtime& rt, SceneObject& canvas, std::weak_ptr<DesktopHost> host,
                         std::vector<std::pair<Ref<SceneObject>, float>>& texts) {
    SceneObject& n = widget(rt, canvas, "Native", pinned(Vec2{0.0f}, Vec2{0.0f}, kNativeCardSize));
    paint(n, kNativeBack, 16.0f);
    control(n, std::move(host), static_cast<int>(K::Native));
    auto keep = [&](Text& t) { texts.emplace_back(t.object().ref(), t.fontSize); };
    SceneObject& tag = widget(rt, n, "Tag", stretch({0.04f, 0.80f}, {0.17f, 0.93f}));
    paint(tag, kAccent, 6.0f);
    keep(label(rt, tag, "Label", stretch(Vec2{0.0f}, Vec2{1.0f}), trKey("AD"), 20.0f, kInk));
    keep(label(rt, n, "Title", stretch({0.21f, 0.78f}, {0.96f, 0.95f}), cardTitle(K::Native), 28.0f,
               kWhite, TextAlign::Left));
    keep(label(rt, n, "Subtitle", stretch({0.04f, 0.64f}, {0.96f, 0.76f}),
               trKey("Desktop stand-in of the host's native ad"), 18.0f, kMuted, TextAlign::Left));
    SceneObject& cover = widget(rt, n, "Cover", stretch({0.04f, 0.27f}, {0.96f, 0.61f}));
    paint(cover, kCover, 10.0f);
    keep(label(rt, cover, "Label", stretch(Vec2{0.0f}, Vec2{1.0f}),
               trKey("Sponsored content would appear here."), 20.0f, kMuted));
    keep(closeButton(rt, n, stretch({0.62f, 0.05f}, {0.96f, 0.21f}), trKey("Close"), 22.0f));
    n.setActive(false);
    return n;
}

SceneObject& buildModal(Runtime& rt, SceneObject& canvas, K kind, std::weak_ptr<DesktopHost> host) {
    SceneObject& m = widget(rt, canvas, modalName(kind), stretch(Vec2{0.0f}, Vec2{1.0f}));
    m.setActive(false);          // shown by the first update
    paint(m, kModalBack, 0.0f);  // opaque, and it takes every click
    control(m, std::move(host), static_cast<int>(kind));
    label(rt, m, "Tag", fromCentre({0, 250}, {1100, 36}),
          trKey("ADVERTISEMENT  (desktop stand-in of the host)"), 26.0f, kAccent);
    label(rt, m, "Title", fromCentre({0, 180}, {1100, 80}), cardTitle(kind), 56.0f, kWhite);
    label(rt, m, "Body", fromCentre({0, 110}, {1100, 40}), cardBody(kind), 28.0f, kMuted);
    const bool video = kind == K::Video;
    if (video) {
        SceneObject& bar = widget(rt, m, "Progress", fromCentre({0, 40}, {800, 36}));
        paint(bar, kTrack, 8.0f, false);
        SceneObject& fill = widget(rt, bar, "Fill", stretch(Vec2{0.0f}, Vec2{1.0f}));
        paint(fill, kProgress, 8.0f, false);
        fill.getComponent<Image>()->fillAmount = 0.0f;
        label(rt, m, "TimeLeft", fromCentre({0, -20}, {600, 40}), "", 28.0f, kWhite);
    }
    if (DesktopHost::countsDown(kind))
        label(rt, m, "Countdown", fromCentre({0, -150}, {800, 44}), "", 30.0f, kMuted);
    closeButton(rt, m, fromCentre({0, -150}, {video ? 340.0f : 260.0f, 72.0f}),
                video ? trKey("Close (no reward)") : trKey("Close"), 32.0f);
    return m;
}

SceneObject* childOf(SceneObject& o, std::string_view path) {
    Transform* t = o.transform().find(path);
    return t ? &t->object() : nullptr;
}

void setShown(SceneObject* o, bool on) {
    if (o && o->activeSelf() != on) o->setActive(on);
}

// ---- reading the game's UI

// Widgets of the host's own cards.
bool ofRoot(const UiElement& e, SceneObject& root) {
    return &e.object->transform().root() == &root.transform();
}

bool coversScreen(const UiBox& b, Vec2 screen) {
    return b.min.x <= 0.5f && b.min.y <= 0.5f && b.max.x >= screen.x - 0.5f &&
           b.max.y >= screen.y - 0.5f;
}

// Widgets that a card must leave free: controls and whatever takes the pointer (cards, dialogs).
bool takesPointer(const UiElement& e) {
    return e.button || e.slider || (e.image && e.image->raycastTarget);
}

// About where a text's letters lie (texts are centred vertically in their rect): Chinese letters
// are square, others about half as wide. A wrapped text may fill its rect.
UiBox textExtent(const UiElement& e) {
    const Text& t = *e.text;
    if (t.wrap) return e.box;
    float widest = 0.0f, line = 0.0f;
    int lines = 1;
    for (unsigned char c : t.shown()) {
        if (c == '\n') {
            widest = std::max(widest, line);
            line = 0.0f;
            ++lines;
        } else if ((c & 0xC0) != 0x80) {  // a letter's first byte
            line += (c >= 0xE0 ? 1.0f : 0.55f) * t.fontSize;
        }
    }
    widest = std::max(widest, line);
    const float w = widest * e.scale;
    const float h = static_cast<float>(lines) * t.fontSize * 1.2f * e.scale;
    float x = e.box.center().x - w * 0.5f;
    if (t.alignment == TextAlign::Left) x = e.box.min.x;
    if (t.alignment == TextAlign::Right) x = e.box.max.x - w;
    const float y = e.box.center().y - h * 0.5f;
    return UiBox{Vec2{x, y}, Vec2{x + w, y + h}};
}

bool sameBoxes(const std::vector<UiBox>& a, const std::vector<UiBox>& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](auto& x, auto& y) {
               return x.min == y.min && x.max == y.max;
           });
}

}  // namespace

void DesktopHost::attach(Runtime& runtime) {
    if (runtime.findService<CardStage>()) return;
    runtime.addStage(&runtime.setService(std::make_shared<CardStage>(weak_from_this())));
}

void DesktopHost::sceneChanged() { removeNative(); }

void DesktopHost::takeBackKey(Runtime& runtime) {
    auto* input = runtime.findService<Input>();
    if (!input || !input->getKey(kBackKey) || !modal_) return;
    // The top full-window card is the modal canvas's last shown child.
    const Transform& cards = modal_->transform();
    SceneObject* top = nullptr;
    for (std::size_t i = cards.childCount(); i-- > 0 && !top;)
        if (Transform* t = cards.child(i); t && t->object().activeSelf()) top = &t->object();
    if (!top) return;
    // The card is what the player sees: the back key is its, and nothing under it hears it.
    const bool pressed = input->getKeyDown(kBackKey);
    input->consumeKey(kBackKey);
    if (!pressed) return;
    for (const ModalView& v : modals_)
        if (v.object.get() == top) close(v.kind, runtime.time().unscaledTime);
}

void DesktopHost::update(Runtime& runtime) {
    const double now = runtime.time().unscaledTime;
    tick(now);
    if (cards_.empty() && !banner_ && !root_) return;  // nothing asked for yet: no work at all
    ensureRoot(runtime);
    syncModals(runtime, now);
    if (banner_ || find(CardKind::Native)) {
        const Vec2 screen = runtime.screenSize();
        layout_.build(runtime, screen);
        // Whatever an opaque full-screen panel of the game covers is out of sight.
        visibleFrom_ = 0;
        const auto& els = layout_.elements();
        for (std::size_t i = 0; i < els.size(); ++i) {
            const UiElement& e = els[i];
            if (ofRoot(e, *root_)) continue;
            if (e.image && e.image->color.a >= kOpaque && coversScreen(e.box, screen))
                visibleFrom_ = static_cast<int>(i);
        }
    }
    placeBanner(runtime);
    placeNative(runtime);
}

void DesktopHost::ensureRoot(Runtime& rt) {
    if (root_ && inline_ && modal_ && bannerView_ && nativeView_) return;
    registerUiComponents();
    TypeRegistry::instance().add<HostCardControl>("HostCardControl");
    if (root_) root_->destroy();  // partly gone: built afresh
    modals_.clear();
    nativeTexts_.clear();
    shownFit_ = -1.0f;
    SceneObject& root = rt.createObject("HostCards");
    root.keepAcrossLoads();  // the banner and full-window cards stay up through scene loads
    root_ = root.ref();
    auto canvas = [&](const char* name, int order) -> SceneObject& {
        SceneObject& c = rt.createObject(name, &root);
        c.addComponent<Canvas>().sortOrder = order;
        return c;
    };
    SceneObject& inlineCanvas = canvas("Inline", kInlineOrder);
    inline_ = inlineCanvas.ref();
    modal_ = canvas("Modal", kModalOrder).ref();
    bannerView_ = buildBanner(rt, inlineCanvas, weak_from_this()).ref();
    nativeView_ = buildNative(rt, inlineCanvas, weak_from_this(), nativeTexts_).ref();
}

void DesktopHost::syncModals(Runtime& rt, double now) {
    // One view per kind, made on its first request and kept (hidden) after it closes.
    for (const ModalView& v : modals_)
        if (!find(v.kind)) setShown(v.object.get(), false);
    for (const Card& c : cards_) {
        if (c.kind == CardKind::Native) continue;
        auto v = std::find_if(modals_.begin(), modals_.end(),
                              [&](const ModalView& m) { return m.kind == c.kind; });
        if (v == modals_.end()) {
            modals_.push_back({c.kind, buildModal(rt, *modal_, c.kind, weak_from_this()).ref()});
            v = std::prev(modals_.end());
        }
        SceneObject& o = *v->object;
        if (!o.activeSelf()) {
            // A card shown again comes to the front: later requests lie over earlier ones.
            o.transform().setParent(nullptr, false);
            o.transform().setParent(&modal_->transform(), false);
            o.setActive(true);
        }
        const bool canClose = closable(c, now);
        setShown(childOf(o, "Close"), canClose);
        if (v->language != languageGeneration()) {
            v->language = languageGeneration();
            v->countdownShown = -1;
            v->leftShown.clear();
        }
        if (SceneObject* countdown = childOf(o, "Countdown")) {
            setShown(countdown, !canClose);
            const double wait = options_.closeDelaySeconds - (now - c.shownAt);
            const int left = static_cast<int>(std::ceil(std::max(wait, 0.0)));
            if (left != v->countdownShown) {
                v->countdownShown = left;
                countdown->getComponent<Text>()->text =
                    trFormat("You can close this in {0} s", {std::to_string(left)});
            }
        }
        if (SceneObject* fill = childOf(o, "Progress/Fill"))
            fill->getComponent<Image>()->fillAmount = c.progress;
        if (SceneObject* left = childOf(o, "TimeLeft")) {
            char seconds[32];
            std::snprintf(seconds, sizeof seconds, "%.1f",
                          static_cast<double>(options_.videoSeconds * (1.0f - c.progress)));
            if (v->leftShown != seconds) {
                v->leftShown = seconds;
                left->getComponent<Text>()->text = trFormat("{0} s left", {seconds});
            }
        }
    }
}

void DesktopHost::placeBanner(Runtime& rt) {
    bannerBox_.reset();
    if (!banner_) {
        setShown(bannerView_.get(), false);
        return;
    }
    const Vec2 screen = rt.screenSize();
    const float s = canvasScale(screen, kReferenceResolution, rt.pixelsPerPoint());
    const UiBox box{Vec2{screen.x * 0.5f - kBannerSize.x * 0.5f * s, 0.0f},
                    Vec2{screen.x * 0.5f + kBannerSize.x * 0.5f * s, kBannerSize.y * s}};
    // The band is the game's to keep free; while a control or a card of the game is there
    // anyway, the banner waits rather than covering it.
    const auto& els = layout_.elements();
    bool blocked = false;
    for (std::size_t i = static_cast<std::size_t>(visibleFrom_); i < els.size() && !blocked; ++i) {
        const UiElement& e = els[i];
        if (ofRoot(e, *root_)) continue;
        blocked = takesPointer(e) && !coversScreen(e.box, screen) && overlaps(e.box, box);
    }
    setShown(bannerView_.get(), !blocked);
    if (!blocked) bannerBox_ = box;
}

void DesktopHost::bindNativeToPanel(Card& card, Vec2 screen) {
    // The panel that asked: the top-most full-screen panel of the game that takes the pointer (a
    // screen or a dialog), else the scene.
    card.bound = true;
    const auto& els = layout_.elements();
    for (auto e = els.rbegin(); e != els.rend(); ++e) {
        if (!ofRoot(*e, *root_) && e->parent >= 0 && e->image && e->image->raycastTarget &&
            coversScreen(e->box, screen)) {
            card.inPanel = true;
            card.panel = e->object->ref();
            return;
        }
    }
}

void DesktopHost::placeNative(Runtime& rt) {
    nativeBox_.reset();
    SceneObject* view = nativeView_.get();
    Card* card = find(CardKind::Native);
    if (!card) {
        setShown(view, false);
        return;
    }
    const Vec2 screen = rt.screenSize();
    const auto& els = layout_.elements();
    const int count = static_cast<int>(els.size());
    auto ours = [&](const UiElement& e) { return ofRoot(e, *root_); };
    if (!card->bound) bindNativeToPanel(*card, screen);
    UiBox area{Vec2{0.0f}, screen};
    int owner = -1;
    if (card->inPanel) {
        const SceneObject* panel = card->panel.get();
        for (int i = 0; i < count && panel; ++i)
            if (els[static_cast<std::size_t>(i)].object == panel) owner = i;
        if (owner < 0) {
            // Its panel was hidden or is gone: so is the card.
            removeNative();
            setShown(view, false);
            return;
        }
        area = els[static_cast<std::size_t>(owner)].box;
        int end = owner + 1;
        auto inside = [&](int j) {
            int p = els[static_cast<std::size_t>(j)].parent;
            while (p > owner) p = els[static_cast<std::size_t>(p)].parent;
            return p == owner;
        };
        while (end < count && inside(end)) ++end;
        if (visibleFrom_ >= end) {  // an opaque panel lies over its panel
            setShown(view, false);
            return;
        }
    }
    obstacles_.clear();
    for (int i = std::max(visibleFrom_, 0); i < count; ++i) {
        const UiElement& e = els[static_cast<std::size_t>(i)];
        if (i == owner || ours(e) || coversScreen(e.box, screen)) continue;
        if (takesPointer(e)) obstacles_.push_back(e.box);
        if (e.text && !e.text->shown().empty()) obstacles_.push_back(textExtent(e));
    }
    if (bannerBox_) obstacles_.push_back(*bannerBox_);
    if (!placed_ || !sameBoxes(obstacles_, placedFor_) || area.min != placedArea_.min ||
        area.max != placedArea_.max) {
        const float s = canvasScale(screen, kReferenceResolution, rt.pixelsPerPoint());
        spot_ = findCardSpot(area, obstacles_, kNativeCardSize * s, kNativeCardMargin * s,
                             kNativeCardMinFit);
        placedFor_ = obstacles_;
        placedArea_ = area;
        placed_ = true;
    }
    if (!spot_) {  // no room in its panel now
        setShown(view, false);
        return;
    }
    const float s = canvasScale(screen, kReferenceResolution, rt.pixelsPerPoint());
    auto* rect = view->getComponent<UiRect>();
    rect->anchoredPosition = spot_->box.min / s;
    rect->size = spot_->box.size() / s;
    if (spot_->fit != shownFit_) {
        shownFit_ = spot_->fit;
        for (auto& [text, base] : nativeTexts_)
            if (SceneObject* o = text.get()) o->getComponent<Text>()->fontSize = base * shownFit_;
    }
    setShown(view, true);
    nativeBox_ = spot_->box;
}

}  // namespace engine::host
