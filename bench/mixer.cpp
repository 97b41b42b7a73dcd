// The sound mixer at 44.1 kHz stereo: voices of 22,050 Hz mono and 44,100 Hz
// stereo buffers resampled, scaled and summed, beside memcpy of the same
// output bytes. "voices_realtime" is how many such voices one core mixes in
// real time.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/audio/NullAudioDevice.h"

namespace {

constexpr uint32_t kOutputRate = 44100;
constexpr uint32_t kBlockFrames = 1024;

std::vector<std::shared_ptr<plat::CAudioBuffer>> StartVoices(plat::CAudioDevice& device, int count) {
  std::vector<std::shared_ptr<plat::CAudioBuffer>> voices;
  for (int i = 0; i < count; ++i) {
    const bool stereo = i % 2 == 1;
    const plat::AudioFormat format{stereo ? 44100u : 22050u, 16, uint16_t(stereo ? 2 : 1)};
    std::vector<int16_t> pcm(size_t(format.rate) * format.channels);  // one second
    for (size_t s = 0; s < pcm.size(); ++s) pcm[s] = int16_t(8000 * std::sin(double(s) * (0.01 + i * 0.001)));
    auto buffer = device.CreateBuffer(format, uint32_t(pcm.size() * 2), 0);
    buffer->Write(0, pcm.data(), uint32_t(pcm.size() * 2));
    buffer->SetVolume(-600 - i);
    buffer->SetPan((i % 7 - 3) * 500);
    buffer->Play(true);
    voices.push_back(buffer);
  }
  return voices;
}

void BM_MixVoices(benchmark::State& state) {
  plat::CNullAudioDevice device;
  device.SetPrimaryFormat({kOutputRate, 16, 2});
  const auto voices = StartVoices(device, int(state.range(0)));
  for (auto _ : state) {
    device.Pump(kBlockFrames);
    benchmark::ClobberMemory();
  }
  const double frames = double(state.iterations()) * kBlockFrames;
  state.SetItemsProcessed(int64_t(frames * double(voices.size())));
  state.SetBytesProcessed(int64_t(frames * 4));
  state.counters["voices_realtime"] = benchmark::Counter(
      double(voices.size()) * frames / kOutputRate, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MixVoices)->Arg(1)->Arg(32)->Arg(256);

// The reference: copying one block of output per iteration.
void BM_MemcpyOutputBlock(benchmark::State& state) {
  std::vector<int16_t> from(kBlockFrames * 2, 3), to(kBlockFrames * 2);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), to.size() * 2);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(to.size() * 2));
}
BENCHMARK(BM_MemcpyOutputBlock);

}  // namespace
