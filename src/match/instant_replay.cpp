#include "match/instant_replay.h"

#include <algorithm>

#include "match/ai_player.h"
#include "match/human_player.h"
#include "match/ping_pong_ball.h"
#include "platform/core/runtime.h"

using engine::Vec3;

namespace {
// Seconds of a rally kept before its serve, and the longest point kept (a minute at 60 frames).
constexpr double kBeforeServe = 0.5;
constexpr std::size_t kMostFrames = 3600;
}  // namespace

void InstantReplay::onStart() {
    if (runtime().headless() && !recordHeadless) {
        setEnabled(false);
        return;
    }
    if (ball) ballScript_ = ball->getComponent<PingPong_Ball>();
    if (playerPaddle) human_ = playerPaddle->getComponent<Human_Player>();
    if (aiPaddle) ai_ = aiPaddle->getComponent<AI_Player>();
    if (ballScript_) resetsSeen_ = ballScript_->resets();
    shotsAtStart_ = shots();
    if (offer) offer->setActive(false);
    if (bar) bar->setActive(false);
    current_.reserve(1024);
}

int InstantReplay::shots() const {
    return (human_ ? human_->serves() + human_->strokes() : 0) +
           (ai_ ? ai_->serves() + ai_->strokes() : 0);
}

void InstantReplay::record() {
    if (!ball || !playerPaddle || !aiPaddle) return;
    const double now = runtime().time().time;
    if (ballScript_ && ballScript_->resets() != resetsSeen_) {
        // The point is over: it becomes the last point, offered when it was a long one.
        resetsSeen_ = ballScript_->resets();
        const int strokes = shots() - shotsAtStart_;
        if (served_ && strokes > 0) {
            last_.swap(current_);
            lastStrokes_ = strokes;
            if (strokes >= minStrokes && offer) {
                offer->setActive(true);
                offerUntil_ = runtime().time().unscaledTime + offerSeconds;
            }
        }
        current_.clear();
        shotsAtStart_ = shots();
        served_ = false;
    }
    if (!served_ && shots() > shotsAtStart_) {
        // Served: only a moment of the wait before it is kept.
        served_ = true;
        const auto keep = std::find_if(current_.begin(), current_.end(), [&](const Frame& f) {
            return f.time >= now - kBeforeServe;
        });
        current_.erase(current_.begin(), keep);
    }
    if (current_.size() >= kMostFrames) current_.erase(current_.begin(), current_.begin() + 60);
    Frame f;
    f.time = now;
    f.ball = ball->transform().position();
    f.player = playerPaddle->transform().position();
    f.ai = aiPaddle->transform().position();
    f.playerRotation = playerPaddle->transform().rotation();
    f.aiRotation = aiPaddle->transform().rotation();
    current_.push_back(f);
}

void InstantReplay::onLateUpdate() {
    if (playing_) return;
    // Only frames in which the match moved on: a paused match adds nothing to the point.
    if (runtime().time().deltaTime > 0.0f) record();
    if (offerUntil_ >= 0.0 && runtime().time().unscaledTime > offerUntil_) {
        offerUntil_ = -1.0;
        if (offer) offer->setActive(false);
    }
}

void InstantReplay::show(const Frame& f) {
    ball->transform().setPosition(f.ball);
    playerPaddle->transform().setPositionAndRotation(f.player, f.playerRotation);
    aiPaddle->transform().setPositionAndRotation(f.ai, f.aiRotation);
}

void InstantReplay::Watch() {
    if (playing_ || last_.empty() || !ball || !playerPaddle || !aiPaddle) return;
    playing_ = true;
    clock_ = 0.0;
    shown_ = 0;
    savedTimeScale_ = runtime().timeScale();
    saved_.ball = ball->transform().position();
    saved_.player = playerPaddle->transform().position();
    saved_.ai = aiPaddle->transform().position();
    saved_.playerRotation = playerPaddle->transform().rotation();
    saved_.aiRotation = aiPaddle->transform().rotation();
    if (camera) {
        savedCameraPosition_ = camera->transform().position();
        savedCameraRotation_ = camera->transform().rotation();
        camera->transform().setPosition(sidePosition);
        camera->transform().setEulerAngles(sideAngles);
    }
    hidden_.clear();
    if (panels)
        for (std::size_t i = 0; i < panels->transform().childCount(); ++i) {
            engine::SceneObject& child = panels->transform().child(i)->object();
            if (child.activeSelf()) {
                child.setActive(false);
                hidden_.push_back(&child);
            }
        }
    if (offer) offer->setActive(false);
    offerUntil_ = -1.0;
    if (bar) bar->setActive(true);
    // The match stands still while its point is shown.
    runtime().setTimeScale(0.0f);
    show(last_.front());
}

void InstantReplay::onUpdate() {
    if (!playing_) return;
    clock_ += runtime().time().unscaledDeltaTime * rate;
    const double start = last_.front().time;
    while (shown_ + 1 < static_cast<int>(last_.size()) &&
           last_[static_cast<std::size_t>(shown_) + 1].time - start <= clock_)
        ++shown_;
    show(last_[static_cast<std::size_t>(shown_)]);
    if (last_.back().time - start < clock_) Skip();
}

void InstantReplay::Skip() {
    if (!playing_) return;
    playing_ = false;
    show(saved_);
    if (camera)
        camera->transform().setPositionAndRotation(savedCameraPosition_, savedCameraRotation_);
    for (engine::SceneObject* o : hidden_) o->setActive(true);
    hidden_.clear();
    if (bar) bar->setActive(false);
    runtime().setTimeScale(savedTimeScale_);
}

void InstantReplay::reflect(engine::TypeBuilder<InstantReplay>& t) {
    t.field("ball", &InstantReplay::ball);
    t.field("playerPaddle", &InstantReplay::playerPaddle);
    t.field("aiPaddle", &InstantReplay::aiPaddle);
    t.field("camera", &InstantReplay::camera);
    t.field("offer", &InstantReplay::offer);
    t.field("bar", &InstantReplay::bar);
    t.field("panels", &InstantReplay::panels);
    t.field("recordHeadless", &InstantReplay::recordHeadless);
    t.field("minStrokes", &InstantReplay::minStrokes);
    t.field("offerSeconds", &InstantReplay::offerSeconds);
    t.field("rate", &InstantReplay::rate);
    t.op("Watch", &InstantReplay::Watch);
    t.op("Skip", &InstantReplay::Skip);
}
