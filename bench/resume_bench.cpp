// Resuming a killed battle: a five-minute level 1 battle's journal played
// again headless, as the game does at start-up. Also the journal's size per
// minute of play, for that battle and for a pointer that never rests.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "game/scenario.h"
#include "game/session.h"
#include "platform/backend.h"
#include "platform/store.h"

namespace {

// The archers' winning level 1 script, its first wave called 106 s later,
// cut at the five-minute mark: the battle is still on, its journal kept.
std::string FiveMinuteJournal() {
  std::ifstream in(std::string(TD_BENCH_SCENARIOS) + "/level1_archers_win.txt");
  std::stringstream script;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("run-until", 0) == 0) break;
    script << line << "\n";
    if (line == "level 1") script << "wait 106\n";
  }
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("resume-bench-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  auto r = game::RunScenario(script.str(), "bench", "", {}, {}, {dir.string(), false});
  std::string journal = r.ok ? eng::OpenSqliteStore((dir / "progress.db").string())->Journal() : "";
  fs::remove_all(dir);
  return journal;
}

void BM_ResumeFiveMinuteBattle(benchmark::State& state) {
  const std::string text = FiveMinuteJournal();
  auto j = game::ParseJournal(text, nullptr);
  if (!j || j->frames < 5 * 60 * 60 - 600) {
    state.SkipWithError("no five-minute journal");
    return;
  }
  for (auto _ : state) {
    eng::HeadlessBackend backend;
    game::SessionOptions opts;
    opts.memoryStore = true;
    game::Session s(opts, backend);
    std::string error;
    if (!s.Resume(*j, &error)) {
      state.SkipWithError(error.c_str());
      return;
    }
  }
  double minutes = j->frames / 3600.0;
  state.counters["minutes"] = minutes;
  state.counters["journalKBperMinute"] = text.size() / 1024.0 / minutes;
}
BENCHMARK(BM_ResumeFiveMinuteBattle)->Unit(benchmark::kMillisecond)->MinTime(2);

// The worst case for the journal's size: a pointer that moves every frame
// for a minute (a desktop mouse never at rest, or a finger dragging the
// camera all along), pressing once a second. It sweeps 0.4 of the view's
// width in the argument's frames: 500 is an unhurried hand, 6 is faster than
// any finger (0.4 of the view in a tenth of a second, every move two bytes a
// coordinate).
void BM_JournalOfAPointerAlwaysMoving(benchmark::State& state) {
  const long sweep = state.range(0);
  size_t bytes = 0;
  for (auto _ : state) {
    game::JournalWriter w;
    eng::Display d;
    std::string text = w.Header({});
    eng::PointerState p;
    game::JournalPointer pointer;
    for (long f = 0; f < 3600; ++f) {
      p.pressed = f % 60 == 0;
      p.released = f % 60 == 30;
      p.held = f % 60 < 30;
      p.view = {0.3f + 0.4f * float(f % sweep) / sweep, 0.7f - 0.3f * float(f % (sweep * 2 / 3)) / (sweep * 2 / 3)};
      w.Record(f, pointer.Take(p), {}, d);
      text += w.Due(f);
    }
    bytes = text.size();
    benchmark::DoNotOptimize(text);
  }
  state.counters["journalKBperMinute"] = bytes / 1024.0;
}
BENCHMARK(BM_JournalOfAPointerAlwaysMoving)->ArgName("framesPerSweep")->Arg(500)->Arg(6)->Unit(benchmark::kMillisecond);

}  // namespace
