// The game's one seeded generator (xoshiro256**): the same seed gives the same draws on every
// machine, so a headless run is reproducible frame for frame.
#pragma once

#include <cstdint>

namespace engine {

class Random {
  public:
    explicit Random(std::uint64_t seed = 1) { setSeed(seed); }
    void setSeed(std::uint64_t seed);
    std::uint64_t seed() const { return seed_; }

    // An integer from minInclusive up to but not including maxExclusive, each with equal chance;
    // minInclusive when the range is empty.
    int range(int minInclusive, int maxExclusive);
    // A number from min to max, both included.
    float range(float min, float max);
    // A number from 0 to 1, both included.
    float value();
    std::uint64_t next();

  private:
    std::uint64_t seed_ = 0;
    std::uint64_t s_[4] = {};
};

}  // namespace engine
