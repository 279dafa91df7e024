#include "match/point_call.h"

#include <algorithm>
#include <cmath>

#include "match/ai_player.h"
#include "match/human_player.h"
#include "platform/audio/audio_source.h"
#include "platform/core/runtime.h"
#include "platform/ui/localization.h"
#include "platform/ui/text.h"
#include "state/game_manager.h"

PointCall::Reason PointCall::bounceReason(std::span<const Contact> contacts, bool againstHitter) {
    if (againstHitter) {
        // The stroke never reached the other half: back onto its own half is short of the net,
        // straight to the floor or a wall is out.
        const bool ownHalf =
            std::find(contacts.begin(), contacts.end(), Contact::HitterHalf) != contacts.end();
        return ownHalf ? Reason::Net : Reason::Out;
    }
    // It landed on the receiver's half: twice there is two bounces, else it went past the paddle.
    const auto landings = std::count(contacts.begin(), contacts.end(), Contact::ReceiverHalf);
    return landings >= 2 ? Reason::TwoBounces : Reason::Missed;
}

const char* PointCall::key(Reason reason) {
    switch (reason) {
        case Reason::Net:
            return engine::trKey("下网");
        case Reason::Out:
            return engine::trKey("出界");
        case Reason::TwoBounces:
            return engine::trKey("两跳");
        case Reason::Missed:
            return engine::trKey("漏接");
    }
    return "";
}

void PointCall::onStart() {
    pro_ = GameManager::Instance().pro;
    if (auto* p = runtime().findComponent<Human_Player>()) player_ = p->refAs<Human_Player>();
    if (auto* a = runtime().findComponent<AI_Player>()) ai_ = a->refAs<AI_Player>();
    if (engine::Text* t = label.get()) t->text.clear();
}

void PointCall::call(Reason reason) {
    const int strokes = (player_ ? player_->strokes() : 0) + (ai_ ? ai_->strokes() : 0);
    const int rally = strokes - strokesAtServe_;
    std::string text = engine::tr(key(reason));
    if (rally >= longRally)
        text += "\n" + engine::trFormat("长回合：{0} 拍", {std::to_string(rally)});
    ++calls_;
    showText(key(reason), text, holdSeconds);
    if (engine::AudioSource* s = sound.get(); s && s->object().activeInHierarchy()) s->play();
}

void PointCall::showText(const std::string& key, const std::string& text, float hold) {
    shown_ = key;
    age_ = 0.0f;
    hold_ = hold;
    if (engine::Text* t = label.get()) {
        // Made in the current language here; the key marks the text as already translated.
        t->text = text;
        t->color.a = 1.0f;
    }
}

void PointCall::onUpdate() {
    followRally();
    if (age_ < 0.0f) return;
    age_ += runtime().time().deltaTime;
    engine::Text* t = label.get();
    if (age_ >= hold_ + fadeSeconds) {
        age_ = -1.0f;
        if (t) t->text.clear();
        return;
    }
    if (t) t->color.a = age_ <= hold_ ? 1.0f : 1.0f - (age_ - hold_) / fadeSeconds;
}

void PointCall::followRally() {
    const Human_Player* player = player_.get();
    const AI_Player* ai = ai_.get();
    if (!player || !ai) return;
    const int serves = player->serves() + ai->serves();
    if (serves != servesSeen_) {  // a new rally
        servesSeen_ = serves;
        strokesAtServe_ = player->strokes() + ai->strokes();
        rallySeconds_ = 0.0f;
        stillReturns_ = 0;
        playerStrokesSeen_ = player->strokes();
        paddleX_ = player->transform().position().x;
        paddleDrift_ = 0.0f;
        hinted_ = false;
        return;
    }
    if (pro_) return;  // pro rallies do not loop: a still paddle only blocks there
    rallySeconds_ += runtime().time().deltaTime;
    const float x = player->transform().position().x;
    paddleDrift_ = std::max(paddleDrift_, std::abs(x - paddleX_));
    if (player->strokes() != playerStrokesSeen_) {
        playerStrokesSeen_ = player->strokes();
        stillReturns_ = paddleDrift_ <= stillDistance ? stillReturns_ + 1 : 0;
        paddleX_ = x;
        paddleDrift_ = 0.0f;
    }
    if (!hinted_ && rallySeconds_ >= loopSeconds && stillReturns_ >= loopReturns) {
        hinted_ = true;
        const char* hint = engine::trKey("移动球拍，改变回球角度");
        showText(hint, engine::tr(hint), holdSeconds * 3.0f);  // longer than a call: it asks
    }
}

void PointCall::reflect(engine::TypeBuilder<PointCall>& t) {
    t.field("label", &PointCall::label);
    t.field("sound", &PointCall::sound);
    t.field("holdSeconds", &PointCall::holdSeconds);
    t.field("fadeSeconds", &PointCall::fadeSeconds);
    t.field("longRally", &PointCall::longRally);
    t.field("loopSeconds", &PointCall::loopSeconds);
    t.field("loopReturns", &PointCall::loopReturns);
    t.field("stillDistance", &PointCall::stillDistance);
}
