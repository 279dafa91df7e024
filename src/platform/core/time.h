// Frame time as the game sees it.
#pragma once

#include <cstdint>

namespace engine {

struct Time {
    // Scaled and capped length of this frame, seconds; 0 while the time scale is 0.
    float deltaTime = 0.0f;
    // Real length of this frame, seconds, whatever the time scale.
    float unscaledDeltaTime = 0.0f;
    // Sum of deltaTime / unscaledDeltaTime since the runtime started.
    double time = 0.0;
    double unscaledTime = 0.0;
    // 0 freezes everything scaled: physics, waits, scheduled calls.
    float timeScale = 1.0f;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.0f / 3.0f;
    int maxStepsPerFrame = 8;
    // Frames the window loop aims for; 0 or less: as fast as vsync allows.
    int targetFrameRate = 60;
    std::int64_t frameCount = 0;
};

}  // namespace engine
