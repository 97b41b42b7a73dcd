// Filling a list box with N lines each put before the first, or each put
// halfway down the lines already there, beside the same lines appended (the
// reference), from 100 to 100,000 lines: the time per line should not grow
// with N.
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

int Append(CListBoxItem& list, const std::string& text) { return list.AddLine(text); }
int Front(CListBoxItem& list, const std::string& text) { return list.AddLineFront(text); }
// As a list kept sorted fills.
int Middle(CListBoxItem& list, const std::string& text) { return list.InsertLine(list.GetCount() / 2, text); }

template <int (*Add)(CListBoxItem&, const std::string&)>
void FillList(benchmark::State& state) {
  const std::vector<std::string> lines = Lines(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    CListBoxItem list;
    for (const std::string& line : lines) Add(list, line);
    benchmark::DoNotOptimize(list.GetCount());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}

void AppendLines(benchmark::State& state) { FillList<&Append>(state); }
void FrontLines(benchmark::State& state) { FillList<&Front>(state); }
void MiddleLines(benchmark::State& state) { FillList<&Middle>(state); }

BENCHMARK(AppendLines)->RangeMultiplier(10)->Range(100, 100000)->Unit(benchmark::kMillisecond);
BENCHMARK(FrontLines)->RangeMultiplier(10)->Range(100, 100000)->Unit(benchmark::kMillisecond);
BENCHMARK(MiddleLines)->RangeMultiplier(10)->Range(100, 100000)->Unit(benchmark::kMillisecond);

}  // namespace
