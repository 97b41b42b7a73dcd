// Loading the directory tree of an archive of 200,000 entries stored in
// reverse name order (the worst case for sorting entries into place one by
// one), beside two references in the same run: reading the archive's bytes
// (the floor of any load) and sorting the same names with the same
// case-blind order (the n log n the load should stay near).

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "files/BigFile.h"
#include "platform/system/Paths.h"
#include "platform/system/WholeFile.h"

namespace {

constexpr int kEntries = 200000;

std::vector<std::string> ReverseNames() {
  std::vector<std::string> names;
  for (int i = kEntries - 1; i >= 0; --i) {
    char name[16];
    std::snprintf(name, sizeof name, "entry%06d", i);
    names.emplace_back(name);
  }
  return names;
}

void PutU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += char(v >> (8 * i));
}

// One folder of empty files, written byte by byte in the order given.
class ReverseArchive {
 public:
  ReverseArchive() {
    m_path = std::filesystem::temp_directory_path() / ("bench-bigfile-" + std::to_string(getpid()) + ".bf");
    std::string bytes(kBigFileVersionText, kBigFileVersionSize);
    PutU32(bytes, 0);
    PutU32(bytes, kEntries);
    PutU32(bytes, kBigFileHeaderSize);
    PutU32(bytes, kBigFileHeaderSize);
    PutU32(bytes, kEntries);
    for (const std::string& name : ReverseNames()) {
      PutU32(bytes, uint32_t(name.size()));
      bytes += name;
      PutU32(bytes, kBigFileFileFlag);
      for (int i = 0; i < 3; ++i) PutU32(bytes, 0);
    }
    std::ofstream(m_path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
  }
  ~ReverseArchive() { std::filesystem::remove(m_path); }
  const std::filesystem::path& Path() const { return m_path; }

 private:
  std::filesystem::path m_path;
};

const ReverseArchive& Archive() {
  static const ReverseArchive archive;
  return archive;
}

void BM_LoadReverseOrderArchive(benchmark::State& state) {
  const auto& path = Archive().Path();
  for (auto _ : state) {
    CBigFile reader;
    reader.Init(kBigFileLibraryVersion);
    if (!reader.OpenArchive(path.c_str(), 0)) state.SkipWithError("the archive does not open");
    benchmark::DoNotOptimize(reader.GetRoot().entries.data());
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_LoadReverseOrderArchive)->Unit(benchmark::kMillisecond);

void BM_ReferenceReadArchiveBytes(benchmark::State& state) {
  const auto& path = Archive().Path();
  for (auto _ : state) benchmark::DoNotOptimize(plat::ReadWholeFile(path));
  state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_ReferenceReadArchiveBytes)->Unit(benchmark::kMillisecond);

void BM_ReferenceSortNames(benchmark::State& state) {
  const std::vector<std::string> names = ReverseNames();
  for (auto _ : state) {
    std::vector<std::string> sorted = names;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const std::string& a, const std::string& b) { return plat::CompareNoCase(a, b) < 0; });
    benchmark::DoNotOptimize(sorted.data());
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_ReferenceSortNames)->Unit(benchmark::kMillisecond);

}  // namespace
