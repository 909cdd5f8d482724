// The benchmarks' main: in a private home, so a benchmark that opens a
// window keeps its sprite rasters out of the developer's cache.
#include <benchmark/benchmark.h>

#include "private_home.h"

int main(int argc, char** argv) {
  testing_world::PrivateHome home;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
