#pragma once

// The sound library on the null device, with the millisecond clock stepped
// by hand and sources held in memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <vector>

#include "platform/audio/NullAudioDevice.h"
#include "platform/system/Time.h"
#include "sound/SoundManager.h"

// A PCM source in memory behind the library's callbacks.
struct MemorySource {
  std::vector<uint8_t> data;
  uint32_t rate = 22050, bits = 16, channels = 2;
  size_t position = 0;
  int opens = 0, reads = 0, closes = 0;
  bool failOpen = false;
  size_t failReadsFrom = SIZE_MAX;  // bytes read before every read fails
  uint64_t bytesRead = 0;

  static int Open(const char*, uint32_t* bytes, uint32_t* rate, uint32_t* bits, uint32_t* channels, void* user) {
    auto* source = static_cast<MemorySource*>(user);
    ++source->opens;
    if (source->failOpen) return 0;
    source->position = 0;
    *bytes = uint32_t(source->data.size());
    *rate = source->rate;
    *bits = source->bits;
    *channels = source->channels;
    return 1;
  }
  static int Read(void* destination, uint32_t count, void* user) {
    auto* source = static_cast<MemorySource*>(user);
    ++source->reads;
    if (source->bytesRead + count > source->failReadsFrom) return 0;
    if (source->position + count > source->data.size()) return 0;
    std::memcpy(destination, source->data.data() + source->position, count);
    source->position += count;
    source->bytesRead += count;
    return 1;
  }
  static int Seek(int offset, int mode, void* user) {
    auto* source = static_cast<MemorySource*>(user);
    if (mode == kSoundSeekStart)
      source->position = size_t(offset);
    else if (mode == kSoundSeekCurrent)
      source->position += size_t(offset);
    else
      return -1;
    return int(source->position);
  }
  static int Close(void* user) {
    ++static_cast<MemorySource*>(user)->closes;
    return 1;
  }
};

// Stereo 16-bit samples that are never 0 and differ frame by frame, so
// the mix shows exactly which frame of the source it played.
inline std::vector<uint8_t> CountingPcm(size_t frames) {
  std::vector<uint8_t> bytes(frames * 4);
  for (size_t i = 0; i < frames; ++i) {
    const auto left = int16_t(1 + i % 30000);
    const auto right = int16_t(-1 - int(i % 30000));
    std::memcpy(&bytes[i * 4], &left, 2);
    std::memcpy(&bytes[i * 4 + 2], &right, 2);
  }
  return bytes;
}

inline std::atomic<uint32_t> g_fakeNow{1000};

class SoundLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    g_fakeNow = 1000;
    plat::SetTimeMillisecondsForTests([]() -> uint32_t { return g_fakeNow.load(); });
    manager.SetDeviceFactory([this](size_t) {
      auto device = std::make_unique<plat::CNullAudioDevice>();
      device->SetCapture(true);
      this->device = device.get();
      return std::unique_ptr<plat::CAudioDevice>(std::move(device));
    });
    ASSERT_EQ(manager.Initialize(kSoundLibraryVersion), 1) << manager.GetErrorText();
  }
  void TearDown() override {
    for (LoadedSound& sound : sounds) {
      if (sound.size) manager.FreeSound(&sound);
    }
    if (manager.IsOpen()) manager.Close();
    plat::SetTimeMillisecondsForTests(nullptr);
  }

  // Caller-driven cues (polled by Step) unless the test asks otherwise.
  void Open(uint32_t flags = kSoundOpen2D | kSoundOpenNoCueThread) {
    ASSERT_EQ(manager.Open(this, manager.GetDevice(0), flags), 1) << manager.GetErrorText();
    manager.PollAllCues();
  }

  // One timer tick of sound: 5 ms of frames mixed, then one poll.
  void Step(uint32_t frames = 110) {
    device->Pump(frames);
    g_fakeNow += 6;
    manager.PollAllCues();
  }

  int Load(LoadedSound* sound, MemorySource* source, uint32_t flags = 0) {
    return manager.LoadSoundUser("memory", sound, MemorySource::Open, MemorySource::Read, MemorySource::Close, source,
                                 flags);
  }

  // A sound of `frames` counting frames, freed when the test ends.
  LoadedSound& LoadCounting(size_t frames, uint32_t flags = 0) {
    sources.emplace_back();
    sources.back().data = CountingPcm(frames);
    sounds.emplace_back();
    EXPECT_EQ(Load(&sounds.back(), &sources.back(), flags), 1) << manager.GetErrorText();
    return sounds.back();
  }

  static uint32_t Cursor(SoundInstance* instance) {
    uint32_t play = 0, write = 0;
    instance->buffer->GetCurrentPosition(&play, &write);
    return play;
  }

  CSoundManager manager;
  plat::CNullAudioDevice* device = nullptr;
  std::deque<MemorySource> sources;
  std::deque<LoadedSound> sounds;
};
