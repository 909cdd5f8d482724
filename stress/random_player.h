// A restless player for soak and mutation runs: taps build spots, towers,
// the buttons of whatever menu is open, powers and open ground at random,
// and calls the waves, while checking what must always hold.
#pragma once
#include <cstdint>
#include <random>
#include <string>

namespace stress {

struct BattleRun {
  std::string outcome;  // won, lost, running (time ran out)
  std::string failure;  // "" or what went wrong: a broken invariant, bad data met mid-battle
  double seconds = 0;   // game time played
  int taps = 0;
};

// One battle of `level` (or, with `scene` >= 0, that scene) from the game's
// real start-up path, played for at most `maxSeconds` of game time.
BattleRun PlayRandomBattle(const std::string& assetsDir, int level, uint64_t seed, double maxSeconds, int scene = -1);

}  // namespace stress
