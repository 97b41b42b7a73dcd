#include "video/Movie.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "display/Surface.h"
#include "platform/audio/NullAudioDevice.h"
#include "tests/Deadline.h"
#include "tests/TestFolder.h"
#include "tests/video/MovieFixtures.h"
#include "video/MoviePixels.h"
#include "video/YvmPacing.h"
#include "video/YvmWriter.h"

namespace {

using namespace moviefixtures;

constexpr int kSide = 16;

// A movie of `frames` equal pictures at 100 frames per second, so whichever
// frame is shown, its pixels are known; with a sound, at 25 frames per second.
std::string WriteMovie(const TestFolder& folder, int frames, int width = kSide, int height = kSide,
                       const Sound* sound = nullptr) {
  const std::vector<uint8_t> jpeg = EncodeJpeg(Picture(width, height, 3), width, height);
  CYvmWriter writer({width, height, sound ? 8 : 2, 1, sound != nullptr, false});
  for (int n = 0; n < frames; ++n) {
    writer.BeginFrame();
    writer.AddChunk("JP", 0, jpeg);
    if (sound) writer.AddChunk("AA", 0, sound->Chunk(n));
    writer.EndFrame();
  }
  const std::string path = (folder.Path() / ("movie" + std::to_string(frames) + ".yvm")).string();
  EXPECT_TRUE(writer.WriteFile(path));
  return path;
}

uint16_t At(const CMemorySurface& surface, int x, int y) {
  return reinterpret_cast<const uint16_t*>(surface.pixels)[y * surface.pitch + x];
}

TEST(YvmMovie, OpenFailuresAndSoundTracksThrowTheirTexts) {
  CYvmMovie movie;
  try {
    movie.Open("no-such-movie.yvm");
    FAIL() << "no exception";
  } catch (const Talmor::CMovieException& failure) {
    EXPECT_STREQ(failure.what(), "CYvmMovie::Open : error opening Yvm file");
  }
  EXPECT_THROW(movie.SoundTrack(1), Talmor::CYvmMovieException);
  EXPECT_EQ(movie.GetSoundTrack(), 1u);
  // A movie that is not open does nothing.
  movie.WaitFrame();
  movie.Stop();
  EXPECT_EQ(movie.GetState(), kMovieStopped);
}

// The frame surface is sized from the header, so a damaged header is refused
// before anything is allocated from it.
TEST(YvmMovie, AHeaderWithoutAPictureOrWithOneTooLargeToHoldIsUnreadable) {
  TestFolder folder;
  for (const auto& [width, height] : std::vector<std::pair<int, int>>{{0, 16}, {16, 0}, {65535, 65535}, {8192, 2049}}) {
    CYvmWriter writer({width, height, 2, 1, false, false});
    writer.BeginFrame();
    writer.AddChunk("JP", 0, std::vector<uint8_t>(16, 0));
    writer.EndFrame();
    const std::string path = (folder.Path() / "damaged.yvm").string();
    ASSERT_TRUE(writer.WriteFile(path));
    CYvmMovie movie;
    EXPECT_THROW(movie.Open(path), Talmor::CYvmMovieException) << width << "x" << height;
    EXPECT_EQ(movie.GetFrameSurface(), nullptr);
  }
}

TEST(YvmMovie, TextureRectangleCoversTheMovieInAPowerOfTwoSurface) {
  TestFolder folder;
  CYvmMovie movie;
  movie.Open(WriteMovie(folder, 1, 640, 480));
  EXPECT_EQ(movie.GetWidth(), 640);
  EXPECT_EQ(movie.GetHeight(), 480);
  EXPECT_FLOAT_EQ(movie.GetFps(), 100.0f);
  EXPECT_EQ(movie.Play(), kYvmOk);
  const MovieTexRect rect = movie.GetTexRect();
  EXPECT_FLOAT_EQ(rect.left, 0.0f);
  EXPECT_FLOAT_EQ(rect.top, 0.0f);
  EXPECT_FLOAT_EQ(rect.right, 0.625f);
  EXPECT_FLOAT_EQ(rect.bottom, 0.9375f);
  movie.Close();
  EXPECT_EQ(movie.GetFrameSurface(), nullptr);
}

TEST(YvmMovie, PresentsClippedToTheTargetWithBlackBorders) {
  TestFolder folder;
  CYvmMovie movie;
  movie.Open(WriteMovie(folder, 200));
  CMemorySurface screen(20, 12, CPixelFormat(PIXEL_R5G6B5));
  std::fill_n(static_cast<uint16_t*>(screen.pixels), 20 * 12, uint16_t(0xFFFF));
  const CRect rect(8, 2, 8 + kSide - 1, 2 + kSide - 1);  // passes the right and bottom edges

  movie.Present(screen, rect, true);
  EXPECT_EQ(At(screen, 0, 0), 0xFFFF) << "nothing before the first frame, not even borders";

  ASSERT_EQ(movie.Play(), kYvmOk);
  ASSERT_TRUE(WaitUntil([&] {
    movie.WaitFrame();
    return movie.GetCurrentFrame() > 0;
  }));
  // WaitFrame saw a frame; wait for the next so that one is ready to present.
  movie.WaitFrame();
  movie.Present(screen, rect, true);

  // The visible 12 x 10 pixels: the movie's top-left part.
  const std::vector<uint8_t> bgr = DecodeJpegBgr(EncodeJpeg(Picture(kSide, kSide, 3), kSide, kSide));
  std::vector<uint8_t> visible;
  for (int y = 0; y < 10; ++y) visible.insert(visible.end(), &bgr[size_t(y * kSide * 3)], &bgr[size_t(y * kSide * 3 + 12 * 3)]);
  std::vector<uint16_t> expected(12 * 10);
  ConvertRGB24ToRGB565Dither(visible.data(), expected.data(), 12, 10, 12);
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 20; ++x) {
      const bool movieHere = x >= 8 && y >= 2;
      const bool band = y <= 2 || x <= 8;
      if (movieHere) {
        EXPECT_EQ(At(screen, x, y), expected[size_t((y - 2) * 12 + (x - 8))]) << x << "," << y;
      } else if (band) {
        EXPECT_EQ(At(screen, x, y), 0) << x << "," << y;
      }
    }
  }
  movie.Close();
}

TEST(YvmMovie, FullScreenRectangleFillsNoBorder) {
  TestFolder folder;
  CYvmMovie movie;
  movie.Open(WriteMovie(folder, 200));
  CMemorySurface screen(kSide, kSide, CPixelFormat(PIXEL_X8R8G8B8));
  ASSERT_EQ(movie.Play(), kYvmOk);
  ASSERT_TRUE(WaitUntil([&] {
    movie.WaitFrame();
    return movie.GetCurrentFrame() > 0;
  }));
  movie.WaitFrame();
  movie.Present(screen, CRect(0, 0, kSide - 1, kSide - 1), true);
  std::vector<uint32_t> expected(kSide * kSide);
  const std::vector<uint8_t> bgr = DecodeJpegBgr(EncodeJpeg(Picture(kSide, kSide, 3), kSide, kSide));
  ConvertRGB24ToARGB32(bgr.data(), expected.data(), kSide, kSide, kSide);
  EXPECT_EQ(std::vector<uint32_t>(static_cast<uint32_t*>(screen.pixels), static_cast<uint32_t*>(screen.pixels) + kSide * kSide),
            expected);
}

TEST(YvmMovie, EndOfTheMovieStopsIt) {
  TestFolder folder;
  CYvmMovie movie;
  movie.Open(WriteMovie(folder, 5));
  ASSERT_EQ(movie.Play(), kYvmOk);
  EXPECT_EQ(movie.GetState(), kMoviePlaying);
  movie.Pause(true);
  EXPECT_EQ(movie.GetState(), kMoviePaused);
  movie.Pause(false);
  ASSERT_TRUE(WaitUntil([&] {
    movie.WaitFrame();
    return movie.GetState() == kMovieStopped;
  }));
  EXPECT_EQ(movie.GetCurrentFrame(), 5);
  EXPECT_FLOAT_EQ(movie.GetDuration(), 0.05f);
}

// The game pumps one frame period of sound, then waits for the frame it
// calls for. The player counts a frame before its feeder has written the
// next sound buffer and signalled it, and a busy mixer (its lock held in long
// stretches) stalls that write: a wait that takes a frame on its count leaves
// its signal behind, and the next wait must not end on it without a frame.
TEST(YvmMovie, EachPumpedFramePeriodBringsOneFrameWhileTheMixerIsBusy) {
  constexpr int kFrames = 60;
  constexpr uint32_t kSamplesPerFrame = 882;  // 441 code bytes of mono sound at 22,050 Hz
  plat::CNullAudioDevice device;
  plat::AudioFormat format;
  format.rate = 22050;
  device.SetPrimaryFormat(format);
  SetMovieAudioDevice(&device);
  TestFolder folder;
  const Sound sound = MakeSound(kFrames, 441, false);
  CYvmMovie movie;
  movie.Open(WriteMovie(folder, kFrames, kSide, kSide, &sound));
  ASSERT_EQ(movie.Play(), kYvmOk);
  std::atomic<bool> finished{false};
  std::thread busyMixer([&] {
    while (!finished) {
      {
        std::lock_guard<std::mutex> hold(device.Mixer().Lock());
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
      }
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
  });
  movie.WaitFrame();
  EXPECT_EQ(movie.GetCurrentFrame(), 1) << "frame 0 is decoded as the movie starts";
  for (int frame = 2; frame <= kFrames; ++frame) {
    device.Pump(kSamplesPerFrame);
    // Every other game frame comes late, once the player may have counted its frame.
    if (frame % 2 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(6));
    movie.WaitFrame();
    EXPECT_EQ(movie.GetCurrentFrame(), frame);
  }
  finished = true;
  busyMixer.join();
  movie.Close();
  SetMovieAudioDevice(nullptr);
}

}  // namespace
