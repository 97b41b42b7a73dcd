// A movie whose sound plays as a stream of the sound library: the stream's
// first read takes frame 0 with its 32 portions, each later refill decodes
// one frame, and the player's controls act on the stream.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "tests/sound/SoundLibraryFixture.h"
#include "tests/video/MovieFixtures.h"
#include "video/YvmPlayer.h"
#include "video/YvmWriter.h"

namespace {

using namespace moviefixtures;

constexpr int kSide = 16, kFrames = 12, kPortion = 200;

// The fifth header field marks the movie as having sound. With a single track the sound is read
// from channel 0, so the AA chunks are added there.
std::vector<uint8_t> MovieWithSound() {
  const Sound sound = MakeSound(kFrames, kPortion, false);
  CYvmWriter writer({kSide, kSide, 0, 1, true, false});
  for (int n = 0; n < kFrames; ++n) {
    writer.BeginFrame();
    writer.AddChunk("JP", 0, EncodeJpeg(Picture(kSide, kSide, n), kSide, kSide));
    writer.AddChunk("AA", 0, sound.Chunk(n));
    writer.EndFrame();
  }
  return writer.Bytes();
}

using YvmPlayerSoundLibrary = SoundLibrary;

TEST_F(YvmPlayerSoundLibrary, EachRefillOfTheStreamDecodesOneFrame) {
  Open();  // refills run when the test polls
  const std::vector<uint8_t> movie = MovieWithSound();
  CYvmPlayer player;
  // The manager is passed in before Open; Start then finds it and plays the sound as one of its
  // streams.
  ASSERT_EQ(player.Attach(kYvmLibraryVersion, 0, &manager), kYvmOk);
  ASSERT_EQ(player.Open(movie.data(), movie.size(), 0), kYvmOk);
  std::atomic<int> frames{0};
  // The callback holds a reference to the counter, so playback must be closed before the counter
  // goes out of scope.
  player.SetFrameCallback([&] { ++frames; });
  std::vector<uint8_t> output(kSide * kSide * 4);
  // Start itself runs the stream's first read, so one frame is decoded before the first Step.
  ASSERT_EQ(player.Start(output.data(), kYvmOutputMemory, 16), kYvmOk);
  ASSERT_TRUE(player.SoundThroughLibrary());
  EXPECT_EQ(player.CurrentFrame(), 1) << "the stream's first read took frame 0 with its 32 portions";
  EXPECT_EQ(frames, 1);
  bool stereo = true;
  int rate = 0;
  ASSERT_TRUE(player.GetAudioFormat(stereo, rate));
  EXPECT_FALSE(stereo);
  EXPECT_EQ(rate, 22050);
  EXPECT_TRUE(player.SetVolume(50));

  player.Pause();
  for (int tick = 0; tick < 20; ++tick) Step();
  EXPECT_EQ(player.CurrentFrame(), 1) << "a paused stream reads nothing";
  player.Resume();
  // The limit of 400 steps keeps a stalled stream from hanging the test; the loop normally ends at
  // frame 12.
  for (int tick = 0; tick < 400 && player.CurrentFrame() < kFrames; ++tick) Step();
  EXPECT_EQ(player.CurrentFrame(), kFrames);
  // One event came from Start and eleven from refills, twelve in all.
  EXPECT_EQ(frames, kFrames) << "one frame event per refill";
  player.Close();
  EXPECT_FALSE(player.SoundThroughLibrary());
  EXPECT_EQ(manager.GetInstance(0), nullptr) << "the stream was closed with the movie";
}

TEST_F(YvmPlayerSoundLibrary, WithLibrariesOutOfUseTheSoundKeepsToItsOwnOutput) {
  const std::vector<uint8_t> movie = MovieWithSound();
  CYvmPlayer player;
  ASSERT_EQ(player.Attach(kYvmLibraryVersion, 0, &manager), kYvmOk);
  // The manager stays attached, but turning libraries off before Open keeps Start from using it.
  ASSERT_TRUE(player.SetUseLibraries(0));
  auto timer = std::make_shared<TimerLog>();
  player.SetPacing(nullptr, std::make_unique<FakeTimer>(timer));
  ASSERT_EQ(player.Open(movie.data(), movie.size(), 0), kYvmOk);
  std::vector<uint8_t> output(kSide * kSide * 4);
  player.Start(output.data(), kYvmOutputMemory, 16);
  EXPECT_FALSE(player.SoundThroughLibrary()) << "libraries are not in use";
  player.Close();
}

}  // namespace
