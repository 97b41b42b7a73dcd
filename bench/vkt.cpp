// VKT decoding of ten seconds of 22,050 Hz stereo, whole and in stream
// portions, beside memcpy of the decoded bytes.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "sound/Adpcm.h"

namespace {

constexpr uint32_t kRate = 22050;
constexpr uint32_t kFrames = kRate * 10;

struct Coded {
  std::vector<uint8_t> file;
  std::vector<int16_t> pcm;
};

// The static is built on the first call and shared afterwards. Each benchmark calls this before
// its timing loop, which keeps the encoding out of the measurement and has AdpcmInit run before
// any decoding.
const Coded& TenSeconds() {
  static const Coded coded = [] {
    Coded c;
    AdpcmInit(kAdpcmCheckNumber);
    c.pcm.resize(size_t(kFrames) * 2);
    for (size_t i = 0; i < c.pcm.size(); ++i) {
      // i / 2 is an integer division, so both samples of a frame share the phase of the first
      // tone, while the second tone differs between channels. The sum stays within 12,000 and fits
      // 16 bits.
      c.pcm[i] = int16_t(9000 * std::sin(double(i / 2) * 0.05) + 3000 * std::sin(double(i) * 0.31));
    }
    const auto bytes = uint32_t(c.pcm.size() * 2);
    // A quarter of the PCM size plus 33 bytes: 882,000 bytes of PCM get a buffer of 220,533.
    c.file.resize(bytes / 4 + 33);
    AdpcmEncode(c.pcm.data(), bytes, c.file.data(), uint32_t(c.file.size()), kRate, 1);
    return c;
  }();
  return coded;
}

// samples counts both channels, at two bytes each.
void Report(benchmark::State& state, size_t samples) {
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(samples));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(samples * 2));
}

void BM_VktDecodeAll(benchmark::State& state) {
  const Coded& coded = TenSeconds();
  std::vector<int16_t> out(coded.pcm.size());
  for (auto _ : state) {
    AdpcmDecodeAll(coded.file.data(), coded.file.size(), out.data());
    benchmark::ClobberMemory();
  }
  Report(state, out.size());
}
BENCHMARK(BM_VktDecodeAll);

// Portions of 1/32 s, as a stream refill decodes them.
void BM_VktDecodeStreamPortions(benchmark::State& state) {
  const Coded& coded = TenSeconds();
  std::vector<int16_t> out(coded.pcm.size());
  for (auto _ : state) {
    // Opened anew in each iteration because decoding runs framesLeft down to zero. The output
    // pointer is passed by address so that successive portions can follow one another in out.
    VktDecoder decoder;
    AdpcmOpenDecoder(coded.file.data(), coded.file.size(), &decoder);
    int16_t* at = out.data();
    while (decoder.framesLeft > 0) AdpcmDecode(&at, &decoder, 690, nullptr);
    benchmark::ClobberMemory();
  }
  Report(state, out.size());
}
BENCHMARK(BM_VktDecodeStreamPortions);

void BM_MemcpyDecodedBytes(benchmark::State& state) {
  const Coded& coded = TenSeconds();
  std::vector<int16_t> out(coded.pcm.size());
  for (auto _ : state) {
    std::memcpy(out.data(), coded.pcm.data(), out.size() * 2);
    benchmark::ClobberMemory();
  }
  Report(state, out.size());
}
BENCHMARK(BM_MemcpyDecodedBytes);

}  // namespace
