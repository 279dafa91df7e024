// Frame-time, memory and start-up figures of a run, written by --stats.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace app {

class RunStats {
  public:
    // `launch` is when the process started its work (main's first line).
    explicit RunStats(std::chrono::steady_clock::time_point launch);
    // One frame's work, input to present, without the wait for the frame-rate cap. Every frame
    // counts, however long the run; nothing is allocated here.
    void addFrame(double workMs);
    // The first frame has been drawn (or, headless, run).
    void firstFrameDone();
    // The automatic picture's step at the end of the run (0: the best picture), for telling
    // whether runs on one machine decide alike; left out of the figures when never set.
    void setPictureStep(int step) { pictureStep_ = step; }
    std::uint64_t frames() const { return frames_; }
    // The frame time below which the share `p` (0..1) of the frames lie, to within 0.2 %.
    double percentileMs(double p) const;
    std::string toJson() const;
    bool write(const std::filesystem::path& file, std::string& error) const;

  private:
    std::chrono::steady_clock::time_point launch_;
    std::chrono::steady_clock::time_point firstFrameAt_{};
    bool haveFirst_ = false;
    double firstFrameMs_ = 0.0;
    std::uint64_t frames_ = 0;
    int pictureStep_ = -1;
    // Frame times by logarithmic bins: a fixed size for runs of any length.
    std::vector<std::uint64_t> bins_;
};

}  // namespace app
