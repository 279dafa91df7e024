// The last point again: while the match plays, the ball's and both paddles' places are recorded
// each frame; after a point of at least `minStrokes` strokes a button offers it for a few
// seconds, and the outcome panels have one too. Watching shows the recorded frames as they were
// (nothing is simulated again) at half speed from a side camera, with the match stopped and
// its panels put away; the skip button, or the end of the point, puts everything back.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/reflection.h"

class PingPong_Ball;
class Human_Player;
class AI_Player;

class InstantReplay : public engine::Component {
  public:
    engine::Ref<engine::SceneObject> ball;
    engine::Ref<engine::SceneObject> playerPaddle;
    engine::Ref<engine::SceneObject> aiPaddle;
    engine::Ref<engine::SceneObject> camera;
    // Shown for `offerSeconds` after a long point.
    engine::Ref<engine::SceneObject> offer;
    // Shown while a point is watched: its title and the skip button.
    engine::Ref<engine::SceneObject> bar;
    // Whose shown children (the match's panels) step aside while a point is watched.
    engine::Ref<engine::SceneObject> panels;
    // Headless runs (a run of matches, nothing to watch it on) record nothing unless asked.
    bool recordHeadless = false;
    int minStrokes = 4;
    float offerSeconds = 4.0f;
    float rate = 0.5f;
    // The side camera: beside the table at the net, looking across it.
    engine::Vec3 sidePosition{8.6f, 3.4f, 0.0f};
    engine::Vec3 sideAngles{14.0f, -90.0f, 0.0f};

    struct Frame {
        double time = 0.0;
        engine::Vec3 ball{0.0f}, player{0.0f}, ai{0.0f};
        engine::Quat playerRotation{1.0f, 0.0f, 0.0f, 0.0f}, aiRotation{1.0f, 0.0f, 0.0f, 0.0f};
    };

    void onStart() override;
    void onUpdate() override;
    void onLateUpdate() override;

    // Plays the last point (nothing when there is none or one is playing).
    void Watch();
    // Ends the playback and puts the match back as it was.
    void Skip();

    bool playing() const { return playing_; }
    // The last finished point as recorded, and its strokes (serve included).
    const std::vector<Frame>& lastPoint() const { return last_; }
    int lastPointStrokes() const { return lastStrokes_; }
    // The frame on show while playing.
    int shownFrame() const { return shown_; }

    static void reflect(engine::TypeBuilder<InstantReplay>& t);

  private:
    int shots() const;
    void record();
    void show(const Frame& f);

    PingPong_Ball* ballScript_ = nullptr;
    Human_Player* human_ = nullptr;
    AI_Player* ai_ = nullptr;
    std::vector<Frame> current_, last_;
    int lastStrokes_ = 0;
    int resetsSeen_ = 0;
    int shotsAtStart_ = 0;
    bool served_ = false;
    double offerUntil_ = -1.0;
    // Playback.
    bool playing_ = false;
    double clock_ = 0.0;
    int shown_ = 0;
    float savedTimeScale_ = 1.0f;
    Frame saved_;
    engine::Vec3 savedCameraPosition_{0.0f};
    engine::Quat savedCameraRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    std::vector<engine::SceneObject*> hidden_;
};
