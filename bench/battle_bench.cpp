// One frame of game logic and physics in a busy level 1 battle, as the
// frame loop runs it; and a whole scripted level 1 battle, headless.
#include <benchmark/benchmark.h>

#include <chrono>
#include <stdexcept>

#include "battle_fixture.h"
#include "game/scenario.h"
#include "projectiles/parabol.h"

namespace {

void BM_BattleFrame(benchmark::State& state) {
  eng::HeadlessBackend backend;
  bench::Battle b(backend, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  int n = 0;
  for (auto _ : state) {
    b.Step();
    if (++n % 600 == 0) {
      state.PauseTiming();
      b.TopUp();
      state.ResumeTiming();
    }
  }
  state.counters["enemies"] = b.Alive();
  state.counters["arrows"] = static_cast<double>(b.world().FindObjectsOfType<projectiles::Parabol>().size());
}
BENCHMARK(BM_BattleFrame)
    ->ArgNames({"towers", "enemies"})
    ->Args({10, 300})
    ->Args({0, 300})
    ->Unit(benchmark::kMicrosecond);

// The archers' winning level 1 script, start-up included, as the scenario
// runner plays it. "realtime" is game seconds per second of wall time.
void BM_Level1Battle(benchmark::State& state) {
  const std::string script = std::string(TD_BENCH_SCENARIOS) + "/level1_archers_win.txt";
  double gameSeconds = 0, wallSeconds = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    game::ScenarioResult r = game::RunScenarioFile(script);
    wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!r.ok || r.outcome != "won") {
      state.SkipWithError(("the scenario did not win: " + r.error + r.json).c_str());
      return;
    }
    size_t at = r.json.find("\"time\":");
    gameSeconds += std::stod(r.json.substr(at + 7));
  }
  state.counters["realtime"] = gameSeconds / wallSeconds;
}
BENCHMARK(BM_Level1Battle)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace
