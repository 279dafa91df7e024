// A short call over the table that says why the point just ended: net, out, two bounces, missed,
// and a long rally on top. It is made by the referee that has just awarded the point (the net, the
// ball's bounce rule) and decides nothing itself. Shown in the current language with a chime,
// held a moment, then faded out. In the classic match it also hints at angling the ball when a
// rally has gone on by itself for long: many returns with the player's paddle never moved.
#pragma once

#include <span>
#include <string>

#include "platform/core/component.h"
#include "platform/core/reflection.h"

namespace engine {
class AudioSource;
class Text;
}  // namespace engine
class AI_Player;
class Human_Player;

class PointCall : public engine::Component {
  public:
    enum class Reason { Net, Out, TwoBounces, Missed };
    // What the ball touched since the last stroke, from the hitter's side of the table.
    enum class Contact { HitterHalf, ReceiverHalf, Wall };

    engine::Ref<engine::Text> label;
    engine::Ref<engine::AudioSource> sound;
    float holdSeconds = 1.2f;
    float fadeSeconds = 0.6f;
    int longRally = 10;  // strokes from which the rally's end is called long as well
    // The loop hint: a rally this long, with this many of the player's returns in a row played
    // without the paddle moving more than `stillDistance` between them.
    float loopSeconds = 20.0f;
    int loopReturns = 8;
    float stillDistance = 0.02f;

    // Why the bounce rule gave the point, from the contacts since the last stroke (the deciding
    // one last) and whether the point went against the hitter.
    static Reason bounceReason(std::span<const Contact> contacts, bool againstHitter);
    // The catalogue key of a reason's call.
    static const char* key(Reason reason);

    // The point just awarded, and why.
    void call(Reason reason);
    // The call (or hint) last shown, as its catalogue key, and how many calls there were.
    const std::string& shown() const { return shown_; }
    int calls() const { return calls_; }
    bool hintShown() const { return hinted_; }

    void onStart() override;
    void onUpdate() override;
    static void reflect(engine::TypeBuilder<PointCall>& t);

  private:
    void showText(const std::string& key, const std::string& text, float hold);
    void followRally();

    std::string shown_;
    int calls_ = 0;
    float age_ = -1.0f;  // seconds since the call came up; negative: none up
    float hold_ = 0.0f;  // how long it stays fully shown
    bool pro_ = false;
    engine::Ref<Human_Player> player_;
    engine::Ref<AI_Player> ai_;
    int servesSeen_ = 0;
    int strokesAtServe_ = 0;
    float rallySeconds_ = 0.0f;
    int playerStrokesSeen_ = 0;
    int stillReturns_ = 0;
    float paddleX_ = 0.0f;      // where the paddle was at the player's last return
    float paddleDrift_ = 0.0f;  // farthest it has been from there since
    bool hinted_ = false;       // the hint of this rally is out
};
