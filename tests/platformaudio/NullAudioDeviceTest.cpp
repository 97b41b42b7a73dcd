/*
 * Checks the software mixer behind the audio device interface by listening to its output. Buffers
 * are created from a device, filled, given volume, pan, rate or a 3D place, and played; Pump then
 * mixes a given number of frames on the calling thread, and TakeOutput hands over the captured
 * stereo samples. Most tests turn that output into levels relative to a known sine, so expected
 * gains can be written as plain factors. Capture must be on before the pumping that is to be
 * measured. The real-time tests let the device run on its own clock instead, and the 3D gain
 * formula is also checked without a device.
 */
#include "platform/audio/NullAudioDevice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

namespace {

using namespace plat;

constexpr uint32_t kRate = 22050;
// About half of full scale, so the sum of two tones in the duplicate test, 1.5 times this or
// 24000, stays below the limit of 32767 and is not clipped.
constexpr double kAmplitude = 16000;

// 441 Hz at 22,050 Hz: exactly 50 frames per period.
std::vector<int16_t> SinePeriods(int periods, int channels) {
  // Whole periods let a looping buffer wrap without a jump in the wave. With two channels the
  // samples are interleaved and both carry the same value.
  std::vector<int16_t> pcm;
  for (int i = 0; i < periods * 50; ++i) {
    for (int c = 0; c < channels; ++c) pcm.push_back(int16_t(std::lround(kAmplitude * std::sin(2 * M_PI * i / 50))));
  }
  return pcm;
}

std::shared_ptr<CAudioBuffer> BufferOf(CAudioDevice& device, const std::vector<int16_t>& pcm, uint16_t channels,
                                       uint32_t rate = kRate, uint32_t flags = 0) {
  auto buffer = device.CreateBuffer({rate, 16, channels}, uint32_t(pcm.size() * 2), flags);
  // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a function
  // that returns one.
  EXPECT_TRUE(buffer->Write(0, pcm.data(), uint32_t(pcm.size() * 2)));
  return buffer;
}

struct Levels {
  double left, right;  // RMS over the full-level sine's RMS
};

// Takes interleaved stereo, left sample first. A sine of amplitude 16000 has an RMS of 16000 /
// 1.414, about 11314, and that counts as level 1. The output should span whole periods of 50
// frames, as 500, 1000 and 2000 do, and must not be empty, since 0 / 0 gives NaN.
Levels Measure(const std::vector<int16_t>& out) {
  double left = 0, right = 0;
  for (size_t i = 0; i + 1 < out.size(); i += 2) {
    left += double(out[i]) * out[i];
    right += double(out[i + 1]) * out[i + 1];
  }
  const double full = kAmplitude / std::sqrt(2.0);
  const double frames = double(out.size() / 2);
  return {std::sqrt(left / frames) / full, std::sqrt(right / frames) / full};
}

// The output rate equals the rate of most test buffers, so one buffer frame becomes one output
// frame and the expected numbers can be exact.
class NullDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    device.SetPrimaryFormat({kRate, 16, 2});
    device.SetCapture(true);
  }

  CNullAudioDevice device;
};

TEST_F(NullDevice, SineComesOutAtTheLevelOfItsVolumeAndPan) {
  struct Case {
    int32_t volume, pan;
    double left, right;
    const char* why;
  };
  // Volume and pan are in hundredths of a decibel: -602 gives 10 to the power -602 / 2000, about
  // 0.5. Pan lowers one side and leaves the other alone, so with volume and pan both at -602 the
  // left is 0.5 and the right 0.5 * 0.5 = 0.25.
  const Case cases[] = {
      {0, 0, 1, 1, "full level, centred"},
      {-602, 0, 0.5, 0.5, "-6.02 dB halves"},
      {-2000, 0, 0.1, 0.1, "-20 dB"},
      {0, 602, 0.5, 1, "a positive pan lowers the left side"},
      {0, -602, 1, 0.5, "a negative pan lowers the right side"},
      {0, 10000, 0, 1, "right only"},
      {0, -10000, 1, 0, "left only"},
      {-602, -602, 0.5, 0.25, "volume and pan add"},
      {-10000, 0, 0, 0, "silence"},
  };
  for (const int channels : {1, 2}) {
    for (const Case& c : cases) {
      // The buffer of the previous case was still looping when its last reference went. It must
      // have left the mix by now, or the two would be measured together.
      auto buffer = BufferOf(device, SinePeriods(4, channels), uint16_t(channels));
      ASSERT_TRUE(buffer->SetVolume(c.volume));
      ASSERT_TRUE(buffer->SetPan(c.pan));
      buffer->Play(true);
      device.Pump(2000);
      const Levels levels = Measure(device.TakeOutput());
      EXPECT_NEAR(levels.left, c.left, 0.005) << c.why << ", " << channels << " channels";
      EXPECT_NEAR(levels.right, c.right, 0.005) << c.why << ", " << channels << " channels";
    }
  }
}

TEST_F(NullDevice, EightBitSamplesAndOtherRatesReachTheSameLevel) {
  // 8-bit unsigned at 11,025 Hz: 25 frames per period of the same 441 Hz tone.
  std::vector<uint8_t> pcm;
  // Unsigned 8-bit samples have their zero at 128. The amplitude 16000 / 256 = 62.5 grows back to
  // 16000 when widened to 16 bits; rounding to such coarse steps is why the level below gets a
  // wider tolerance.
  for (int i = 0; i < 100; ++i) pcm.push_back(uint8_t(128 + std::lround(kAmplitude / 256 * std::sin(2 * M_PI * i / 25))));
  auto buffer = device.CreateBuffer({11025, 8, 1}, uint32_t(pcm.size()), 0);
  ASSERT_TRUE(buffer->Write(0, pcm.data(), uint32_t(pcm.size())));
  buffer->Play(true);
  device.Pump(2000);
  const std::vector<int16_t> out = device.TakeOutput();
  const Levels levels = Measure(out);
  EXPECT_NEAR(levels.left, 1.0, 0.02);
  int crossings = 0;
  // Counts sign changes on the left channel. 2000 frames hold 40 periods with two crossings each,
  // so 80; played without rate conversion the tone would be an octave higher and give about 160.
  // One crossing may fall on the edge of the range.
  for (size_t i = 2; i < out.size(); i += 2) crossings += (out[i - 2] < 0) != (out[i] < 0);
  EXPECT_NEAR(crossings, 2 * 2000 / 50, 1) << "the tone keeps its pitch";
}

TEST_F(NullDevice, OneShotStopsAtItsEndWithTheCursorThere) {
  auto buffer = BufferOf(device, SinePeriods(20, 1), 1);  // 1,000 frames
  // At 44100 Hz on a 22050 Hz output each output frame uses up two buffer frames. After 499 output
  // frames 998 of the 1000 are played, and the next two reach the end.
  buffer->SetFrequency(44100);
  EXPECT_EQ(buffer->GetFrequency(), 44100u);
  buffer->Play(false);
  EXPECT_EQ(buffer->GetStatus(), kAudioStatusPlaying);
  device.Pump(499);
  EXPECT_EQ(buffer->GetStatus(), kAudioStatusPlaying) << "twice the rate: 500 output frames";
  device.Pump(2);
  EXPECT_EQ(buffer->GetStatus(), 0u);
  uint32_t play = 0, write = 0;
  buffer->GetCurrentPosition(&play, &write);
  // Positions are in bytes: 1000 frames of 2 bytes. An ended one-shot rests at the buffer's size
  // and not at 0, which is how the next Play can tell that it must start over.
  EXPECT_EQ(play, 2000u);
  EXPECT_EQ(write, 2000u);
  // Throws away the tone captured so far, so that the next call returns just the 10 silent frames,
  // 20 samples.
  device.TakeOutput();
  device.Pump(10);
  EXPECT_EQ(device.TakeOutput(), std::vector<int16_t>(20, 0));
  buffer->Play(false);
  buffer->GetCurrentPosition(&play, nullptr);
  EXPECT_EQ(play, 0u) << "playing an ended one-shot starts it over";
}

TEST_F(NullDevice, CursorWrapsOnLoops) {
  auto buffer = BufferOf(device, SinePeriods(20, 1), 1);  // 2,000 bytes
  buffer->Play(true);
  EXPECT_EQ(buffer->GetStatus(), kAudioStatusPlaying | kAudioStatusLooping);
  uint32_t play = 0, write = 0;
  // The blocks add up to 3500 frames on a buffer of 1000, so the play cursor ends at frame 500,
  // byte 1000. The last block is longer than the buffer, so a single Pump has to wrap more than
  // once.
  for (const uint32_t pumped : {700u, 700u, 700u, 1400u}) {
    device.Pump(pumped);
    buffer->GetCurrentPosition(&play, &write);
  }
  EXPECT_EQ(play, (3500u % 1000u) * 2);
  // The write cursor leads by the last block of 1400 frames plus one: 1000 + 2802 = 3802, which
  // wraps to 1802.
  EXPECT_EQ(write, (play + (1400 + 1) * 2) % 2000) << "the latest block of the mix ahead";
  ASSERT_TRUE(buffer->SetCurrentPosition(1999));
  buffer->GetCurrentPosition(&play, nullptr);
  EXPECT_EQ(play, 1998u) << "aligned down to a frame";
  // 2000 is the size in bytes, so the last valid position is 1999. The refused call leaves the
  // cursor where it was, as the check after Stop shows.
  EXPECT_FALSE(buffer->SetCurrentPosition(2000));
  buffer->Stop();
  device.Pump(100);
  buffer->GetCurrentPosition(&play, nullptr);
  EXPECT_EQ(play, 1998u) << "a stopped buffer keeps its cursor";
}

TEST_F(NullDevice, DuplicatePlaysIndependentlyOfItsSource) {
  auto source = BufferOf(device, SinePeriods(4, 1), 1);
  source->SetVolume(-602);
  auto copy = source->Duplicate();
  EXPECT_EQ(copy->GetVolume(), -602) << "a duplicate starts with its source's settings";
  EXPECT_EQ(copy->GetStatus(), 0u);
  copy->SetPan(10000);
  copy->SetVolume(0);
  source->Play(true);
  copy->Play(true);
  device.Pump(1000);
  Levels levels = Measure(device.TakeOutput());
  EXPECT_NEAR(levels.left, 0.5, 0.005);
  // Both buffers start in the same Pump and are in phase, so their amplitudes add: 0.5 from the
  // source and 1 from the duplicate, which is panned fully right.
  EXPECT_NEAR(levels.right, 1.5, 0.005);

  source->Stop();
  device.Pump(1000);
  levels = Measure(device.TakeOutput());
  EXPECT_NEAR(levels.left, 0, 0.005);
  EXPECT_NEAR(levels.right, 1, 0.005) << "the duplicate plays on";

  const std::vector<int16_t> silence(200, 0);
  // 400 bytes cover the whole buffer of 200 frames, so the playing duplicate has nothing but
  // silence left to read.
  ASSERT_TRUE(source->Write(0, silence.data(), 400));
  device.Pump(1000);
  EXPECT_NEAR(Measure(device.TakeOutput()).right, 0, 0.005) << "they share the samples";
  // The duplicate must keep the shared samples alive by itself once its source is gone.
  source.reset();
  device.Pump(10);
  EXPECT_EQ(copy->GetStatus(), kAudioStatusPlaying | kAudioStatusLooping);
}

TEST_F(NullDevice, LockSplitsAWrappingRegionAndWritesOnUnlock) {
  auto buffer = device.CreateBuffer({kRate, 16, 1}, 100, 0);
  void* first = nullptr;
  void* second = nullptr;
  uint32_t firstBytes = 0, secondBytes = 0;
  // Bytes 90 to 99 make the first piece of 10, and the remaining 20 continue at the start of the
  // buffer.
  ASSERT_TRUE(buffer->Lock(90, 30, &first, &firstBytes, &second, &secondBytes));
  EXPECT_EQ(firstBytes, 10u);
  EXPECT_EQ(secondBytes, 20u);
  // The refused call is given the same variables that memset uses next, so a refusal must leave
  // them untouched.
  EXPECT_FALSE(buffer->Lock(0, 2, &first, &firstBytes, &second, &secondBytes)) << "one lock at a time";
  std::memset(first, 0x11, firstBytes);
  std::memset(second, 0x22, secondBytes);
  ASSERT_TRUE(buffer->Unlock());
  ASSERT_TRUE(buffer->Lock(0, 100, &first, &firstBytes, &second, &secondBytes));
  EXPECT_EQ(firstBytes, 100u);
  EXPECT_EQ(second, nullptr);
  const auto* bytes = static_cast<const uint8_t*>(first);
  EXPECT_EQ(bytes[0], 0x22);
  EXPECT_EQ(bytes[19], 0x22);
  // Byte 20 lies just past the wrapped piece and still holds the zero of a new buffer, so the
  // second write did not run over.
  EXPECT_EQ(bytes[20], 0);
  EXPECT_EQ(bytes[90], 0x11);
  // Released first, so that the two refusals below come from their ranges and not from a lock
  // still held.
  buffer->Unlock();
  EXPECT_FALSE(buffer->Lock(100, 2, &first, &firstBytes, &second, &secondBytes));
  EXPECT_FALSE(buffer->Lock(0, 101, &first, &firstBytes, &second, &secondBytes));
}

TEST_F(NullDevice, SumsAreClampedAndScaledByTheMasterGain) {
  const std::vector<int16_t> loud(100, 30000);
  auto a = BufferOf(device, loud, 1);
  auto b = BufferOf(device, loud, 1);
  a->Play(true);
  b->Play(true);
  device.Pump(10);
  EXPECT_EQ(device.TakeOutput(), std::vector<int16_t>(20, 32767));
  device.SetMasterGain(0.25f);
  device.Pump(10);
  // The gain acts on the sum before clamping: 60000 * 0.25 = 15000. Clamped first, the result
  // would be about 8192.
  EXPECT_EQ(device.TakeOutput(), std::vector<int16_t>(20, 15000));
}

TEST_F(NullDevice, ThreeDBuffersFollowTheListener) {
  const std::vector<int16_t> mono = SinePeriods(4, 1);
  auto buffer = BufferOf(device, mono, 1, kRate, kAudioBuffer3D);
  EXPECT_FALSE(BufferOf(device, mono, 1)->Set3DParams({})) << "a 2D buffer has no place";
  Audio3DBufferParams place;
  place.position = {10, 0, 0};
  place.minDistance = 5;
  ASSERT_TRUE(buffer->Set3DParams(place));
  buffer->Play(true);
  device.Pump(1000);
  Levels levels = Measure(device.TakeOutput());
  EXPECT_NEAR(levels.left, 0, 0.005);
  // The distance is 10 and the minimum 5, so the gain is 5 / 10 = 0.5. The source lies straight
  // along the x axis, so the left side gets nothing.
  EXPECT_NEAR(levels.right, 0.5, 0.005) << "on the right at twice the minimum distance";

  AudioListenerParams listener;
  listener.front = {0, 0, -1};  // turned round: the source is now on the left
  listener.position = {10, 0, 5};
  device.SetListener(listener);
  device.Pump(1000);
  levels = Measure(device.TakeOutput());
  EXPECT_NEAR(levels.left, 1, 0.005);
  // The source is now 5 away along z with no sideways part, so neither side is lowered. 5 equals
  // the minimum distance, so the gain is 1.
  EXPECT_NEAR(levels.right, 1, 0.005) << "straight behind, within the minimum distance";
}

TEST_F(NullDevice, ThreeDStereoSourceIsHeardAsOnePoint) {
  std::vector<int16_t> opposite;
  for (const int16_t value : SinePeriods(4, 1)) {
    opposite.push_back(value);
    opposite.push_back(int16_t(-value));
  }
  auto flat = BufferOf(device, opposite, 2);
  auto placed = BufferOf(device, opposite, 2, kRate, kAudioBuffer3D);
  placed->Play(true);
  device.Pump(500);
  const Levels levels = Measure(device.TakeOutput());
  // Levels are never negative, so a sum of zero means both sides are silent. The tight tolerance
  // holds because each pair cancels exactly in whole numbers.
  EXPECT_NEAR(levels.left + levels.right, 0, 1e-9) << "its channels cancel when downmixed";
  placed->Stop();
  flat->Play(true);
  device.Pump(500);
  EXPECT_NEAR(Measure(device.TakeOutput()).left, 1, 0.005) << "a 2D stereo source keeps its channels";
}

TEST_F(NullDevice, FrequencyIsKeptInRange) {
  auto buffer = BufferOf(device, SinePeriods(1, 1), 1, 11025);
  // Pairs of the rate set and the rate read back. Values are held between 100 and 100000, except
  // 0, which brings back the buffer's own 11025. That differs from the device's 22050, so the two
  // cannot be mixed up.
  const std::pair<uint32_t, uint32_t> cases[] = {{50, 100}, {200000, 100000}, {44100, 44100}, {0, 11025}};
  for (const auto& [set, heard] : cases) {
    buffer->SetFrequency(set);
    EXPECT_EQ(buffer->GetFrequency(), heard) << set;
  }
}

// Beyond the minimum distance the gain is minimum / distance, and the side away from the source is
// lowered by its sideways share. For position 5, 0, 5 the distance is 7.07 and the gain 0.1414;
// the left side keeps 1 - 0.707 of it, 0.0414.
TEST(Audio3DModel, GainsFromDistanceSideAndCone) {
  AudioListenerParams listener;
  struct Case {
    AudioVector position;
    float minDistance, maxDistance;
    uint32_t mode;
    bool mute;
    float left, right;
    const char* why;
  };
  const Case cases[] = {
      {{0, 0, 10}, 1, 100, kAudio3DNormal, false, 0.1f, 0.1f, "ahead: min / distance"},
      {{0, 0, -10}, 1, 100, kAudio3DNormal, false, 0.1f, 0.1f, "behind"},
      {{0, 0, 0.5f}, 1, 100, kAudio3DNormal, false, 1, 1, "inside the minimum distance"},
      {{10, 0, 0}, 1, 100, kAudio3DNormal, false, 0, 0.1f, "right side"},
      {{-10, 0, 0}, 1, 100, kAudio3DNormal, false, 0.1f, 0, "left side"},
      {{0, 0, 400}, 1, 100, kAudio3DNormal, false, 0.01f, 0.01f, "held at the maximum distance"},
      {{0, 0, 400}, 1, 100, kAudio3DNormal, true, 0, 0, "muted beyond the maximum distance"},
      {{0, 0, 400}, 1, 100, kAudio3DDisabled, true, 1, 1, "3D processing off"},
      {{5, 0, 5}, 1, 100, kAudio3DNormal, false, 0.0414f, 0.1414f, "45 degrees right"},
  };
  for (const Case& c : cases) {
    Audio3DBufferParams source;
    source.position = c.position;
    source.minDistance = c.minDistance;
    source.maxDistance = c.maxDistance;
    source.mode = c.mode;
    const Audio3DGains gains = Compute3DGains(source, listener, c.mute);
    EXPECT_NEAR(gains.left, c.left, 1e-3) << c.why;
    EXPECT_NEAR(gains.right, c.right, 1e-3) << c.why;
  }
  Audio3DBufferParams headRelative;
  headRelative.mode = kAudio3DHeadRelative;
  headRelative.position = {-2, 0, 0};
  // Far from the origin, so a head-relative position wrongly taken as a world position would shift
  // the result.
  listener.position = {100, 100, 100};
  EXPECT_NEAR(Compute3DGains(headRelative, listener, false).right, 0, 1e-6) << "left of the listener wherever it is";

  Audio3DBufferParams cone;
  cone.position = {0, 0, 10};
  // Equal to the distance, so the distance gain is 1 and the results below show the cone's effect
  // alone.
  cone.minDistance = 10;
  cone.coneOrientation = {0, 0, 1};  // facing away from the listener
  // Cone angles are full widths: 90 reaches 45 degrees to each side of the orientation and 180
  // reaches 90 degrees. The outside volume of -2000 is a factor of 0.1.
  cone.insideConeAngle = 90;
  cone.outsideConeAngle = 180;
  cone.coneOutsideVolume = -2000;
  // Back to the origin after the head-relative check, as the cone is judged by the direction from
  // source to listener.
  listener.position = {};
  EXPECT_NEAR(Compute3DGains(cone, listener, false).left, 0.1f, 1e-4) << "outside the cone";
  cone.coneOrientation = {0, 0, -1};
  EXPECT_NEAR(Compute3DGains(cone, listener, false).left, 1.0f, 1e-4) << "inside the cone";
  cone.coneOrientation = {1, 0, -1};  // 45 degrees off: the inner cone's edge
  EXPECT_NEAR(Compute3DGains(cone, listener, false).left, 1.0f, 1e-3);
  cone.coneOrientation = {1, 0, 0};  // 90 degrees off: the outer cone's edge
  EXPECT_NEAR(Compute3DGains(cone, listener, false).left, 0.1f, 1e-3);
}

TEST(NullDeviceRealTime, PlaysOnItsOwnClock) {
  CNullAudioDevice device;
  auto buffer = device.CreateBuffer({kRate, 16, 1}, 2205 * 2, 0);  // 0.1 s
  buffer->Play(false);
  device.StartRealTime();
  // A bound far above the 0.1 s needed: a clock that stands still fails the test and does not hang
  // it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (buffer->GetStatus() != 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(buffer->GetStatus(), 0u);
  device.StopRealTime();
}

TEST(NullDeviceRealTime, RingWritesLandWhileTheMixerRuns) {
  CNullAudioDevice device;
  auto ring = device.CreateBuffer({kRate, 16, 1}, 4096, 0);
  ring->Play(true);
  // From here on the mixer reads the ring while this thread writes it.
  device.StartRealTime(64);
  // Rounds of eight portions from the write cursor on, as a stream refills;
  // each round covers the whole ring with the value of that round.
  for (int16_t value = 1; value <= 40; ++value) {
    const std::vector<int16_t> portion(256, value);
    uint32_t write = 0;
    ring->GetCurrentPosition(nullptr, &write);
    for (uint32_t k = 0; k < 8; ++k) {
      // Clearing the lowest bit aligns the cursor to a 2-byte sample. Eight portions of 512 bytes
      // make the 4096 of the ring, and a portion may run over its end: from byte 4000, 96 bytes
      // fit and 416 go to the start, which Write has to split.
      ASSERT_TRUE(ring->Write(((write & ~1u) + k * 512) % 4096, portion.data(), 512));
    }
    std::this_thread::sleep_for(std::chrono::microseconds(700));
  }
  device.StopRealTime();
  // Capture starts after the mixer has stopped, so the output holds only what Pump mixes from the
  // finished ring. A sample other than 40 would be left from an earlier round.
  device.SetCapture(true);
  device.Pump(3000);
  EXPECT_EQ(device.TakeOutput(), std::vector<int16_t>(6000, 40)) << "no write was lost or torn";
}

TEST(AudioDevices, DefaultOutputIsAlwaysListedAndOpens) {
  const std::vector<AudioDeviceInfo> devices = EnumerateAudioDevices();
  ASSERT_FALSE(devices.empty());
  EXPECT_EQ(devices[0].description, "Primary Sound Driver");
  auto device = CreateAudioDevice(0);
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(device->HardwareBuffers(), 0u);
  EXPECT_FALSE(device->HasReverbExtensions());
  // Each refusal breaks one rule: 24 bits, a rate below 100, three channels, and 3 bytes where a
  // 16-bit stereo frame needs 4. The accepted buffer sits on the limits, with the highest rate and
  // a single frame of 2 bytes.
  EXPECT_EQ(device->CreateBuffer({kRate, 24, 1}, 100, 0), nullptr);
  EXPECT_EQ(device->CreateBuffer({50, 16, 1}, 100, 0), nullptr);
  EXPECT_EQ(device->CreateBuffer({kRate, 16, 3}, 100, 0), nullptr);
  EXPECT_EQ(device->CreateBuffer({kRate, 16, 2}, 3, 0), nullptr);
  EXPECT_NE(device->CreateBuffer({100000, 8, 2}, 2, 0), nullptr);
}

}  // namespace
