// The player's surface and window outputs, its stretched output, and a movie
// shown on a display by the player's own thread, with and without its
// DirectDraw library.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "display/Surface.h"
#include "tests/Deadline.h"
#include "tests/TestFolder.h"
#include "tests/display/HeadlessDisplayFixture.h"
#include "tests/video/MovieFixtures.h"
#include "video/DirectDrawManager.h"
#include "video/IxEncoder.h"
#include "video/MoviePixels.h"
#include "video/YvmPlayer.h"
#include "video/YvmWriter.h"

namespace {

using namespace moviefixtures;

// Fills outputs before decoding, so bytes the player left alone can be told apart; two of them
// read as the 16-bit pixel 0xABAB.
constexpr uint8_t kGuard = 0xAB;

// A movie of `frames` pictures, own-format (IX) or JPEG, without sound.
std::vector<uint8_t> BuildMovie(int width, int height, int frames, bool ix) {
  // The third header field is the frame time: 0 plays at 15 frames a second. One track is
  // announced, without sound.
  CYvmWriter writer({width, height, 0, 1, false, false});
  for (int n = 0; n < frames; ++n) {
    const std::vector<uint8_t> rgb = Picture(width, height, n);
    writer.BeginFrame();
    if (ix) {
      // The last two arguments match those in DecodeIx, so a frame of this movie can be compared
      // with DecodeIx of the same picture.
      writer.AddChunk("IX", 0, IxEncodeFrame(rgb.data(), width, height, 80, nullptr));
    } else {
      writer.AddChunk("JP", 0, EncodeJpeg(rgb, width, height));
    }
    writer.EndFrame();
  }
  return writer.Bytes();
}

// A player over the movie in memory, paced by a timer the test ticks.
struct Player {
  // Declared before the player, and so destroyed after it, because Open is handed a pointer into
  // these bytes.
  std::vector<uint8_t> movie;
  // Shared with the FakeTimer that the player owns, which leaves the test a handle on the timer.
  std::shared_ptr<TimerLog> timer = std::make_shared<TimerLog>();
  CYvmPlayer player;

  Player(std::vector<uint8_t> bytes, int pixelFormat) : movie(std::move(bytes)) {
    // Pacing is set before Open. The result is checked with EXPECT because gtest's ASSERT macros
    // return from the function, which a constructor does not allow.
    player.SetPacing(nullptr, std::make_unique<FakeTimer>(timer));
    EXPECT_EQ(player.Open(movie.data(), movie.size(), pixelFormat), kYvmOk);
  }
};

// The own-format picture of an IX key frame, as the codec decodes it.
std::vector<uint8_t> DecodeIx(const std::vector<uint8_t>& rgb, int width, int height, ix::Format format, int bytes) {
  const std::vector<uint8_t> payload = IxEncodeFrame(rgb.data(), width, height, 80, nullptr);
  CIxDecoder codec;
  // Height comes before width here, the reverse of this helper's own parameters.
  EXPECT_TRUE(codec.SetOutputFormat(format, height, width));
  // A key frame builds on no earlier picture, so a blank reference of the same size will do.
  std::vector<uint8_t> reference(size_t(width * height * bytes), 0), picture(reference.size(), 0);
  codec.DecodeFrame(payload.data(), payload.size(), reference.data(), picture.data());
  return picture;
}

TEST(YvmPlayerOutputs, SurfaceOutputCopiesAtTheBlitOffsetClippedToTheSurface) {
  constexpr int kSide = 16;
  // Format 0 leaves the pixel format open until Start takes it from the surface.
  Player playing(BuildMovie(kSide, kSide, 2, true), 0);
  CMemorySurface surface(20, 12, CPixelFormat(PIXEL_R5G6B5));
  std::memset(surface.pixels, kGuard, 20 * 12 * 2);
  // A 16x16 picture at (8, 2) reaches to column 24 and row 18 of a 20x12 surface, so 4 columns and
  // 6 rows must be cut off and only 12 by 10 pixels may land.
  playing.player.SetBlitOffset(8, 2);
  ASSERT_EQ(playing.player.Start(&surface, kYvmOutputSurface, 16), kYvmOk);
  EXPECT_EQ(playing.player.PixelFormat(), 16) << "the surface's format is the player's";
  ASSERT_EQ(playing.player.DecodeFrame(0, nullptr, 0), kYvmOk);
  const std::vector<uint8_t> picture = DecodeIx(Picture(kSide, kSide, 0), kSide, kSide, ix::Format::Rgb565, 2);
  const auto* pixels = static_cast<const uint16_t*>(surface.pixels);
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 20; ++x) {
      uint16_t expected = kGuard << 8 | kGuard;
      // Surface pixel (8, 2) is the picture's first pixel, and (19, 11) is its pixel (11, 9), at
      // byte (9 * 16 + 11) * 2 = 310. Everything left of or above the offset must still hold the
      // guard.
      if (x >= 8 && y >= 2) std::memcpy(&expected, &picture[size_t(((y - 2) * kSide + (x - 8)) * 2)], 2);
      ASSERT_EQ(pixels[y * 20 + x], expected) << x << "," << y;
    }
  }
}

TEST(YvmPlayerOutputs, JpegPicturesAreConvertedToTheSurfacesFormat) {
  constexpr int kSide = 16;
  Player playing(BuildMovie(kSide, kSide, 1, false), 0);
  CMemorySurface surface(kSide, kSide, CPixelFormat(PIXEL_R5G5B5));
  ASSERT_EQ(playing.player.Start(&surface, kYvmOutputSurface, 16), kYvmOk);
  // Start was asked for 16 bits, but the surface's 5-5-5 layout decides and is reported as 15.
  EXPECT_EQ(playing.player.PixelFormat(), 15);
  ASSERT_EQ(playing.player.DecodeFrame(0, nullptr, 0), kYvmOk);
  // JPEG loses detail, so the expected pixels come from decoding the same compressed picture, not
  // from the original. They then go through the dithering converter, since a plain conversion
  // could differ in the low bits.
  const std::vector<uint8_t> bgr = DecodeJpegBgr(EncodeJpeg(Picture(kSide, kSide, 0), kSide, kSide));
  std::vector<uint16_t> expected(kSide * kSide);
  ConvertRGB24ToRGB555Dither(bgr.data(), expected.data(), kSide, kSide, kSide);
  EXPECT_EQ(std::vector<uint16_t>(static_cast<uint16_t*>(surface.pixels), static_cast<uint16_t*>(surface.pixels) + kSide * kSide),
            expected);
}

// The picture is scaled by target / 640 in both directions while the output keeps the full screen
// size. Sixteen rows at 800 / 640 give 20, fifteen at 1024 / 640 give 24, and 520 would give 650,
// which is cut to the output's 600.
TEST(YvmPlayerOutputs, StretchedPicturesNeverPassTheOutput) {
  struct Case {
    int target, height;
    int outputWidth, outputHeight, stretchedRows;
  };
  for (const Case& c : {Case{800, 16, 800, 600, 20}, Case{1024, 15, 1024, 768, 24}, Case{800, 520, 800, 600, 600}}) {
    SCOPED_TRACE(std::to_string(c.target) + " from 640x" + std::to_string(c.height));
    Player playing(BuildMovie(640, c.height, 1, false), 0);
    ASSERT_TRUE(playing.player.SetScaleTarget(c.target));
    ASSERT_EQ(playing.player.SetPixelFormat(16), kYvmOk);
    EXPECT_EQ(playing.player.OutputWidth(), c.outputWidth);
    EXPECT_EQ(playing.player.OutputHeight(), c.outputHeight);
    const size_t bytes = size_t(c.outputWidth) * size_t(c.outputHeight) * 2;
    // Sixty-four guard bytes follow the output, so a write past its last row shows up in the count
    // below.
    std::vector<uint8_t> output(bytes + 64, kGuard);
    ASSERT_EQ(playing.player.Start(output.data(), kYvmOutputMemory, 16), kYvmOk);
    ASSERT_EQ(playing.player.DecodeFrame(0, nullptr, 0), kYvmOk);
    EXPECT_EQ(std::count(output.begin() + std::ptrdiff_t(bytes), output.end(), kGuard), 64) << "nothing past the output";
    const size_t rowBytes = size_t(c.outputWidth) * 2;
    // A row counts as touched when at least one of its bytes differs from the guard. Single
    // picture bytes may happen to equal the guard, so the whole row is counted.
    const auto rowTouched = [&](int row) {
      return std::count(output.begin() + std::ptrdiff_t(row * rowBytes), output.begin() + std::ptrdiff_t((row + 1) * rowBytes), kGuard) !=
             std::ptrdiff_t(rowBytes);
    };
    EXPECT_TRUE(rowTouched(c.stretchedRows - 1));
    // When the picture fills the output there is no next row to look at; only the guard tail lies
    // behind it.
    if (c.stretchedRows < c.outputHeight) {
      EXPECT_FALSE(rowTouched(c.stretchedRows));
    }
  }
  // Into surfaces: one wide enough takes the stretched rows, one narrower none.
  for (const int width : {800, 700}) {
    Player playing(BuildMovie(640, 16, 1, false), 0);
    ASSERT_TRUE(playing.player.SetScaleTarget(800));
    CMemorySurface surface(uint32_t(width), 30, CPixelFormat(PIXEL_R5G6B5));
    std::memset(surface.pixels, kGuard, size_t(width) * 30 * 2);
    ASSERT_EQ(playing.player.Start(&surface, kYvmOutputSurface, 16), kYvmOk);
    ASSERT_EQ(playing.player.DecodeFrame(0, nullptr, 0), kYvmOk);
    const auto* bytes = static_cast<const uint8_t*>(surface.pixels);
    const size_t rowBytes = size_t(width) * 2;
    int rowsWritten = 0;
    for (size_t row = 0; row < 30; ++row) {
      // The comparison adds 1 for each row holding a byte other than the guard. The 30 rows leave
      // 10 spare below the 20 stretched ones.
      rowsWritten += std::count(bytes + row * rowBytes, bytes + (row + 1) * rowBytes, kGuard) != std::ptrdiff_t(rowBytes);
    }
    EXPECT_EQ(rowsWritten, width == 800 ? 20 : 0) << width << " pixels wide";
  }

  // SetScaleTarget accepts 800 whatever the picture's width; the 320-pixel picture is turned down
  // only by Start. A target of 640 is refused at once.
  Player narrow(BuildMovie(320, 16, 1, false), 16);
  ASSERT_TRUE(narrow.player.SetScaleTarget(800));
  EXPECT_FALSE(narrow.player.SetScaleTarget(640));
  std::vector<uint8_t> output(800 * 600 * 2);
  EXPECT_EQ(narrow.player.Start(output.data(), kYvmOutputMemory, 16), kYvmInvalidArgument)
      << "only 640-pixel pictures stretch";
}

TEST(YvmPlayerOutputs, AMaskPlaneLaysThePictureOverTheOwnersBackground) {
  constexpr int kSide = 16;
  const std::vector<uint8_t> rgb = Picture(kSide, kSide, 0);
  const std::vector<uint8_t> payload = IxEncodeFrame(rgb.data(), kSide, kSide, 80, nullptr);
  CYvmWriter writer({kSide, kSide, 0, 1, false, false});
  // Both frames carry the same picture and only the first has a mask plane, so any difference
  // between the two outputs comes from the mask.
  for (bool masked : {true, false}) {
    writer.BeginFrame();
    writer.AddChunk("IX", 0, payload);
    // The first half of the pixels keeps the background, the second shows the picture.
    if (masked) writer.AddChunk("AL", 0, {127, 0, 127, 31});
    writer.EndFrame();
  }
  Player playing(writer.Bytes(), 16);
  // The callback hands out a raw pointer to these pixels, so they must stay alive while frames are
  // decoded.
  const std::vector<uint16_t> background(20 * kSide, 0x1234);  // a pitch of 20 pixels
  struct Call {
    uintptr_t data;
    int stage, pitch;
  };
  std::vector<Call> calls;
  playing.player.SetMaskCallback([&](uintptr_t data, int stage, YvmMaskInfo& info) {
    // The pitch is noted before stage 0 overwrites info, so the log holds what the player passed
    // in.
    calls.push_back({data, stage, info.pitch});
    // Stage 0 asks for the background, and the owner answers through info; at stage 1 info is left
    // as it came.
    if (stage == 0) info = {20, background.data()};
  });
  std::vector<uint16_t> output(kSide * kSide, 0);
  ASSERT_EQ(playing.player.Start(output.data(), kYvmOutputMemory, 16), kYvmOk);
  ASSERT_EQ(playing.player.DecodeFrame(0, nullptr, 0), kYvmOk);
  std::vector<uint16_t> picture(kSide * kSide);
  const std::vector<uint8_t> decoded = DecodeIx(rgb, kSide, kSide, ix::Format::Rgb565, 2);
  std::memcpy(picture.data(), decoded.data(), decoded.size());
  std::vector<uint16_t> expected(picture);
  // Half of 256 pixels is 128, the top 8 rows, which must show the background value.
  std::fill_n(expected.begin(), kSide * kSide / 2, 0x1234);
  EXPECT_EQ(output, expected);
  ASSERT_EQ(calls.size(), 2u);
  // The meaning of data depends on the stage: the length of the picture's payload at stage 0, the
  // address of the output at stage 1.
  EXPECT_EQ(calls[0].data, payload.size());
  EXPECT_EQ(calls[0].stage, 0);
  EXPECT_EQ(calls[1].data, uintptr_t(output.data()));
  EXPECT_EQ(calls[1].stage, 1);
  EXPECT_EQ(calls[1].pitch, kSide);

  ASSERT_EQ(playing.player.DecodeFrame(1, nullptr, 0), kYvmOk);
  EXPECT_EQ(calls.size(), 2u) << "a frame without a mask plane asks for no background";
  // The unmasked frame covers the whole output, including the rows that held the background.
  EXPECT_EQ(output, picture);
}

// OpenInWindow takes a path, so these tests write their movie to a folder first. They then drive
// the player by ticking its timer and watch the display's flip counter, since the picture is shown
// by another thread.
class YvmPlayerWindow : public HeadlessDisplayFixture {
 protected:
  // Each call writes to the same path and replaces the earlier movie, so call it again only once
  // the player reading that file is closed.
  std::string WriteMovie(int frames) {
    const std::vector<uint8_t> bytes = BuildMovie(16, 16, frames, false);
    const std::string path = (m_folder.Path() / "movie.yvm").string();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    return path;
  }
  // Ticks the timer, one frame period at a time, until the display has shown
  // `flips` more frames (the first tick after the start decodes nothing).
  bool TickUntilShown(TimerLog& timer, int flips) {
    for (int ticks = 0, shown = 0; ticks < 10; ++ticks) {
      // Read before the tick; read afterwards, it could already include the new flip, and the wait
      // would run out.
      const int before = m_display->FlipCount();
      timer.Tick();
      if (WaitUntil([&] { return m_display->FlipCount() > before; }, std::chrono::milliseconds(200)) && ++shown == flips) {
        return true;
      }
    }
    return false;
  }
  TestFolder m_folder;
};

TEST_F(YvmPlayerWindow, APictureOfItsOwnIsShownOnTheDisplay) {
  auto timer = std::make_shared<TimerLog>();
  CYvmPlayer player;
  player.SetPacing(nullptr, std::make_unique<FakeTimer>(timer));
  // Fifty frames outlast the ten ticks at most, so the movie cannot end while the test waits.
  ASSERT_EQ(player.OpenInWindow(WriteMovie(50).c_str(), m_display, 0), kYvmOk);
  EXPECT_EQ(player.PixelFormat(), 15) << "a 16-bit picture of its own is 5-5-5";
  ASSERT_TRUE(TickUntilShown(*timer, 2));
  // Closing first ends playback, so the player shows no further picture while the frame is read
  // back.
  player.Close();
  EXPECT_FALSE(player.IsRunning());
  plat::FrameImage image;
  ASSERT_TRUE(m_display->ReadFrame(image));
  EXPECT_EQ(image.width, 16);
  EXPECT_NE(image.pixels[15 * 16 + 15], 0u) << "the gradient's bright corner";
}

TEST_F(YvmPlayerWindow, ThroughItsDirectDrawLibraryInAWindow) {
  auto timer = std::make_shared<TimerLog>();
  CYvmPlayer player;
  // The library is attached before the movie is opened. The other window test skips this call and
  // so gets a picture of the player's own.
  ASSERT_EQ(player.Attach(kYvmLibraryVersion, kYvmMakeDirectDraw), kYvmOk);
  ASSERT_TRUE(player.SetWindowPlacement(true));
  player.SetPacing(nullptr, std::make_unique<FakeTimer>(timer));
  ASSERT_EQ(player.OpenInWindow(WriteMovie(50).c_str(), m_display, 0), kYvmOk);
  EXPECT_EQ(player.PixelFormat(), 32) << "a window takes the desktop's depth";
  EXPECT_FALSE(m_display->Shape().fullScreen);
  EXPECT_EQ(m_display->Shape().width, 16);
  ASSERT_TRUE(TickUntilShown(*timer, 2));
  player.Close();
  plat::FrameImage image;
  ASSERT_TRUE(m_display->ReadFrame(image));
  EXPECT_NE(image.pixels[15 * 16 + 15], 0u);

  CYvmPlayer refused;
  // Without a display the open fails even though the movie exists.
  EXPECT_EQ(refused.OpenInWindow(WriteMovie(2).c_str(), nullptr, 0), kYvmWindowFailure);
  // The same player is used again, so this result also follows a failed open.
  EXPECT_EQ(refused.OpenInWindow((m_folder.Path() / "absent.yvm").string().c_str(), m_display, 0), kYvmWrongState);
}

}  // namespace
