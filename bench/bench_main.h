#pragma once
// The main of a benchmark that starts the programs of the build tree (drivesim): KV_BIN_DIR
// names their folder unless the caller set it.
#include <benchmark/benchmark.h>

#include <cstdlib>

inline int RunBenchmarksFromBinDir(int argc, char** argv, const char* binDir) {
  setenv("KV_BIN_DIR", binDir, 0);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
