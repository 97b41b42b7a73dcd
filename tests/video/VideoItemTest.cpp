/*
 * Takes a video item through creation, playing, painting and destruction, with small movies
 * written into a temporary data folder. The fixture sets up the core that finds those files, and
 * the items paint into 16-bit memory surfaces whose pixels the tests read back. Pictures arrive in
 * their own time, so the tests call Update and OnPaint repeatedly until a watched pixel or the
 * status changes. Surfaces are mostly filled with a marker colour first, which tells a pixel that
 * was never painted from one painted black.
 */
#include "video/VideoItem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/Core.h"
#include "display/Surface.h"
#include "files/FileManager.h"
#include "platform/system/Random.h"
#include "platform/system/Time.h"
#include "tests/Deadline.h"
#include "tests/LogCapture.h"
#include "tests/TestFolder.h"
#include "tests/video/MovieFixtures.h"
#include "video/Movie.h"
#include "video/YvmWriter.h"

namespace {

using namespace moviefixtures;

// As R5G6B5 this is red 2, green 17, blue 20, which is no grey, so the uniform grey movies cannot
// produce it. Grey 200, for comparison, comes to about 0xCE59.
constexpr uint16_t kUntouched = 0x1234;
const int kOwner = 1;  // the owner handle is only tested for null

// A core on an 800 x 600 screen whose data folder is read as loose files.
class VideoItemTest : public ::testing::Test {
 protected:
  // The order counts: config.ini and the executable directory are in place before the display
  // options are read, and the data directory is set before LoadList runs.
  void SetUp() override {
    std::ofstream(m_folder.Path() / "config.ini") << "[OPTION]\nbScreenResolution=1\n";
    plat::SetExecutableDirForTests(m_folder.Path());
    CCore::SetInstance(new CCore);
    GetCore()->ReadDisplayOptions();
    GetCore()->GetFileManager().SetDataDir(m_folder.Path().string().c_str());
    GetCore()->GetFileManager().LoadList(nullptr, true);
    std::filesystem::create_directories(m_folder.Path() / "cmn" / "cmn");
  }
  void TearDown() override {
    CCore::SetInstance(nullptr);
    plat::SetExecutableDirForTests({});
  }

  // A movie of `frames` uniform grey pictures at 100 frames per second.
  void AddMovie(const std::string& name, int width, int height, int frames, uint8_t grey = 200) {
    // One JPEG serves all frames, so a pixel cannot tell one frame from the next; tests that need
    // progress ask the movie for its current frame.
    const std::vector<uint8_t> jpeg = EncodeJpeg(std::vector<uint8_t>(size_t(width) * size_t(height) * 3, grey), width, height);
    CYvmWriter writer({width, height, 2, 1, false, false});
    for (int n = 0; n < frames; ++n) {
      writer.BeginFrame();
      writer.AddChunk("JP", 0, jpeg);
      writer.EndFrame();
    }
    // A failed ASSERT returns from this helper alone; the calling test carries on and fails again
    // at Create.
    ASSERT_TRUE(writer.WriteFile((m_folder.Path() / "cmn" / "cmn" / name).string()));
  }
  void AddFile(const std::string& name, const std::string& bytes) {
    std::ofstream(m_folder.Path() / "cmn" / "cmn" / name, std::ios::binary) << bytes;
  }

  TestFolder m_folder;
};

// The pitch counts pixels here, not bytes, since it is added after the cast to 16-bit values. The
// surface must therefore have a 16-bit format.
uint16_t At(const CMemorySurface& surface, int x, int y) {
  return reinterpret_cast<const uint16_t*>(surface.pixels)[y * surface.pitch + x];
}

TEST_F(VideoItemTest, CentresTheMovieAtItsOwnSizeAndPresentsItWithBlackBorders) {
  AddMovie("centred.yvm", 640, 480, 50);
  CVideoItem item;
  // A position of -1 centres the movie in the 800 x 600 area. As fractions of the screen, x is
  // (800 - 640) / 2 / 800 = 0.1 and y is (600 - 480) / 2 / 600 = 0.1; the size is 640 / 800 = 480
  // / 600 = 0.8.
  ASSERT_TRUE(item.Create("video", &kOwner, "centred.yvm", -1, -1, 800, 600, false, true));
  EXPECT_FLOAT_EQ(item.GetX(), 0.1f);
  EXPECT_FLOAT_EQ(item.GetY(), 0.1f);
  EXPECT_FLOAT_EQ(item.GetWidth(), 0.8f);
  EXPECT_FLOAT_EQ(item.GetHeight(), 0.8f);

  CMemorySurface screen(800, 600, CPixelFormat(PIXEL_R5G6B5));
  std::fill_n(static_cast<uint16_t*>(screen.pixels), size_t(screen.pitch) * 600, kUntouched);
  item.SetDrawSurface(&screen);
  ASSERT_TRUE(item.Play());
  ASSERT_TRUE(WaitUntil([&] {
    item.Update(0);
    item.OnPaint();
    return At(screen, 400, 300) != kUntouched;
  }));
  EXPECT_EQ(item.GetStatus(), CVideoItem::kPlaying);
  // The movie covers pixels 80 to 719 and 60 to 539; the bands around it are black.
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{80, 60}, {719, 539}, {400, 300}}) {
    EXPECT_NE(At(screen, x, y), 0) << x << "," << y;
    EXPECT_NE(At(screen, x, y), kUntouched) << x << "," << y;
  }
  // These points lie one pixel outside each edge and in two corners of the screen. They must have
  // been painted black, not merely left alone, which would show the marker.
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {400, 59}, {400, 540}, {79, 300}, {720, 300}, {799, 599}}) {
    EXPECT_EQ(At(screen, x, y), 0) << x << "," << y;
  }
}

TEST_F(VideoItemTest, CreateRefusesMissingArgumentsAndADamagedMovieWithoutThrowing) {
  AddMovie("good.yvm", 16, 16, 1);
  // The letter x is 0x78, so two of them read as a 16-bit number make 0x7878 = 30840.
  AddFile("damaged.yvm", std::string(100, 'x'));  // a header of 30840 x 30840 pixels
  struct Case {
    const void* owner;
    const char* file;
    float width, height;
    const char* why;
  };
  // Each row spoils one argument and keeps the others good, so a refusal can have no other cause.
  // A height of -1 is refused, although -1 as a position means centred.
  for (const Case& c : {Case{nullptr, "good.yvm", 1, 1, "no owner"}, Case{&kOwner, nullptr, 1, 1, "no file"},
                        Case{&kOwner, "good.yvm", 0, 1, "no width"}, Case{&kOwner, "good.yvm", 1, -1, "no height"}}) {
    CVideoItem item;
    EXPECT_FALSE(item.Create("video", c.owner, c.file, 0, 0, c.width, c.height, true, true)) << c.why;
  }
  CLogCapture log;
  CVideoItem item;
  // Starts as true so that the check below cannot pass unless Create itself returned false.
  bool created = true;
  EXPECT_NO_THROW(created = item.Create("video", &kOwner, "damaged.yvm", 0, 0, 1, 1, true, true));
  EXPECT_FALSE(created) << "a movie that does not open fails the item, not the game";
  EXPECT_TRUE(log.Contains("CYvmMovie::Open : error opening Yvm file"));
  EXPECT_EQ(item.GetMovie(), nullptr);
}

TEST_F(VideoItemTest, StatusFollowsCreatePlayStopAndTheMoviesEnd) {
  AddMovie("short.yvm", 16, 16, 3);
  CVideoItem item;
  EXPECT_EQ(item.GetStatus(), CVideoItem::kConstructed);
  // Playing without a movie does more than fail: it moves the item from constructed to finished.
  EXPECT_FALSE(item.Play()) << "no movie yet";
  EXPECT_EQ(item.GetStatus(), CVideoItem::kFinished);
  EXPECT_FALSE(item.Stop());

  ASSERT_TRUE(item.Create("video", &kOwner, "short.yvm", 0, 0, 1, 1, false, false));
  EXPECT_EQ(item.GetStatus(), CVideoItem::kReady);
  EXPECT_TRUE(item.Play());
  EXPECT_EQ(item.GetStatus(), CVideoItem::kPlaying);
  EXPECT_TRUE(item.Stop());
  EXPECT_EQ(item.GetStatus(), CVideoItem::kReady);

  // The same item is created a second time, over the movie it was just playing, and must then run
  // from the start to the end.
  ASSERT_TRUE(item.Create("video", &kOwner, "short.yvm", 0, 0, 1, 1, false, false));
  CMemorySurface screen(800, 600, CPixelFormat(PIXEL_R5G6B5));
  item.SetDrawSurface(&screen);
  ASSERT_TRUE(item.Play());
  ASSERT_TRUE(WaitUntil([&] {
    item.Update(0);
    item.OnPaint();
    return item.GetStatus() == CVideoItem::kFinished;
  }));
  // The current frame counts decoded frames, so after frames 0, 1 and 2 it stands at 3, one past
  // the last index.
  EXPECT_EQ(item.GetMovie()->GetCurrentFrame(), 3) << "every frame was decoded before the end";
}

TEST_F(VideoItemTest, AMovieWithoutADiskPathEndsAtItsFirstPaint) {
  CVideoItem item;
  // Unlike a damaged file, an absent one does not make Create or Play fail. The item reports its
  // end at the first paint, so a true from either call does not prove that there is a movie.
  ASSERT_TRUE(item.Create("video", &kOwner, "absent.yvm", 0, 0, 1, 1, true, true));
  EXPECT_TRUE(item.Play());
  item.Update(0);
  item.OnPaint();
  EXPECT_EQ(item.GetStatus(), CVideoItem::kFinished);
}

TEST_F(VideoItemTest, DestructionSeedsTheRandomGeneratorWithTheClock) {
  // The clock is replaced before the item is deleted, because the destructor reads it. Nothing may
  // draw from the shared generator between the deletion and the comparison, or the two sequences
  // would be one step apart.
  plat::SetTimeMillisecondsForTests([] { return uint32_t(424242); });
  delete new CVideoItem;
  plat::SetTimeMillisecondsForTests(nullptr);
  plat::CRandom15 expected(424242);
  EXPECT_EQ(plat::SharedRandom().Next(), expected.Next());
}

// The PDA's GPS movie stands at (330, 22) of a 1024 x 768 layout; on an
// 800 x 600 screen its 640 pixels pass the right edge and are cut there.
TEST_F(VideoItemTest, AMovieAtTheLayoutsPlaceOnASmallerScreenIsClippedToIt) {
  AddMovie("gps.yvm", 640, 480, 50);
  CVideoItem item;
  // The fractions land on 330 / 1024 * 800 = 257.8, pixel 258, and 22 / 768 * 600 = 17.2, pixel
  // 17. The movie would reach column 258 + 640 = 898, 98 past the screen, and its last row is 17 +
  // 480 - 1 = 496.
  ASSERT_TRUE(item.Create("AnimGps", &kOwner, "gps.yvm", 330.0f / 1024, 22.0f / 768, 640, 480, false, false));
  constexpr int kGuardRows = 4;
  // The surface is told of 600 rows but the memory holds four more, so a write below the screen
  // lands where the test can find it.
  std::vector<uint16_t> buffer(size_t(800) * (600 + kGuardRows), kUntouched);
  CMemorySurface screen(800, 600, CPixelFormat(PIXEL_R5G6B5), buffer.data());
  item.SetDrawSurface(&screen);
  ASSERT_TRUE(item.Play());
  ASSERT_TRUE(WaitUntil([&] {
    item.Update(0);
    item.OnPaint();
    return At(screen, 799, 300) != kUntouched;
  }));
  EXPECT_NE(At(screen, 258, 17), kUntouched) << "the movie's top-left corner";
  EXPECT_NE(At(screen, 799, 496), kUntouched) << "its last row, cut at the right edge";
  // Pixels written past column 799 would appear from column 0 of the following row, which the
  // movie does not otherwise touch.
  for (int y = 0; y < 600; ++y) EXPECT_EQ(At(screen, 0, y), kUntouched) << "no row spills into the next, " << y;
  EXPECT_EQ(std::count(buffer.begin() + 800 * 600, buffer.end(), kUntouched), 800 * kGuardRows) << "nothing below";
}

// The PDA keeps its movie open while another plays: closing the other
// leaves the first decoding its own pictures.
TEST_F(VideoItemTest, TwoMoviesOpenAtOnceEachKeepTheirOwnDecoder) {
  // The two greys, 200 and 40, show whose picture is on a screen. At 100 frames per second, 300
  // frames last three seconds, which leaves time for the checks.
  AddMovie("gps.yvm", 32, 32, 300, 200);
  AddMovie("other.yvm", 32, 32, 300, 40);
  CMemorySurface gpsScreen(800, 600, CPixelFormat(PIXEL_R5G6B5));
  CMemorySurface otherScreen(800, 600, CPixelFormat(PIXEL_R5G6B5));
  CVideoItem gps;
  auto other = std::make_unique<CVideoItem>();
  ASSERT_TRUE(gps.Create("AnimGps", &kOwner, "gps.yvm", 0, 0, 32, 32, false, false));
  ASSERT_TRUE(other->Create("video", &kOwner, "other.yvm", 0, 0, 32, 32, false, false));
  gps.SetDrawSurface(&gpsScreen);
  other->SetDrawSurface(&otherScreen);
  ASSERT_TRUE(gps.Play());
  ASSERT_TRUE(other->Play());
  const auto painted = [](CVideoItem& item, CMemorySurface& screen) {
    // Refilling the screen first makes the watched pixel prove a new paint and not one left from
    // an earlier call.
    std::fill_n(static_cast<uint16_t*>(screen.pixels), size_t(screen.pitch) * 600, kUntouched);
    return WaitUntil([&] {
      item.Update(0);
      item.OnPaint();
      return At(screen, 16, 16) != kUntouched;
    });
  };
  ASSERT_TRUE(painted(gps, gpsScreen));
  ASSERT_TRUE(painted(*other, otherScreen));
  const uint16_t gpsGrey = At(gpsScreen, 16, 16);
  EXPECT_NE(gpsGrey, At(otherScreen, 16, 16));
  other.reset();
  const int frame = gps.GetMovie()->GetCurrentFrame();
  ASSERT_TRUE(painted(gps, gpsScreen));
  // Waits for at least three more frames after the other movie is gone, so that the grey compared
  // below comes from decoding done since then and not from a picture made before.
  ASSERT_TRUE(WaitUntil([&] {
    gps.Update(0);
    return gps.GetMovie()->GetCurrentFrame() > frame + 2;
  }));
  ASSERT_TRUE(painted(gps, gpsScreen));
  EXPECT_EQ(At(gpsScreen, 16, 16), gpsGrey) << "its own pictures, after the other movie closed";
}

}  // namespace
