#include "app/run_stats.h"

#include <sys/resource.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>

namespace app {
namespace {
double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const std::size_t at = std::min(
        v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
    return v[at];
}
}  // namespace

void RunStats::addFrame(double workMs) {
    if (frameMs_.size() < frameMs_.capacity()) frameMs_.push_back(workMs);
}

void RunStats::firstFrameDone() {
    if (haveFirst_) return;
    haveFirst_ = true;
    firstFrameAt_ = std::chrono::steady_clock::now();
    firstFrameMs_ = std::chrono::duration<double, std::milli>(firstFrameAt_ - launch_).count();
}

std::string RunStats::toJson() const {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double cpuMs =
        (static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0) +
        static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
    const double frames = static_cast<double>(frameMs_.size());
    const double wallS =
        haveFirst_ ? std::chrono::duration<double>(std::chrono::steady_clock::now() - firstFrameAt_)
                         .count()
                   : 0.0;
    nlohmann::json j = {
        {"frames", frameMs_.size()},
        // Frames shown per second of wall time since the first frame.
        {"fps_mean", wallS > 0.0 ? (frames - 1.0) / wallS : 0.0},
        {"frame_ms_p50", percentile(frameMs_, 0.50)},
        {"frame_ms_p99", percentile(frameMs_, 0.99)},
        {"peak_rss_mb", static_cast<double>(usage.ru_maxrss) / 1024.0},
        {"first_frame_ms", firstFrameMs_},
        {"cpu_ms_per_frame", frames > 0 ? cpuMs / frames : 0.0},
    };
    return j.dump(2);
}

bool RunStats::write(const std::filesystem::path& file, std::string& error) const {
    std::ofstream out(file);
    out << toJson() << "\n";
    if (!out) {
        error = "cannot write " + file.string();
        return false;
    }
    return true;
}

}  // namespace app
