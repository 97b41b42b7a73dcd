// The main loop's fixed cost: reading the engine clock, which every frame
// does many times, and one scheduler pass over the game's two tasks.
#include <benchmark/benchmark.h>

#include "base/Processor.h"
#include "base/Task.h"

namespace {

void ClockRead(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(GetClockTime());
}
BENCHMARK(ClockRead);

void PassOverTwoTasks(benchmark::State& state) {
  CTask::ResetScheduler();
  const CTaskFunction step([](CTask&) {});
  CTask input;
  CTask frame;
  input.SetStep(&step);
  frame.SetStep(&step);
  input.StartNow();
  frame.StartNow();
  for (auto _ : state) CTask::StepAll();
  CTask::ResetScheduler();
}
BENCHMARK(PassOverTwoTasks);

}  // namespace
