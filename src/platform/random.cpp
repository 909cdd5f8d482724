/*
 * Integers, floats and fresh seeds all come from one shared 64-bit Mersenne Twister, seeded with 1
 * until InitState is called, so a run repeats only if its draws also happen in the same order.
 */
#include "platform/random.h"

#include <random>

namespace eng {

namespace {
std::mt19937_64& Gen() {
  static std::mt19937_64 g(1);
  return g;
}
// 53 random bits -> [0, 1]
double Unit() { return static_cast<double>(Gen()() >> 11) / static_cast<double>((1ull << 53) - 1); }
}  // namespace

void Random::InitState(uint64_t seed) { Gen().seed(seed); }

int Random::Range(int minInclusive, int maxExclusive) {
  // An empty range gives its bottom and uses up no draw.
  if (maxExclusive <= minInclusive) return minInclusive;
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
  return minInclusive + static_cast<int>(Gen()() % span);
}

float Random::Range(float minInclusive, float maxInclusive) {
  return static_cast<float>(minInclusive + (maxInclusive - minInclusive) * Unit());
}

float Random::value() { return static_cast<float>(Unit()); }

uint64_t Random::NextSeed() { return Gen()(); }

}  // namespace eng
