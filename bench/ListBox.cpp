// Filling a list box with N lines each put before the first, beside the
// same lines appended (the reference), from 1,000 to 100,000 lines: the
// time per line should not grow with N.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "scene/ListBoxItem.h"

namespace {

std::vector<std::string> Lines(int count) {
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i) lines.push_back("line number " + std::to_string(i));
  return lines;
}

template <int (CListBoxItem::*Add)(const std::string&)>
void FillList(benchmark::State& state) {
  const std::vector<std::string> lines = Lines(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    CListBoxItem list;
    for (const std::string& line : lines) (list.*Add)(line);
    benchmark::DoNotOptimize(list.GetCount());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}

void AppendLines(benchmark::State& state) { FillList<&CListBoxItem::AddLine>(state); }
void FrontLines(benchmark::State& state) { FillList<&CListBoxItem::AddLineFront>(state); }

BENCHMARK(AppendLines)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond);
BENCHMARK(FrontLines)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond);

}  // namespace
