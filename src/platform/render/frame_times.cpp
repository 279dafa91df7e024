/*
 * Stores frames in a ring and answers questions about the newest ones. next_ is the slot to write,
 * so the newest sample sits just before it, and readers walk backwards over as many samples as
 * count gives. Percentile calls share scratch_ although they are const, so they must not run at
 * the same time on one object.
 */
#include "platform/render/frame_times.h"

#include <algorithm>
#include <cmath>

namespace engine {

// At least one slot is kept, since the ring size is used as a divisor.
FrameTimes::FrameTimes(double spanSeconds, std::size_t capacity)
    : span_(spanSeconds), ring_(std::max<std::size_t>(capacity, 1)) {
    scratch_.reserve(ring_.size());
}

void FrameTimes::add(double frameSeconds, double valueMs) {
    ring_[next_] = {frameSeconds, valueMs};
    next_ = (next_ + 1) % ring_.size();
    size_ = std::min(size_ + 1, ring_.size());
}

std::size_t FrameTimes::count() const {
    // Newest first until the span is covered; the frame that crosses the limit still counts.
    double total = 0.0;
    std::size_t n = 0;
    // With a span of 2 and frames of 0.9 seconds, the totals run 0.9, 1.8, 2.7, so three frames
    // count.
    while (n < size_ && total < span_) {
        // Adding the ring size first keeps the unsigned index from wrapping: next_ = 0 in a ring
        // of 4 gives slot 3.
        total += ring_[(next_ + ring_.size() - 1 - n) % ring_.size()].seconds;
        ++n;
    }
    return n;
}

double FrameTimes::fps() const {
    const std::size_t n = count();
    double total = 0.0;
    for (std::size_t i = 0; i < n; ++i)
        total += ring_[(next_ + ring_.size() - 1 - i) % ring_.size()].seconds;
    return total > 0.0 ? static_cast<double>(n) / total : 0.0;
}

template <class Get>
double FrameTimes::percentileOf(double p, Get get) const {
    const std::size_t n = count();
    if (n == 0) return 0.0;
    scratch_.clear();
    for (std::size_t i = 0; i < n; ++i)
        scratch_.push_back(get(ring_[(next_ + ring_.size() - 1 - i) % ring_.size()]));
    // Nearest rank: the smallest value with at least p% of the values at or below it.
    const auto rank = static_cast<std::size_t>(
        std::ceil(std::clamp(p, 0.0, 100.0) / 100.0 * static_cast<double>(n)));
    // Turns the rank into an index. Of 10 values, p = 99 gives rank 10 and index 9, the largest; p
    // = 0 gives rank 0, which must not go below index 0.
    const std::size_t k = rank == 0 ? 0 : rank - 1;
    // Puts only the k-th value in place, which is cheaper than a full sort, and reorders the copy
    // rather than the ring.
    std::nth_element(scratch_.begin(), scratch_.begin() + static_cast<std::ptrdiff_t>(k),
                     scratch_.end());
    return scratch_[k];
}

double FrameTimes::percentile(double p) const {
    return percentileOf(p, [](const Sample& s) { return s.value; });
}

double FrameTimes::frameMsPercentile(double p) const {
    return percentileOf(p, [](const Sample& s) { return s.seconds * 1000.0; });
}

}  // namespace engine
