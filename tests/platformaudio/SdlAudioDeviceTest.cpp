/*
 * Plays a tenth of a second through a real SDL output, waits for the end, then changes the
 * output's format and plays the same buffer again, which must survive the reopening.
 */
#include "platform/audio/SdlAudioDevice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace plat;

// Waits until the buffer stops playing; false when it still plays after five seconds.
bool WaitForEnd(const CAudioBuffer& buffer) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (buffer.GetStatus() != 0) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

TEST(SdlAudioDevice, PlaysBuffersOnSdlsAudioThread) {
  auto device = CSdlAudioDevice::Open("");
  if (!device) GTEST_SKIP() << "no SDL audio output here: " << SDL_GetError();
  // 2205 frames of 4 bytes, two 16-bit channels each, last 2205 / 22050 = 0.1 s.
  auto buffer = device->CreateBuffer({22050, 16, 2}, 2205 * 4, 0);  // 0.1 s
  buffer->Play(false);
  EXPECT_TRUE(WaitForEnd(*buffer));
  uint32_t play = 0;
  buffer->GetCurrentPosition(&play, nullptr);
  // Played to its end without looping, the buffer reports its full byte length, not 0.
  EXPECT_EQ(play, buffer->GetBytes());

  ASSERT_TRUE(device->SetPrimaryFormat({44100, 16, 2})) << "reopens the output at the new rate";
  EXPECT_EQ(device->GetPrimaryFormat().rate, 44100u);
  buffer->Play(false);
  EXPECT_TRUE(WaitForEnd(*buffer));
  EXPECT_FALSE(device->SetPrimaryFormat({22050, 12, 2}));
}

}  // namespace
