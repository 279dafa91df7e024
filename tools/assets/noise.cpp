/*
 * Computes repeatable pseudo-random numbers in two ways: a generator whose state advances with
 * each draw, and a stateless hash of lattice coordinates. valueNoise blends the hash at four cell
 * corners, and fractalNoise sums ever finer layers of that.
 */
#include "noise.h"

#include <cmath>

namespace assets {

std::uint64_t Rng::next() {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

// Keeps the top 53 bits, which a double holds exactly, so the largest result is 1 - 2^-53 and not
// 1.0.
double Rng::uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

double hash2(int x, int y, std::uint32_t seed) {
    std::uint32_t h = seed * 0x9e3779b1u;
    h ^= static_cast<std::uint32_t>(x) * 0x85ebca6bu;
    h = (h ^ (h >> 13)) * 0xc2b2ae35u;
    h ^= static_cast<std::uint32_t>(y) * 0x27d4eb2fu;
    h = (h ^ (h >> 15)) * 0x85ebca6bu;
    h ^= h >> 16;
    return (h >> 8) * 0x1.0p-24;
}

namespace {

int wrap(int v, int period) {
    // The remainder takes the sign of v: -1 with period 4 gives -1, then 3.
    const int m = v % period;
    return m < 0 ? m + period : m;
}

double smooth(double t) { return t * t * (3.0 - 2.0 * t); }

}  // namespace

double valueNoise(double x, double y, int periodX, int periodY, std::uint32_t seed) {
    const double fx = std::floor(x), fy = std::floor(y);
    const int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
    const double tx = smooth(x - fx), ty = smooth(y - fy);
    auto v = [&](int dx, int dy) {
        return hash2(wrap(x0 + dx, periodX), wrap(y0 + dy, periodY), seed);
    };
    const double top = v(0, 0) + (v(1, 0) - v(0, 0)) * tx;
    const double bottom = v(0, 1) + (v(1, 1) - v(0, 1)) * tx;
    return top + (bottom - top) * ty;
}

double fractalNoise(double x, double y, int octaves, int periodX, int periodY, std::uint32_t seed) {
    double sum = 0.0, weight = 1.0, total = 0.0, scale = 1.0;
    for (int i = 0; i < octaves; ++i) {
        // The period grows with the scale: 4 cells become 8 in the second layer, which still span
        // 4 input units.
        sum += weight * valueNoise(x * scale, y * scale, periodX * static_cast<int>(scale),
                                   periodY * static_cast<int>(scale), seed + 101u * i);
        total += weight;
        weight *= 0.5;
        scale *= 2.0;
    }
    return sum / total;
}

}  // namespace assets
