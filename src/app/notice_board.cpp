#include "app/notice_board.h"

#include <initializer_list>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/localization.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_binding.h"
#include "platform/ui/ui_rect.h"

namespace app {
namespace {

// Over everything of the game's and the advertisement cards'.
constexpr int kOrder = 2000;

// The card's close button calls this on the board.
class NoticeControl : public engine::Component {
  public:
    NoticeBoard* board = nullptr;
    void Close() {
        if (board) board->close();
    }
    static void reflect(engine::TypeBuilder<NoticeControl>& t) {
        t.op("Close", &NoticeControl::Close);
    }
};

engine::SceneObject& widget(engine::Runtime& rt, engine::SceneObject& parent, const char* name,
                            engine::Vec2 min, engine::Vec2 max) {
    engine::SceneObject& o = rt.createObject(name, &parent);
    auto& r = o.addComponent<engine::UiRect>();
    r.anchorMin = min;
    r.anchorMax = max;
    r.size = engine::Vec2{0.0f};
    return o;
}

std::string textOf(const engine::PlayerNotices::Notice& n) {
    std::vector<std::string_view> args(n.args.begin(), n.args.end());
    std::string text = engine::tr(n.key);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string mark = "{" + std::to_string(i) + "}";
        for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at))
            text.replace(at, mark.size(), args[i]), at += args[i].size();
    }
    return text;
}

}  // namespace

NoticeBoard::NoticeBoard(engine::Runtime& rt) {
    if (!rt.findService<engine::PlayerNotices>())
        rt.setService(std::make_shared<engine::PlayerNotices>());
}

void NoticeBoard::build(engine::Runtime& rt) {
    engine::registerUiComponents();
    engine::TypeRegistry::instance().add<NoticeControl>("NoticeControl");
    engine::SceneObject& root = rt.createObject("Notices");
    root.keepAcrossLoads();  // a notice outlives the scene that posted it
    root_ = root.ref();
    engine::SceneObject& canvas = rt.createObject("Canvas", &root);
    canvas.addComponent<engine::Canvas>().sortOrder = kOrder;
    engine::SceneObject& card = widget(rt, canvas, "Card", {0.15f, 0.79f}, {0.80f, 0.97f});
    auto& back = card.addComponent<engine::Image>();
    back.color = {0.10f, 0.10f, 0.14f, 0.94f};
    back.cornerRadius = 14.0f;
    back.raycastTarget = false;  // only its button takes clicks; the game goes on around it
    card_ = card.ref();
    engine::SceneObject& text = widget(rt, card, "Text", {0.03f, 0.08f}, {0.80f, 0.92f});
    auto& t = text.addComponent<engine::Text>();
    t.fontSize = 24.0f;
    t.wrap = true;
    t.alignment = engine::TextAlign::Left;
    text_ = text.ref();
    engine::SceneObject& ok = widget(rt, card, "Ok", {0.82f, 0.22f}, {0.97f, 0.78f});
    auto& okBack = ok.addComponent<engine::Image>();
    okBack.color = {0.98f, 0.75f, 0.18f, 1.0f};
    okBack.cornerRadius = 10.0f;
    card.addComponent<NoticeControl>().board = this;
    engine::UiBinding binding;
    binding.target = card.ref();
    binding.component = engine::TypeRegistry::instance().find(typeid(NoticeControl));
    binding.operation = "Close";
    ok.addComponent<engine::Button>().onClick.push_back(std::move(binding));
    auto& okText = widget(rt, ok, "Label", {0.0f, 0.0f}, {1.0f, 1.0f}).addComponent<engine::Text>();
    okText.text = engine::trKey("知道了");
    okText.fontSize = 24.0f;
    okText.color = {0.08f, 0.06f, 0.0f, 1.0f};
    card.setActive(false);
}

void NoticeBoard::beginFrame(engine::Runtime& rt) {
    if (auto* notices = rt.findService<engine::PlayerNotices>())
        for (auto& n : notices->take()) queue_.push_back(std::move(n));
    const double now = rt.time().unscaledTime;
    const bool shown = card_ && card_->activeSelf();
    if (shown && now < closeAt_) return;
    if (queue_.empty()) {
        if (shown) card_->setActive(false);
        return;
    }
    if (!root_ || !card_ || !text_) {
        if (root_) root_->destroy();
        build(rt);
    }
    text_->getComponent<engine::Text>()->text = textOf(queue_.front());
    queue_.pop_front();
    card_->setActive(true);
    closeAt_ = now + kShownSeconds;
}

}  // namespace app
