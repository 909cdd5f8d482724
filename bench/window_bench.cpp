// Frames of a crowded battle in a real window: logic and drawing, as the
// windowed frame loop runs them (without its wait for the next frame, nor
// the display's: no vsync). CPU is the main thread's; cpu_all_threads adds
// the renderer's own threads (a software renderer draws on every core),
// which wall time under a loaded machine hides.
// Needs a display: xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/benchmarks
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

#include "battle_fixture.h"
#include "platform/assets.h"

namespace {

void BM_WindowFrame(benchmark::State& state) {
  game::RegisterAllTypes();
  eng::Assets assets(TD_ASSETS_DIR);
  setenv("SDL_RENDER_VSYNC", "0", 1);
  eng::SdlOptions o;
  o.width = 1920;
  o.height = 1080;
  std::string error;
  std::unique_ptr<eng::Backend> sdl = eng::MakeSdlBackend(assets, o, &error);
  if (!sdl) {
    state.SkipWithError(("no window: " + error).c_str());
    return;
  }
  bench::Battle b(*sdl, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (int i = 0; i < 10; ++i) sdl->Render(b.world());  // every sprite rasterised once
  int n = 0;
  timespec from{}, to{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &from);
  for (auto _ : state) {
    b.Step();
    sdl->Render(b.world());
    if (++n % 600 == 0) {
      state.PauseTiming();
      b.TopUp();
      state.ResumeTiming();
    }
  }
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &to);
  double cpu = double(to.tv_sec - from.tv_sec) + 1e-9 * double(to.tv_nsec - from.tv_nsec);
  state.counters["cpu_all_threads"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
  state.counters["enemies"] = b.Alive();
}
BENCHMARK(BM_WindowFrame)
    ->ArgNames({"towers", "enemies"})
    ->Args({10, 1000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
