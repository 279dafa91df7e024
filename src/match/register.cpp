#include "match/register.h"

#include "match/ai_player.h"
#include "match/autoplay_player.h"
#include "match/ball_look.h"
#include "match/camera_follow.h"
#include "match/course_aid.h"
#include "match/game_controller.h"
#include "match/game_over.h"
#include "match/game_tutorial.h"
#include "match/human_player.h"
#include "match/instant_replay.h"
#include "match/paddle_figure.h"
#include "match/paddle_input.h"
#include "match/ping_pong_ball.h"
#include "match/point_call.h"
#include "match/table_net.h"

void registerMatchComponents() {
    auto& r = engine::TypeRegistry::instance();
    r.add<GameController>("GameController");
    r.add<PingPong_Ball>("PingPong_Ball");
    r.add<Human_Player>("Human_Player");
    r.add<AI_Player>("AI_Player");
    r.add<Table_Net>("Table_Net");
    r.add<Camera_Follow>("Camera_Follow");
    r.add<AutoplayPlayer>("AutoplayPlayer");
    r.add<TouchDragPaddle>("TouchDragPaddle");
    r.add<GameOver>("GameOver");
    r.add<GameTutorial>("GameTutorial");
    r.add<User_Bat>("User_Bat");
    r.add<PlayerControllertest>("PlayerControllertest");
    r.add<PaddleFigure>("PaddleFigure");
    r.add<InstantReplay>("InstantReplay");
    r.add<CourseAid>("CourseAid");
    r.add<BallLook>("BallLook");
    r.add<PointCall>("PointCall");
}
