// Pro mode's drag through the binary: scripted pointer drags (as a finger makes them) put the
// paddle into the resting ball on controlled lines, and the traced shots and bounces show that
// the aim places the ball, a faster drag plays faster and deeper, and an up or down brush gives
// topspin or backspin with the bounce to match.
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "app/game_process.h"

namespace app_test {
namespace {

// The match camera (docs/gameplay.md): at (x, 5.5, -9.5), pitched 24° down, 44° high at 16:9,
// following the paddle sideways at rate 1. The script's pointer is in 1280x720 reference pixels,
// origin bottom left; the drag puts the paddle where the pointer's ray meets its height.
struct Screen {
    float x, y;
};
Screen project(float x, float y, float z, float cameraX) {
    const float pitch = 24.0f * 3.14159265f / 180.0f;
    const float halfTan = std::tan(22.0f * 3.14159265f / 180.0f);
    const float dx = x - cameraX, dy = y - 5.5f, dz = z + 9.5f;
    const float up = dy * std::cos(pitch) + dz * std::sin(pitch);
    const float ahead = -dy * std::sin(pitch) + dz * std::cos(pitch);
    return {(dx / (ahead * halfTan * 16.0f / 9.0f) + 1.0f) * 640.0f,
            (up / (ahead * halfTan) + 1.0f) * 360.0f};
}

constexpr float kBallX = -0.8f, kBallZ = -3.9f;  // the player's serve spot
constexpr float kPaddleY = 1.45f;

// A script that starts level 2, takes the paddle round the resting ball to a point 0.8 before
// it on the line (dirX, dirZ), and drags along that line through the ball at `speed`.
std::string dragScript(float dirX, float dirZ, float speed) {
    const float len = std::hypot(dirX, dirZ);
    dirX /= len;
    dirZ /= len;
    std::ostringstream s;
    s << "wait-until scene GamePlay\nseconds 1\nclick "
         "MatchPanels/Instruction_Panel/Card/StartButton"
         "\nseconds 1.5\n";
    float cameraX = 0.0f;
    bool down = false;
    auto move = [&](float x, float z) {
        const Screen p = project(x, kPaddleY, z, cameraX);
        s << (down ? "pointer move " : "pointer down ") << p.x << ' ' << p.y << "\nframes 1\n";
        down = true;
        cameraX += (x - cameraX) / 60.0f;
    };
    const float startX = kBallX - dirX * 0.8f, startZ = kBallZ - dirZ * 0.8f;
    const float path[][2] = {
        {0.0f, -4.4f}, {kBallX + 0.9f, -4.4f}, {kBallX + 0.9f, startZ}, {startX, startZ}};
    move(path[0][0], path[0][1]);
    for (int leg = 0; leg < 3; ++leg)
        for (int i = 1; i <= 40; ++i) {
            const float t = static_cast<float>(i) / 40.0f;
            move(path[leg][0] + (path[leg + 1][0] - path[leg][0]) * t,
                 path[leg][1] + (path[leg + 1][1] - path[leg][1]) * t);
        }
    for (int i = 0; i < 60; ++i) move(startX, startZ);  // held still: the motion dies away
    const float distance = 1.6f;
    const int steps = static_cast<int>(distance / speed * 60.0f);
    for (int i = 1; i <= steps; ++i) {
        const float t = distance * static_cast<float>(i) / static_cast<float>(steps);
        move(startX + dirX * t, startZ + dirZ * t);
    }
    s << "seconds 2.5\npointer up 0 0\nframes 1\nquit\n";
    return s.str();
}

struct Shot {
    bool served = false;
    float topspin = 0.0f;
    bool landed = false;  // came down on the computer's half after its own bounce
    float x = 0.0f, z = 0.0f;
    float forward = 0.0f, rise = 0.0f;  // the ball's speed along the table and up off that bounce
    float pace = 0.0f;                  // its speed along the table as served
};

Shot play(const TestDir& dir, float dirX, float dirZ, float speed, int seed) {
    const std::string script = dir.write("drag.txt", dragScript(dirX, dirZ, speed));
    const GameRun r = runGame(dir,
                              "--headless --pro --scene GamePlay --level 2 --seed " +
                                  std::to_string(seed) + " --script " + script,
                              120, "TT_TRACE=1");
    EXPECT_EQ(r.status, 0) << r.err.substr(0, 400);
    Shot shot;
    std::istringstream lines(r.err);
    std::string line;
    while (std::getline(lines, line)) {
        float ax, az, pace, top, side, lx, ly, lz;
        if (std::sscanf(line.c_str(),
                        "pro serve: aim %f %f pace %f topspin %f sidespin %f launch %f %f %f", &ax,
                        &az, &pace, &top, &side, &lx, &ly, &lz) == 8) {
            shot.served = true;
            shot.topspin = top;
            shot.pace = lz;
        }
        char half[32];
        float x, z, vx, vy, vz;
        if (shot.served && !shot.landed &&
            std::sscanf(line.c_str(), "pro bounce: %31s at %f %f velocity %f %f %f", half, &x, &z,
                        &vx, &vy, &vz) == 6 &&
            std::string(half) == "AiSideTable") {
            shot.landed = true;
            shot.x = x;
            shot.z = z;
            shot.forward = vz;
            shot.rise = vy;
        }
    }
    return shot;
}

TEST(ProDrag, TheLandingSideFollowsTheAim) {
    TestDir dir;
    struct Aim {
        const char* name;
        float towardX;  // the drag points from the ball to (towardX, 2.2) on the far half
        int side;       // -1 left of the middle line, 0 near it, 1 right
    };
    const Aim aims[] = {{"left", -1.6f, -1}, {"centre", 0.0f, 0}, {"right", 1.6f, 1}};
    for (const Aim& aim : aims) {
        int followed = 0, tries = 0;
        for (int i = 0; i < 10; ++i) {
            // Tries differ in the drag's line and speed, and in the hand's error.
            const float jitter = 0.1f * static_cast<float>(i % 5 - 2);
            const float speed = 1.2f + 0.1f * static_cast<float>(i % 4);
            const Shot shot =
                play(dir, aim.towardX + jitter - kBallX, 2.2f - kBallZ, speed, 11 + i);
            ++tries;
            ASSERT_TRUE(shot.served) << aim.name << " try " << i;
            const int side = shot.x < -0.5f ? -1 : shot.x > 0.5f ? 1 : 0;
            if (shot.landed && side == aim.side) ++followed;
            std::printf("aim %-6s try %d: landed %d at x %.2f z %.2f\n", aim.name, i, shot.landed,
                        shot.x, shot.z);
        }
        EXPECT_GE(followed * 10, tries * 9) << aim.name << ": " << followed << " of " << tries;
    }
}

TEST(ProDrag, AFasterDragPlaysFasterAndDeeper) {
    TestDir dir;
    float pace = 0.0f, depth = 0.0f;
    for (float speed : {0.6f, 1.0f, 1.5f, 2.0f}) {
        const Shot shot = play(dir, 0.0f, 1.0f, speed, 5);
        ASSERT_TRUE(shot.served && shot.landed) << "drag " << speed;
        std::printf("drag %.1f: pace %.2f, lands at z %.2f, on at %.2f\n", speed, shot.pace, shot.z,
                    shot.forward);
        EXPECT_GT(shot.pace, pace) << "drag " << speed;
        EXPECT_GT(shot.z, depth) << "drag " << speed;
        EXPECT_LT(shot.z, 3.5f) << "still on the table: drag " << speed;
        pace = shot.pace;
        depth = shot.z;
    }
}

TEST(ProDrag, UpBrushesTopspinDownBrushesBackspin) {
    TestDir dir;
    for (float speed : {1.2f, 2.0f}) {
        const Shot up = play(dir, 0.0f, 1.0f, speed, 5);
        const Shot down = play(dir, 0.0f, -1.0f, speed, 5);
        ASSERT_TRUE(up.landed && down.landed) << "drag " << speed;
        std::printf(
            "drag %.1f: up topspin %.2f on at %.2f rising %.2f; down topspin %.2f on at "
            "%.2f rising %.2f\n",
            speed, up.topspin, up.forward, up.rise, down.topspin, down.forward, down.rise);
        EXPECT_GT(up.topspin, 0.2f);
        EXPECT_LT(down.topspin, -0.2f);
        EXPECT_GE(up.forward, down.forward * 1.25f) << "topspin kicks on, backspin checks";
        EXPECT_GT(down.rise, up.rise) << "backspin sits up";
    }
}

}  // namespace
}  // namespace app_test
