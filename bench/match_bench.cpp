// A whole headless match, physics included: the computer against the autoplay player on the
// shipped "GamePlay" scene. Reports how many times faster than real time it runs.
#include <benchmark/benchmark.h>

#include <chrono>

#include "app/autoplay_switch.h"
#include "app/game_app.h"
#include "app/match_harness.h"
#include "platform/audio/audio.h"
#include "platform/core/runtime.h"
#include "platform/physics/physics_world.h"
#include "state/game_manager.h"

namespace {

void BM_WholeHeadlessMatch(benchmark::State& state) {
    app::registerComponents();
    GameManager::Instance().Dificullity = static_cast<int>(state.range(0));
    double gameSeconds = 0.0;
    double wallSeconds = 0.0;
    double playerPoints = 0.0, computerPoints = 0.0;  // the same from build to build
    std::uint64_t seed = 1;
    for (auto _ : state) {
        engine::Runtime rt({seed++, true});
        rt.setAssetRoot(app::findAssetRoot());
        engine::PhysicsWorld::install(rt);
        rt.setService(std::make_shared<engine::AudioSystem>());
        app::MatchHarness harness(1, static_cast<int>(state.range(0)), seed);
        rt.addStage(&harness);
        // Plays the near paddle and starts the level from its instruction panel.
        app::AutoplaySwitch autoplay;
        autoplay.on = true;
        rt.addStage(&autoplay);
        rt.loadBuildList(rt.assetRoot() / "scenes" / "build.json");
        const auto t0 = std::chrono::steady_clock::now();
        rt.loadScene("GamePlay");
        while (!harness.done() && rt.time().time < 3600.0) rt.frame(1.0f / 60.0f);
        wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        gameSeconds += rt.time().time;
        const app::MatchReport report = harness.finish(rt);
        playerPoints += report.playerPoints;
        computerPoints += report.computerPoints;
        rt.removeStage(&autoplay);
        rt.removeStage(&harness);
    }
    state.counters["game_s_per_match"] = gameSeconds / static_cast<double>(state.iterations());
    state.counters["times_real_time"] = gameSeconds / wallSeconds;
    state.counters["player_points"] = playerPoints;
    state.counters["computer_points"] = computerPoints;
}
BENCHMARK(BM_WholeHeadlessMatch)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

}  // namespace
