// One seedable generator for the whole game. Integer ranges exclude their
// top; float ranges include both ends.
#pragma once
#include <cstdint>

namespace eng {

class Random {
 public:
  static void InitState(uint64_t seed);
  static int Range(int minInclusive, int maxExclusive);
  static float Range(float minInclusive, float maxInclusive);
  static float value();  // [0, 1]
  // A fresh seed drawn from the generator (to start a new, repeatable run).
  static uint64_t NextSeed();
};

}  // namespace eng
