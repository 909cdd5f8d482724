// Frames of a crowded battle in a real window: logic and drawing, as the
// windowed frame loop runs them (without its wait for the next frame).
// Needs a display: xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/benchmarks
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "battle_fixture.h"
#include "platform/assets.h"

namespace {

void BM_WindowFrame(benchmark::State& state) {
  game::RegisterAllTypes();
  eng::Assets assets(TD_ASSETS_DIR);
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
  for (auto _ : state) {
    b.Step();
    sdl->Render(b.world());
    if (++n % 600 == 0) {
      state.PauseTiming();
      b.TopUp();
      state.ResumeTiming();
    }
  }
  state.counters["enemies"] = b.Alive();
}
BENCHMARK(BM_WindowFrame)
    ->ArgNames({"towers", "enemies"})
    ->Args({10, 1000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
