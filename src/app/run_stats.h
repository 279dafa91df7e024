// Frame-time, memory and start-up figures of a run, written by --stats.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace app {

class RunStats {
  public:
    // `launch` is when the process started its work (main's first line).
    explicit RunStats(std::chrono::steady_clock::time_point launch) : launch_(launch) {
        frameMs_.reserve(1 << 16);
    }
    // One frame's work, input to present, without the wait for the frame-rate cap.
    void addFrame(double workMs);
    // The first frame has been drawn (or, headless, run).
    void firstFrameDone();
    std::string toJson() const;
    bool write(const std::filesystem::path& file, std::string& error) const;

  private:
    std::chrono::steady_clock::time_point launch_;
    std::chrono::steady_clock::time_point firstFrameAt_{};
    bool haveFirst_ = false;
    double firstFrameMs_ = 0.0;
    std::vector<double> frameMs_;
};

}  // namespace app
