#include "app/run_stats.h"

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "app/run_files.h"

namespace app {
namespace {
// Bins from 1 µs to 100 s, each 0.2 % wider than the last; below and above go to the end bins.
constexpr double kLowestMs = 1e-3;
constexpr double kRatio = 1.002;
const double kLogRatio = std::log(kRatio);
const std::size_t kBins = static_cast<std::size_t>(std::log(1e5 / kLowestMs) / kLogRatio) + 1;

std::size_t binOf(double ms) {
    if (!(ms > kLowestMs)) return 0;  // NaN too
    const double at = std::log(ms / kLowestMs) / kLogRatio;
    return std::min(kBins - 1, static_cast<std::size_t>(at));
}

// The middle of a bin (geometrically), so that any time in it is off by at most 0.1 %; the first
// bin holds every time up to 1 µs.
double binMs(std::size_t bin) {
    if (bin == 0) return kLowestMs / 2.0;
    return kLowestMs * std::pow(kRatio, static_cast<double>(bin) + 0.5);
}
}  // namespace

RunStats::RunStats(std::chrono::steady_clock::time_point launch)
    : launch_(launch), bins_(kBins, 0) {}

void RunStats::addFrame(double workMs) {
    ++frames_;
    ++bins_[binOf(workMs)];
}

void RunStats::firstFrameDone() {
    if (haveFirst_) return;
    haveFirst_ = true;
    firstFrameAt_ = std::chrono::steady_clock::now();
    firstFrameMs_ = std::chrono::duration<double, std::milli>(firstFrameAt_ - launch_).count();
}

double RunStats::percentileMs(double p) const {
    if (frames_ == 0) return 0.0;
    // The frame of that rank in sorted order, as a sorted list of all of them would give it.
    const auto rank = std::min(
        frames_ - 1, static_cast<std::uint64_t>(p * static_cast<double>(frames_ - 1) + 0.5));
    std::uint64_t seen = 0;
    for (std::size_t b = 0; b < bins_.size(); ++b) {
        seen += bins_[b];
        if (seen > rank) return binMs(b);
    }
    return binMs(bins_.size() - 1);
}

std::string RunStats::toJson() const {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double cpuMs =
        (static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0) +
        static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
    const double frames = static_cast<double>(frames_);
    const double wallS =
        haveFirst_ ? std::chrono::duration<double>(std::chrono::steady_clock::now() - firstFrameAt_)
                         .count()
                   : 0.0;
    nlohmann::json j = {
        {"frames", frames_},
        // Frames shown per second of wall time since the first frame.
        {"fps_mean", wallS > 0.0 ? (frames - 1.0) / wallS : 0.0},
        {"frame_ms_p50", percentileMs(0.50)},
        {"frame_ms_p99", percentileMs(0.99)},
        {"peak_rss_mb", static_cast<double>(usage.ru_maxrss) / 1024.0},
        {"first_frame_ms", firstFrameMs_},
        {"cpu_ms_per_frame", frames > 0 ? cpuMs / frames : 0.0},
    };
    if (pictureStep_ >= 0) j["picture_step"] = pictureStep_;
    return j.dump(2);
}

bool RunStats::write(const std::filesystem::path& file, std::string& error) const {
    return writeOutputFile(file, toJson() + "\n", error);
}

}  // namespace app
