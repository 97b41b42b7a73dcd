// The sound library on the null device: 4 streamed sounds (refilled from
// memory on their cues) and 28 loaded sounds looping, one second of audio
// per iteration in 5 ms ticks, each tick mixed and its cues polled. Beside
// it, the same 32 voices on the device alone (the mixer's share) and a
// memcpy of one second of output.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/audio/NullAudioDevice.h"
#include "platform/system/Time.h"
#include "sound/SoundManager.h"

namespace {

constexpr uint32_t kRate = 22050;
// 110 frames at 22,050 Hz last about 4.99 ms, so 200 ticks make 22,000 frames, or 0.998 seconds of
// audio.
constexpr uint32_t kTickFrames = 110;
constexpr int kTicksPerSecond = 200;  // 22,000 frames

// The clock the sound library reads during its benchmark, in milliseconds. It moves only in the
// tick loop and is not reset when the benchmark function is run again.
std::atomic<uint32_t> g_now{0};

struct Source {
  std::vector<uint8_t> pcm;
  size_t position = 0;
};

// Both channels get the same sample, and step is the phase advance per frame in radians. The
// result holds four bytes per frame, so 22,050 frames give 88,200 bytes.
std::vector<uint8_t> StereoTone(size_t frames, double step) {
  std::vector<int16_t> samples(frames * 2);
  for (size_t i = 0; i < frames; ++i) samples[2 * i] = samples[2 * i + 1] = int16_t(6000 * std::sin(double(i) * step));
  std::vector<uint8_t> bytes(samples.size() * 2);
  std::memcpy(bytes.data(), samples.data(), bytes.size());
  return bytes;
}

// Rewinds the source, so the same Source can be opened again from its first byte.
int Open(const char*, uint32_t* bytes, uint32_t* rate, uint32_t* bits, uint32_t* channels, void* user) {
  auto* source = static_cast<Source*>(user);
  source->position = 0;
  *bytes = uint32_t(source->pcm.size());
  *rate = kRate;
  *bits = 16;
  *channels = 2;
  return 1;
}
int Read(void* destination, uint32_t count, void* user) {
  auto* source = static_cast<Source*>(user);
  // A read is all or nothing: with 100 bytes left, a request for 128 returns 0, copies nothing and
  // leaves the position where it was.
  if (source->position + count > source->pcm.size()) return 0;
  std::memcpy(destination, source->pcm.data() + source->position, count);
  source->position += count;
  return 1;
}
int Seek(int offset, int mode, void* user) {
  auto* source = static_cast<Source*>(user);
  // Any mode other than kSoundSeekStart counts from the current position. A negative offset wraps
  // as size_t and the addition wraps back: position 100 with offset -40 gives 60.
  source->position = mode == kSoundSeekStart ? size_t(offset) : source->position + size_t(offset);
  return int(source->position);
}
int Close(void*) { return 1; }

void BM_LibraryStreamsAndLoadedSounds(benchmark::State& state) {
  plat::SetTimeMillisecondsForTests([]() -> uint32_t { return g_now.load(); });
  plat::CNullAudioDevice* device = nullptr;
  CSoundManager manager;
  // The manager gets ownership of the device, while the raw pointer kept here lets the tick loop
  // pump it. That pointer is good only as long as the manager keeps the device.
  manager.SetDeviceFactory([&device](size_t) {
    auto made = std::make_unique<plat::CNullAudioDevice>();
    device = made.get();
    return std::unique_ptr<plat::CAudioDevice>(std::move(made));
  });
  manager.Initialize(kSoundLibraryVersion);
  manager.Open(nullptr, manager.GetDevice(0), kSoundOpen2D | kSoundOpenNoCueThread);
  manager.PollAllCues();
  // Sized once and never grown, because the callbacks receive the address of an element as their
  // user pointer and a reallocation would leave it dangling.
  std::vector<Source> streamed(4), loaded(28);
  std::vector<SoundStream*> streams;
  for (size_t i = 0; i < streamed.size(); ++i) {
    streamed[i].pcm = StereoTone(3 * kRate + 77 * i, 0.02 + 0.01 * double(i));  // three seconds each
    SoundStream* stream = nullptr;
    manager.PlayStream("stream", kSoundPlayLoop, &stream, Open, Read, Seek, Close, &streamed[i]);
    streams.push_back(stream);
  }
  std::vector<LoadedSound> sounds(loaded.size());
  for (size_t i = 0; i < loaded.size(); ++i) {
    loaded[i].pcm = StereoTone(kRate / 4 + 100 * i, 0.03 + 0.001 * double(i));
    manager.LoadSoundUser("loaded", &sounds[i], Open, Read, Close, &loaded[i], 0);
    // The first value runs from -80 to 80 in steps of 20 and repeats after nine sounds: sound 4
    // gets 0, sound 9 gets -80 again. It is set before Play2D, which is told to use the
    // parameters.
    manager.SetPlayParameters(int32_t(i % 9) * 20 - 80, 70, 0, 0);
    manager.Play2D(&sounds[i], kSoundPlayLoop | kSoundPlayWithParameters);
  }
  for (auto _ : state) {
    for (int tick = 0; tick < kTicksPerSecond; ++tick) {
      device->Pump(kTickFrames);
      g_now += 6;
      manager.PollAllCues();
    }
    benchmark::ClobberMemory();
  }
  // The counter is audio seconds produced per second of run time: an iteration that takes 1 ms
  // shows as about 998.
  state.counters["realtime_x"] =
      benchmark::Counter(double(kTicksPerSecond * kTickFrames) / kRate, benchmark::Counter::kIsIterationInvariantRate);
  // The streams and sounds are given back by hand because the source vectors, declared after the
  // manager, are destroyed before it.
  for (SoundStream* stream : streams) manager.CloseStream(stream);
  for (LoadedSound& sound : sounds) manager.FreeSound(&sound);
  manager.Close();
  plat::SetTimeMillisecondsForTests(nullptr);
}
BENCHMARK(BM_LibraryStreamsAndLoadedSounds)->Unit(benchmark::kMicrosecond);

// The mixer's share: 32 looping voices on the device, no library.
void BM_DeviceAloneSameVoices(benchmark::State& state) {
  plat::CNullAudioDevice device;
  std::vector<std::shared_ptr<plat::CAudioBuffer>> voices;
  for (int i = 0; i < 32; ++i) {
    const std::vector<uint8_t> pcm = StereoTone(kRate, 0.02 + 0.001 * i);
    auto buffer = device.CreateBuffer({kRate, 16, 2}, uint32_t(pcm.size()), 0);
    buffer->Write(0, pcm.data(), uint32_t(pcm.size()));
    buffer->SetVolume(-300);
    // Spreads the voices from -1200 to 1200 in steps of 300: voice 0 gets -1200, voice 4 gets 0,
    // voice 8 gets 1200.
    buffer->SetPan((i % 9 - 4) * 300);
    buffer->Play(true);
    voices.push_back(buffer);
  }
  for (auto _ : state) {
    for (int tick = 0; tick < kTicksPerSecond; ++tick) device.Pump(kTickFrames);
    benchmark::ClobberMemory();
  }
  state.counters["realtime_x"] =
      benchmark::Counter(double(kTicksPerSecond * kTickFrames) / kRate, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_DeviceAloneSameVoices)->Unit(benchmark::kMicrosecond);

// The reference: copying one second of 16-bit stereo output.
void BM_MemcpyOneSecondOfOutput(benchmark::State& state) {
  // Four bytes per stereo frame make 88,000 bytes, the same 22,000 frames that the other two
  // benchmarks produce per iteration.
  std::vector<uint8_t> from(kTicksPerSecond * kTickFrames * 4, 3), to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), to.size());
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MemcpyOneSecondOfOutput)->Unit(benchmark::kMicrosecond);

}  // namespace
