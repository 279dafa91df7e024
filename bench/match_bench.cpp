// Whole headless matches the way the binary plays them: `tabletennis --headless --autoplay
// --matches N --difficulty D --seed 11` run through the game's own entry point, so its stages
// (host, input, settings, saves) and its runtime options are those of the binary. Reports how
// many times faster than real time the matches run, from the run's own report.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/game_app.h"

namespace {

constexpr int kMatches = 10;

// A number field of the report's JSON ("name": value); 0 when missing.
double reportField(const std::string& json, const std::string& name) {
    const std::string key = "\"" + name + "\": ";
    const std::size_t at = json.find(key);
    return at == std::string::npos ? 0.0 : std::stod(json.substr(at + key.size()));
}

void BM_WholeHeadlessMatch(benchmark::State& state) {
    const std::filesystem::path work =
        std::filesystem::temp_directory_path() /
        ("bench_match_" + std::to_string(::getpid()) + "_" + std::to_string(state.range(0)));
    const std::string report = (work / "report.json").string();
    double gameSeconds = 0.0, harnessSeconds = 0.0, processSeconds = 0.0;
    double playerPoints = 0.0, computerPoints = 0.0;  // the same from build to build
    for (auto _ : state) {
        std::filesystem::remove_all(work);  // a fresh player each time: the same matches
        const std::vector<std::string> args = {"--headless",   "--autoplay",
                                               "--matches",    std::to_string(kMatches),
                                               "--difficulty", std::to_string(state.range(0)),
                                               "--seed",       "11",
                                               "--data-dir",   (work / "data").string(),
                                               "--report",     report};
        const app::ParseResult parsed = app::parseCommandLine(args);
        if (!parsed.error.empty()) {
            state.SkipWithError(parsed.error.c_str());
            break;
        }
        const auto t0 = std::chrono::steady_clock::now();
        if (app::run(parsed.options, t0) != 0) {
            state.SkipWithError("the run failed");
            break;
        }
        processSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        std::ifstream in(report);
        std::stringstream text;
        text << in.rdbuf();
        const std::string json = text.str();
        gameSeconds += reportField(json, "game_seconds");
        harnessSeconds += reportField(json, "wall_seconds");
        const std::size_t points = json.find("\"points\"");
        if (points != std::string::npos) {
            const std::string rest = json.substr(points);
            computerPoints += reportField(rest, "computer");
            playerPoints += reportField(rest, "player");
        }
    }
    std::filesystem::remove_all(work);
    const double iterations = static_cast<double>(state.iterations());
    state.counters["game_s_per_match"] = gameSeconds / (iterations * kMatches);
    // As the binary's summary line puts it ("N s of play in M s"), and with the start-up too.
    state.counters["times_real_time"] = harnessSeconds > 0.0 ? gameSeconds / harnessSeconds : 0.0;
    state.counters["times_real_time_process"] =
        processSeconds > 0.0 ? gameSeconds / processSeconds : 0.0;
    state.counters["player_points"] = playerPoints / iterations;
    state.counters["computer_points"] = computerPoints / iterations;
}
BENCHMARK(BM_WholeHeadlessMatch)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
