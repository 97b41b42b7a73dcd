/*
 * Tests the player's reading side on movies built by CYvmWriter: the header's fields, the walk
 * over a frame's chunks, and the ring of frames. Picture chunks hold plain text such as "frame 0",
 * so no picture is decoded and a test can tell which frame it found. The calls follow one order:
 * open a source, read the header, change settings, start reading, then read and release frames.
 * Damaged movies are made by patching or appending bytes before the source is opened.
 */
#include "video/YvmPlayer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "files/BigFile.h"
#include "files/BigFileWriter.h"
#include "tests/TestFolder.h"
#include "video/YvmWriter.h"

namespace {

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// A movie of `frames` frames, each with a picture chunk holding "frame N".
std::vector<uint8_t> Movie(int frames, const CYvmWriter::Header& header = {64, 48, 8, 1, false, false}) {
  CYvmWriter writer(header);
  for (int n = 0; n < frames; ++n) {
    writer.BeginFrame();
    writer.AddChunk("JP", 0, Bytes("frame " + std::to_string(n)));
    writer.EndFrame();
  }
  return writer.Bytes();
}

// Gives "(none)" for a missing frame or chunk, so a comparison fails with readable text instead of
// following a null pointer.
std::string PictureOf(CYvmFrame* frame) {
  int length = -1;
  const uint8_t* payload = frame ? frame->FindChunk("JP", length) : nullptr;
  return payload ? std::string(payload, payload + length) : "(none)";
}

// Keeps the movie's bytes beside the player that is given a pointer to them; being declared first,
// they are destroyed last.
struct MemoryMovie {
  std::vector<uint8_t> bytes;
  CYvmPlayer player;
  explicit MemoryMovie(std::vector<uint8_t> movie) : bytes(std::move(movie)) {
    EXPECT_TRUE(player.SetSource(kYvmMemoryBlock));
    EXPECT_TRUE(player.OpenSource(bytes.data(), bytes.size()));
  }
};

TEST(YvmHeader, GivesSizeRateTracksAndColourOrder) {
  struct Case {
    CYvmWriter::Header header;
    float rate;
    int tracks, channel;
  };
  // A frame time of 0 means 15 frames a second, and another value n means 200 / n, so 13 gives
  // about 15.4. A track count of 0 is read as one track.
  const Case cases[] = {
      {{320, 240, 0, 0, false, false}, 15.0f, 1, 0},
      {{320, 240, 8, 1, true, true}, 25.0f, 1, 0},
      {{320, 240, 13, 3, true, false}, 200.0f / 13, 3, 2},
  };
  for (const Case& c : cases) {
    MemoryMovie movie(Movie(2, c.header));
    ASSERT_EQ(movie.player.ReadHeader(16), kYvmOk);
    EXPECT_EQ(movie.player.Width(), 320);
    EXPECT_EQ(movie.player.Height(), 240);
    EXPECT_EQ(movie.player.FrameCount(), 2);
    EXPECT_FLOAT_EQ(movie.player.FrameRate(), c.rate);
    EXPECT_EQ(movie.player.TrackCount(), c.tracks);
    EXPECT_EQ(movie.player.Channel(), c.channel);
    EXPECT_EQ(movie.player.HasSound(), c.header.soundPresent);
    EXPECT_EQ(movie.player.RgbOrder(), c.header.rgbOrder);
  }
  MemoryMovie three(Movie(1, {8, 8, 0, 3, false, false}));
  three.player.ReadHeader(32);
  // Track and channel numbers run in opposite directions: of three tracks, track 2 is channel 0
  // and track 0 is channel 2. Track 3 is refused because numbering starts at 0.
  EXPECT_TRUE(three.player.SelectAudioTrack(2));
  EXPECT_EQ(three.player.Channel(), 0);
  EXPECT_TRUE(three.player.SelectAudioTrack(0));
  EXPECT_EQ(three.player.Channel(), 2);
  EXPECT_FALSE(three.player.SelectAudioTrack(3));

  // Forty bytes are too few for a header, so the read must fail and not take the zeros for a
  // movie's values.
  std::vector<uint8_t> shortHeader(40, 0);
  MemoryMovie cut(shortHeader);
  EXPECT_EQ(cut.player.ReadHeader(16), kYvmReadFailure);
}

// A frame made by hand: chunks at their exact offsets.
std::vector<uint8_t> FrameBytes(const std::vector<std::pair<std::vector<uint8_t>, size_t>>& chunks, size_t size) {
  std::vector<uint8_t> frame(size, 0xEE);
  for (const auto& [header, at] : chunks) std::copy(header.begin(), header.end(), frame.begin() + at);
  return frame;
}

// Eight bytes: the size with its low byte first, two tag letters, the channel and the padding. The
// size includes these eight bytes, so 13 means a payload of 5.
std::vector<uint8_t> ChunkHeader(uint32_t size, const char* tag, uint8_t channel, uint8_t pad) {
  return {uint8_t(size), uint8_t(size >> 8), uint8_t(size >> 16), uint8_t(size >> 24), uint8_t(tag[0]), uint8_t(tag[1]), channel, pad};
}

TEST(YvmChunks, SizesAndPaddingPlaceTheNextChunk) {
  // Size 13: payload 5, next chunk 16 bytes on. Size 16 with byte 7 = 2:
  // payload 6, next 16 on. Size 8 with byte 7 = 3 would have a negative
  // payload and is passed over.
  CYvmFrame frame(0, FrameBytes({{ChunkHeader(13, "AA", 1, 0), 0},
                                 {ChunkHeader(16, "JP", 0, 2), 16},
                                 {ChunkHeader(8, "XV", 0, 3), 32},
                                 {ChunkHeader(9, "XV", 0, 0), 40}},
                                52));
  int length = -1;
  const uint8_t* sound = frame.FindChunk("AA", length, 1);
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(length, 5);
  ASSERT_NE(frame.FindChunk("JP", length), nullptr);
  EXPECT_EQ(length, 6);
  // The XV chunk at 32 is skipped and the one at 40 found, with a payload of 9 - 8 = 1 byte.
  const uint8_t* xv = frame.FindChunk("XV", length);
  ASSERT_NE(xv, nullptr);
  EXPECT_EQ(length, 1);
  // The payload starts 8 bytes after its header, so this reads the header's byte 7. Size 9 needs 3
  // bytes of padding to reach 12, and FindChunk stores that in the frame itself.
  EXPECT_EQ(xv[-8 + 7], 3);  // the walk wrote the padding it computed
  EXPECT_EQ(frame.FindChunk("AA", length, 0), nullptr);
  EXPECT_EQ(frame.FindChunk("IX", length), nullptr);
}

TEST(YvmChunks, ABadSizeEndsTheWalk) {
  struct Case {
    const char* name;
    uint32_t firstSize;
  };
  // The frame is 40 bytes long, so 41 is the first size that overruns it. The last size would turn
  // negative or wrap around in 32-bit arithmetic.
  const Case cases[] = {{"below the chunk header", 7}, {"past the frame", 41}, {"far past the frame", 0xFFFFFFF0u}};
  for (const Case& c : cases) {
    // The JP header at 16 is well formed, so finding it would mean the walk had carried on past
    // the bad size.
    CYvmFrame frame(0, FrameBytes({{ChunkHeader(c.firstSize, "ZZ", 0, 0), 0}, {ChunkHeader(8, "JP", 0, 0), 16}}, 40));
    int length;
    EXPECT_EQ(frame.FindChunk("JP", length), nullptr) << c.name;
  }
}

TEST(YvmChunks, OtherChunksGoToTheOwnerInFileOrder) {
  CYvmWriter writer({8, 8, 0, 1, true, false});
  writer.BeginFrame();
  // Each payload repeats its own tag, which lets the callback check that tag and payload belong
  // together. AA, IX and BB are the ones not passed on.
  for (const char* tag : {"JP", "AA", "IX", "AL", "BB", "ZZ", "XV"}) writer.AddChunk(tag, 0, Bytes(tag));
  writer.EndFrame();
  MemoryMovie movie(writer.Bytes());
  movie.player.ReadHeader(16);
  movie.player.StartReading(4);
  ASSERT_EQ(movie.player.ReadFrame(), kYvmOk);
  std::vector<std::string> seen;
  movie.player.FindFrame(0)->DispatchOtherChunks([&](const char* tag, const uint8_t* payload, int length) {
    EXPECT_EQ(std::string(tag, 2), std::string(payload, payload + length));
    seen.emplace_back(tag, 2);
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"JP", "AL", "ZZ", "XV"}));
}

TEST(YvmReader, ReadsFramesIntoTheRingAndEndsAtARecordOfSizeZero) {
  std::vector<uint8_t> bytes = Movie(3);
  bytes.insert(bytes.end(), {0, 0, 0, 0});
  MemoryMovie movie(bytes);
  movie.player.ReadHeader(16);
  movie.player.StartReading(16);
  // Sixteen places were asked for, but the ring is no larger than the movie's three frames.
  EXPECT_EQ(movie.player.RingSize(), 3);
  for (int n = 0; n < 3; ++n) ASSERT_EQ(movie.player.ReadFrame(), kYvmOk) << n;
  EXPECT_EQ(movie.player.ReadFrame(), kYvmOk);  // ring full: nothing read
  EXPECT_EQ(PictureOf(movie.player.FindFrame(2)), "frame 2");
  EXPECT_EQ(movie.player.GetFramesAhead(), 3);
  movie.player.SetCurrentFrame(1);
  // Frames ahead are counted from the current frame, so moving on by one leaves two of the three.
  EXPECT_EQ(movie.player.GetFramesAhead(), 2);
  EXPECT_TRUE(movie.player.ReleaseFrame(0));
  EXPECT_FALSE(movie.player.HasFrame(0));
  EXPECT_FALSE(movie.player.ReleaseFrame(0));
  // Releasing frame 0 made room in the ring, so this call reads on and meets the record of size
  // zero.
  EXPECT_EQ(movie.player.ReadFrame(), kYvmEndOfFrames);
  EXPECT_EQ(movie.player.Error(), kYvmEndOfFrames);
}

// A frame record's size takes three bytes of its word; the fourth is not
// part of it.
TEST(YvmReader, TheFourthByteOfAFrameWordIsNotItsSize) {
  std::vector<uint8_t> bytes = Movie(1);
  // The first frame's size word follows the header, and its fourth byte is the highest. Counted
  // in, it would make the record far larger than the movie.
  bytes[kYvmHeaderSize + 3] = 0x5A;
  MemoryMovie movie(bytes);
  movie.player.ReadHeader(16);
  movie.player.StartReading(16);
  ASSERT_EQ(movie.player.ReadFrame(), kYvmOk);
  EXPECT_EQ(PictureOf(movie.player.FindFrame(0)), "frame 0");
}

TEST(YvmReader, ALoopingMovieThatFitsTheRingIsReadOnce) {
  MemoryMovie movie(Movie(10));
  movie.player.ReadHeader(16);
  ASSERT_TRUE(movie.player.SetLoop(true));
  movie.player.StartReading(16);
  // Looping can no longer be changed once reading has started.
  EXPECT_FALSE(movie.player.SetLoop(false));
  for (int n = 0; n < 10; ++n) ASSERT_EQ(movie.player.ReadFrame(), kYvmOk);
  // Wrapped to frame 0, which is in the ring already: nothing more is read.
  for (int n = 0; n < 5; ++n) ASSERT_EQ(movie.player.ReadFrame(), kYvmOk);
  for (int n = 0; n < 10; ++n) EXPECT_EQ(PictureOf(movie.player.FindFrame(n)), "frame " + std::to_string(n));
}

TEST(YvmReader, ALoopingMemoryMovieAlwaysRestartsAfterTheHeader) {
  MemoryMovie movie(Movie(5));
  movie.player.ReadHeader(16);
  movie.player.SetLoop(true);
  // With two places for five frames the ring cannot hold the movie, so each pass has to read it
  // again from the start.
  movie.player.StartReading(2);
  for (int pass = 0; pass < 4; ++pass) {
    for (int n = 0; n < 5; ++n) {
      ASSERT_EQ(movie.player.ReadFrame(), kYvmOk);
      EXPECT_EQ(PictureOf(movie.player.FindFrame(n)), "frame " + std::to_string(n)) << pass;
      // Without the release the ring would fill up, and ReadFrame would return kYvmOk without
      // reading anything.
      movie.player.ReleaseFrame(n);
    }
  }
}

TEST(YvmReader, RecordsThatDoNotFitTheMovieAreReadFailures) {
  struct Case {
    const char* name;
    std::vector<uint8_t> tail;
  };
  // A record's size includes its own four bytes, so 3 is impossible. The first tail claims
  // 16,777,215 bytes and the second 20, with three bytes behind each size word.
  const Case cases[] = {
      {"record past the block", {0xFF, 0xFF, 0xFF, 0x00, 1, 2, 3}},
      {"record cut short", {20, 0, 0, 0, 1, 2, 3}},
      {"size word cut short", {20, 0}},
      {"record shorter than its size word", {3, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = Movie(1);
    // With only one frame announced, the second ReadFrame would have no reason to look at the
    // tail.
    bytes[16] = 2;  // two frames announced
    bytes.insert(bytes.end(), c.tail.begin(), c.tail.end());
    MemoryMovie movie(bytes);
    movie.player.ReadHeader(16);
    movie.player.StartReading(4);
    EXPECT_EQ(movie.player.ReadFrame(), kYvmOk) << c.name;
    EXPECT_EQ(movie.player.ReadFrame(), kYvmReadFailure) << c.name;
    EXPECT_FALSE(movie.player.HasFrame(1)) << c.name;
  }
}

TEST(YvmReader, SettingsOnlyChangeWhileStopped) {
  MemoryMovie movie(Movie(4));
  movie.player.ReadHeader(16);
  // A limit must be above zero and below the movie's frame count, so 4 of 4 is refused as well as
  // 0.
  EXPECT_FALSE(movie.player.SetFrameLimit(4));
  EXPECT_FALSE(movie.player.SetFrameLimit(0));
  EXPECT_TRUE(movie.player.SetFrameLimit(2));
  EXPECT_EQ(movie.player.FrameCount(), 2);
  EXPECT_EQ(movie.player.ReadFrame(), kYvmOk);  // not running: nothing read
  EXPECT_FALSE(movie.player.HasFrame(0));
  movie.player.StartReading(8);
  EXPECT_FALSE(movie.player.SetFrameLimit(1));
  EXPECT_FALSE(movie.player.SetSource(kYvmDiskFile));
  movie.player.StopReading();
  EXPECT_FALSE(movie.player.SetSource(kYvmDiskFile));  // a source is still open
  movie.player.CloseSource();
  // An archive entry needs an archive to come from, and 3 is not a known kind of source.
  EXPECT_FALSE(movie.player.SetSource(kYvmArchiveEntry, nullptr));
  EXPECT_FALSE(movie.player.SetSource(3));
  EXPECT_EQ(movie.player.Error(), kYvmInvalidArgument);
}

TEST(YvmReader, ReadsFromDiskFilesAndArchiveEntries) {
  const TestFolder temp("yvm");
  const std::filesystem::path& folder = temp.Path();
  CYvmWriter writer({16, 16, 8, 1, false, false});
  for (int n = 0; n < 3; ++n) {
    writer.BeginFrame();
    writer.AddChunk("JP", 0, Bytes("frame " + std::to_string(n)));
    writer.EndFrame();
  }
  ASSERT_TRUE(writer.WriteFile((folder / "intro.yvm").string()));
  CBigFileWriter archive;
  ASSERT_TRUE(archive.AddFileFrom("Movies\\intro.yvm", folder / "intro.yvm"));
  ASSERT_TRUE(archive.Write(folder / "movies.bf", true));

  CBigFile big;
  ASSERT_EQ(big.Init(kBigFileLibraryVersion), 1);
  ASSERT_EQ(big.OpenArchive((folder / "movies.bf").c_str(), 0), 1);
  // Six reads over three frames take each source round twice, which also tests going back to the
  // first frame on disk and inside an archive.
  for (int kind : {kYvmDiskFile, kYvmArchiveEntry}) {
    CYvmPlayer player;
    ASSERT_TRUE(player.SetSource(kind, &big));
    const std::string path = kind == kYvmDiskFile ? (folder / "intro.yvm").string() : "Movies\\intro.yvm";
    ASSERT_TRUE(player.OpenSource(path.c_str())) << kind;
    ASSERT_EQ(player.ReadHeader(16), kYvmOk);
    player.SetLoop(true);
    player.StartReading(2);
    for (int n = 0; n < 6; ++n) {
      ASSERT_EQ(player.ReadFrame(), kYvmOk) << kind << " " << n;
      EXPECT_EQ(PictureOf(player.FindFrame(n % 3)), "frame " + std::to_string(n % 3));
      player.ReleaseFrame(n % 3);
    }
  }
  CYvmPlayer missing;
  EXPECT_FALSE(missing.OpenSource((folder / "none.yvm").c_str()));
}

TEST(YvmReader, SoundPortionsNeedRoomForTheHeaderAndThirtyTwoPortions) {
  // The payload holds 32 bytes of header and then 32 equal portions: (3232 - 32) / 32 = 100. At 63
  // the 31 bytes left do not give one byte to each portion, so the length is 0, as it is for a
  // negative payload.
  const std::pair<int, int> cases[] = {{32 + 32 * 100, 100}, {64, 1}, {63, 0}, {32, 0}, {-5, 0}};
  for (const auto& [payload, portion] : cases) EXPECT_EQ(CYvmPlayer::SoundPortionLength(payload), portion) << payload;
}

}  // namespace
