// Deterministic randomness for the generator. Standard distributions differ between standard
// libraries, so everything here is our own arithmetic on fixed seeds: the same bytes everywhere.
#pragma once

#include <cstdint>

namespace assets {

// SplitMix64: tiny, fast and good enough for grain and noise bursts.
class Rng {
  public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next();
    // Uniform in [0, 1).
    double uniform();
    // Uniform in [-1, 1).
    double signedUnit() { return uniform() * 2.0 - 1.0; }

  private:
    std::uint64_t state_;
};

// A repeatable value in [0, 1) for an integer lattice point.
double hash2(int x, int y, std::uint32_t seed);

// Smooth value noise in [0, 1) that repeats every periodX × periodY lattice cells, so textures
// made from it tile without seams.
double valueNoise(double x, double y, int periodX, int periodY, std::uint32_t seed);

// Sum of `octaves` layers of value noise, each twice as fine and half as strong; in [0, 1).
// (x, y) are in units of the first layer's cells, which repeats every periodX × periodY cells.
double fractalNoise(double x, double y, int octaves, int periodX, int periodY, std::uint32_t seed);

}  // namespace assets
