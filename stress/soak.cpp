// Plays random battles on every level and checks what must always hold:
//   soak [--battles N] [--seed S] [--seconds T] [--assets-dir DIR]
// N battles per level (default 3), each at most T seconds of game time
// (default 600). Prints one line per failure and a summary; exits 1 if any
// battle failed. Run it under the sanitizers build to catch freed memory
// read through a stale handle.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "game/session.h"
#include "game/template_paths.h"
#include "platform/assets.h"
#include "random_player.h"

int main(int argc, char** argv) {
  long battles = 3;
  uint64_t seed = 1;
  double seconds = 600;
  std::string assetsDir = TD_ASSETS_DIR;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i], v = argv[i + 1];
    if (a == "--battles") battles = std::atol(v.c_str());
    else if (a == "--seed") seed = std::strtoull(v.c_str(), nullptr, 10);
    else if (a == "--seconds") seconds = std::atof(v.c_str());
    else if (a == "--assets-dir") assetsDir = v;
    else {
      std::fprintf(stderr, "usage: soak [--battles N] [--seed S] [--seconds T] [--assets-dir DIR]\n");
      return 2;
    }
  }
  game::RegisterAllTypes();
  eng::Assets assets(assetsDir);
  int levels = 0;
  while (assets.TemplateExists(paths::Level(levels + 1))) ++levels;
  long played = 0, failed = 0, won = 0, lost = 0;
  double gameSeconds = 0;
  for (long b = 0; b < battles; ++b)
    for (int level = 1; level <= levels; ++level) {
      uint64_t s = seed + static_cast<uint64_t>(b) * 1000 + static_cast<uint64_t>(level);
      stress::BattleRun r = stress::PlayRandomBattle(assetsDir, level, s, seconds);
      ++played;
      gameSeconds += r.seconds;
      won += r.outcome == "won";
      lost += r.outcome == "lost";
      if (!r.failure.empty()) {
        ++failed;
        std::printf("FAIL level %d seed %llu at %.1f s: %s\n", level, static_cast<unsigned long long>(s), r.seconds,
                    r.failure.c_str());
      }
    }
  std::printf("soak: %ld battles on %d levels (%ld won, %ld lost, %ld out of time), %.0f s of game time, %ld failed\n",
              played, levels, won, lost, played - won - lost, gameSeconds, failed);
  return failed ? 1 : 0;
}
