// One seeded random source for the whole game, so a seed replays a run frame by frame.
#pragma once
#include <cstdint>
#include <random>

namespace sk {

class Random {
 public:
  explicit Random(uint64_t seed = 1) : gen_(seed) {}
  void seed(uint64_t s) { gen_.seed(s); }
  // Integer in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
  int range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    return std::uniform_int_distribution<int>(minInclusive, maxExclusive - 1)(gen_);
  }
  // Float in [minInclusive, maxInclusive].
  float range(float a, float b) {
    if (b <= a) return a;
    return a + (b - a) * value();
  }
  float value() { return float(gen_() >> 40) / float(1 << 24); }

 private:
  std::mt19937_64 gen_;
};

}  // namespace sk
