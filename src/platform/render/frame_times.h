// A rolling record of the last seconds of frames: frame rate and percentiles for the diagnostics
// overlay. Fixed capacity, so recording and reading allocate nothing.
#pragma once

#include <cstddef>
#include <vector>

namespace engine {

class FrameTimes {
  public:
    // Keeps the frames of the last `spanSeconds`, at most `capacity` of them.
    explicit FrameTimes(double spanSeconds = 2.0, std::size_t capacity = 1024);

    // One frame: its length in seconds (start to start) and a measured value in milliseconds
    // (work time, physics time) to take percentiles of.
    void add(double frameSeconds, double valueMs);
    // Frames in the span divided by their total length; 0 when empty.
    double fps() const;
    // The p-th percentile (0..100, nearest rank) of the values in the span; 0 when empty.
    double percentile(double p) const;
    // The same over the frame lengths, in milliseconds.
    double frameMsPercentile(double p) const;
    std::size_t count() const;  // frames inside the span

  private:
    struct Sample {
        double seconds;
        double value;
    };
    template <class Get>
    double percentileOf(double p, Get get) const;

    double span_;
    std::vector<Sample> ring_;
    std::size_t next_ = 0, size_ = 0;
    mutable std::vector<double> scratch_;
};

}  // namespace engine
