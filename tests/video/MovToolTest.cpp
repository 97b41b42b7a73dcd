/*
 * Runs the tool's build and list commands on pictures, sounds and movies made in a test folder,
 * and checks exit codes, messages and the bytes that come out. Built movies are read back through
 * CYvmPlayer, which opens the source, reads the header and starts reading before it takes frames
 * one by one. Each picture chunk found there goes to a CFrameDecoder, and Compare measures the
 * result against the picture the frame was built from. Frames must be decoded in order, because
 * the IX and Xvid decoders keep state from one to the next. Movies made directly with CYvmWriter,
 * some with bytes changed afterwards, cover listings and damaged input.
 */
#include <gtest/gtest.h>
#include <xvid.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/files/RunTool.h"
#include "tests/TestFolder.h"
#include "tools/Jpeg.h"
#include "tools/VktSound.h"
#include "video/IxCodec.h"
#include "video/YvmPlayer.h"
#include "video/YvmWriter.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 64, kHeight = 48;

// Smooth gradients with a square that moves: frames differ in part, so IX
// inter frames hold both skipped and coded blocks.
std::vector<uint8_t> Picture(int n, int width = kWidth, int height = kHeight) {
  std::vector<uint8_t> rgb(size_t(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &rgb[(size_t(y) * width + x) * 3];
      // The square is 16 by 16 and moves 8 pixels right per frame: n = 0 covers x 8 to 23, n = 3
      // covers x 32 to 47, still inside the 64 columns.
      const bool square = x >= 8 + 8 * n && x < 24 + 8 * n && y >= 16 && y < 32;
      // The gradients fit a byte at the sizes used here: red reaches 166 at x = 63, green 171 at y
      // = 47, and blue stays between 68 and 188. In a wider picture red would wrap from x = 108
      // on, where 40 + 2 * 108 is 256.
      p[0] = static_cast<uint8_t>(square ? 230 : 40 + x * 2);
      p[1] = static_cast<uint8_t>(square ? 60 : 30 + y * 3);
      p[2] = static_cast<uint8_t>(square ? 90 : 128 + 60 * std::sin(x / 7.0));
    }
  }
  return rgb;
}

// The comment row after P6 is there so that each picture also makes the tool's reader skip a
// comment in the header.
std::string Ppm(int width, int height, const std::vector<uint8_t>& rgb, int maximum = 255) {
  return "P6\n# frame\n" + std::to_string(width) + " " + std::to_string(height) + "\n" + std::to_string(maximum) + "\n" +
         std::string(rgb.begin(), rgb.end());
}

void Spit(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  // The temporary stream is destroyed at the end of the statement, so the file is flushed and
  // closed before the tool is run on it. Binary mode keeps newline bytes in the pixels unchanged
  // on Windows.
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string Jpeg(const std::vector<uint8_t>& rgb, int width = kWidth, int height = kHeight) {
  std::vector<uint8_t> out;
  std::string error;
  // ASSERT macros return without a value, so a helper that returns something can use only the
  // EXPECT kind; after a failure the caller still gets whatever is in out.
  EXPECT_TRUE(jpeg::Compress(rgb.data(), width, height, 95, out, error)) << error;
  return std::string(out.begin(), out.end());
}

// Errors per colour sample on the 0 to 255 scale: the mean shows general quality loss, the worst
// catches a small area that is wrong and would vanish in the mean.
struct Difference {
  double mean = 0;
  int worst = 0;
};

// Compares a decoded picture (pixels `bytes` apart, red at `red`, green at
// 1, blue at 2 - red) with the R, G, B source.
Difference Compare(const uint8_t* picture, int bytes, int red, const std::vector<uint8_t>& rgb) {
  // The picture must hold as many pixels as the source, since the loop runs by the source's size
  // alone, and the source must not be empty, since the mean divides by its sample count.
  Difference d;
  const size_t pixels = rgb.size() / 3;
  for (size_t i = 0; i < pixels; ++i) {
    // red = 0 gives offsets 0, 1, 2 for R, G, B rows; red = 2 gives 2, 1, 0 for B, G, R rows. With
    // four bytes a pixel the last one is never compared.
    const int channel[3] = {red, 1, 2 - red};
    for (int c = 0; c < 3; ++c) {
      const int error = std::abs(picture[i * bytes + channel[c]] - rgb[i * 3 + c]);
      d.mean += error;
      d.worst = std::max(d.worst, error);
    }
  }
  d.mean /= double(pixels * 3);
  return d;
}

// Decodes one codec's picture chunks in order into R, G, B comparisons.
class CFrameDecoder {
 public:
  virtual ~CFrameDecoder() = default;
  // Call it once per frame, from frame 0 on, with the same object. An implementation that gets no
  // usable picture reports a Difference of 255, which is above every limit in the tests.
  virtual Difference Decode(const uint8_t* payload, int length, const std::vector<uint8_t>& source) = 0;
};

class CJpegFrames : public CFrameDecoder {
 public:
  Difference Decode(const uint8_t* payload, int length, const std::vector<uint8_t>& source) override {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    std::string error;
    EXPECT_TRUE(jpeg::Decompress(payload, size_t(length), width, height, rgb, error)) << error;
    EXPECT_EQ(width, kWidth);
    EXPECT_EQ(height, kHeight);
    // The size is checked first because Compare would read past the end of a smaller picture.
    return rgb.size() == source.size() ? Compare(rgb.data(), 3, 0, source) : Difference{255, 255};
  }
};

// Each frame decodes against the picture before it, as the player does.
class CIxFrames : public CFrameDecoder {
 public:
  // m_picture is declared before m_reference, so its size is already known here. Both start as
  // zeros, which makes the reference for frame 0 a black picture.
  CIxFrames() : m_picture(kWidth * kHeight * 4), m_reference(m_picture.size()) {
    EXPECT_TRUE(m_codec.SetOutputFormat(ix::Format::Rgb32, kHeight, kWidth));
  }
  Difference Decode(const uint8_t* payload, int length, const std::vector<uint8_t>& source) override {
    EXPECT_TRUE(m_codec.DecodeFrame(payload, size_t(length), m_reference.data(), m_picture.data()));
    // The decoded picture becomes the reference of the next frame. Without this copy, blocks that
    // an inter frame skips would be taken from the black start picture.
    m_reference = m_picture;
    return Compare(m_picture.data(), 4, 2, source);
  }

 private:
  CIxDecoder m_codec;
  std::vector<uint8_t> m_picture, m_reference;
};

// The first frame carries the stream's header (VOL) before its picture.
class CXvidFrames : public CFrameDecoder {
 public:
  CXvidFrames() : m_picture(kWidth * kHeight * 4) {
    xvid_gbl_init_t init{};
    init.version = XVID_VERSION;
    // The library's global setup has to come before any decoder is created. The create call gives
    // no size, so the decoder takes it from the stream's header.
    xvid_global(nullptr, XVID_GBL_INIT, &init, nullptr);
    xvid_dec_create_t create{};
    create.version = XVID_VERSION;
    EXPECT_EQ(xvid_decore(nullptr, XVID_DEC_CREATE, &create, nullptr), 0);
    m_handle = create.handle;
  }
  ~CXvidFrames() override { xvid_decore(m_handle, XVID_DEC_DESTROY, nullptr, nullptr); }
  Difference Decode(const uint8_t* payload, int length, const std::vector<uint8_t>& source) override {
    bool decoded = false;
    // One decode call may consume just the header, so the loop goes on with the bytes left until a
    // picture comes out. For frame 0 the first pass reports XVID_TYPE_VOL, which is negative, and
    // a later pass reports a picture type above 0.
    while (length > 0 && !decoded) {
      xvid_dec_frame_t frame{};
      frame.version = XVID_VERSION;
      frame.bitstream = const_cast<uint8_t*>(payload);
      frame.length = length;
      frame.output.csp = XVID_CSP_BGRA;
      frame.output.plane[0] = m_picture.data();
      frame.output.stride[0] = kWidth * 4;
      xvid_dec_stats_t stats{};
      stats.version = XVID_VERSION;
      const int used = xvid_decore(m_handle, XVID_DEC_DECODE, &frame, &stats);
      // An error or a call that consumes nothing ends the loop; otherwise it would repeat the same
      // bytes for ever.
      if (used <= 0) break;
      if (stats.type == XVID_TYPE_VOL) {
        EXPECT_EQ(stats.data.vol.width, kWidth);
        EXPECT_EQ(stats.data.vol.height, kHeight);
      }
      decoded = stats.type > 0;
      payload += used;
      length -= used;
    }
    EXPECT_TRUE(decoded);
    return decoded ? Compare(m_picture.data(), 4, 2, source) : Difference{255, 255};
  }

 private:
  void* m_handle = nullptr;
  std::vector<uint8_t> m_picture;
};

class MovTool : public ::testing::Test {
 protected:
  int Run(const std::string& arguments, std::string* out = nullptr) { return RunTool("movtool " + arguments, out, true); }
  std::string At(const std::string& name) const { return (m_folder / name).string(); }

  // GoogleTest builds a new fixture object for each test, so each test has its own folder member
  // and shares no object state with the others.
  TestFolder m_folder{"movtool"};
};

// One codec under test: name is both the --codec value and the test's suffix, tag is the chunk tag
// expected in the movie. Both error limits are exclusive.
struct Codec {
  const char* name;
  const char* tag;
  // A factory rather than a decoder, because the IX and Xvid decoders carry state and each test
  // must start with a new one.
  std::function<std::unique_ptr<CFrameDecoder>()> decoder;
  double meanError;  // allowed at quality 90
  int worstError;
};

class MovToolCodecs : public MovTool, public ::testing::WithParamInterface<Codec> {};

TEST_P(MovToolCodecs, BuiltMoviesListTheirChunksAndReadBackThroughThePlayer) {
  const Codec& codec = GetParam();
  constexpr int kFrames = 4;
  for (int n = 0; n < kFrames; ++n) Spit(At("frames/frame000" + std::to_string(n) + ".ppm"), Ppm(kWidth, kHeight, Picture(n)));
  const std::string movie = At("movie.yvm");
  std::string output;
  ASSERT_EQ(Run("build " + movie + " --frames " + At("frames") + " --codec " + codec.name + " --quality 90 --period 8", &output), 0)
      << output;
  std::string listing;
  ASSERT_EQ(Run("list " + movie, &listing), 0) << listing;

  // The listing and the player agree on every record and chunk.
  CYvmPlayer player;
  ASSERT_TRUE(player.OpenSource(movie.c_str()));
  ASSERT_EQ(player.ReadHeader(32), kYvmOk);
  EXPECT_EQ(player.Width(), kWidth);
  EXPECT_EQ(player.Height(), kHeight);
  EXPECT_EQ(player.FrameRate(), 25.0f);
  EXPECT_FALSE(player.RgbOrder());
  ASSERT_EQ(player.FrameCount(), kFrames);
  player.StartReading(kFrames);
  std::ostringstream expected;
  expected << "size 64x48 frames 4 period 8 tracks 0 sound no order BGR\n";
  const std::unique_ptr<CFrameDecoder> decoder = codec.decoder();
  for (int n = 0; n < kFrames; ++n) {
    ASSERT_EQ(player.ReadFrame(), kYvmOk);
    CYvmFrame* frame = player.FindFrame(n);
    ASSERT_NE(frame, nullptr);
    int length = 0;
    const uint8_t* payload = frame->FindChunk(codec.tag, length);
    ASSERT_NE(payload, nullptr) << n;
    // Size() leaves out the four bytes of the record's size field, while the listing counts them.
    expected << "frame " << n << ": " << frame->Size() + 4 << " bytes\n"
             << "  " << codec.tag << " channel 0 payload " << length << "\n";
    const Difference d = decoder->Decode(payload, length, Picture(n));
    EXPECT_LT(d.mean, codec.meanError) << "frame " << n;
    EXPECT_LT(d.worst, codec.worstError) << "frame " << n;
  }
  // The whole text is compared, so an extra chunk that the player loop did not look for would also
  // fail the test.
  EXPECT_EQ(listing, expected.str());
}

// Each entry becomes its own test, named by the last lambda. The jp entry shows why there are two
// limits: a mean below 3 but single samples up to 95 off, against 11 for ix.
INSTANTIATE_TEST_SUITE_P(
    Codecs, MovToolCodecs,
    // JPEG halves the colour resolution: the square's edges take the worst of it.
    ::testing::Values(Codec{"jp", "JP", [] { return std::make_unique<CJpegFrames>(); }, 3.0, 96},
                      Codec{"ix", "IX", [] { return std::make_unique<CIxFrames>(); }, 2.0, 12},
                      Codec{"xv", "XV", [] { return std::make_unique<CXvidFrames>(); }, 4.0, 48}),
    [](const ::testing::TestParamInfo<Codec>& info) { return std::string(info.param.name); });

// Sorting by name would put shot10 before shot2; by number the order is 1, 2, 10. The upper-case
// .JPG must be accepted as well, and notes.txt must be left out, which the frame count of 3
// confirms.
TEST_F(MovTool, FramesGoInTheOrderOfTheirNumbersFromJpegOrPpmPictures) {
  // One flat colour per frame, so that each decoded frame names its picture.
  const int numbers[] = {10, 2, 1};
  for (int number : numbers) {
    // Grey levels 200, 40 and 20 lie at least 20 apart, far more than the mean error of 3 allowed
    // below, so a swapped frame cannot pass. Equal channels also make the comparison independent
    // of the colour order that --rgb changes.
    const std::vector<uint8_t> flat(kWidth * kHeight * 3, static_cast<uint8_t>(20 * number));
    Spit(At("frames/shot" + std::to_string(number) + (number == 2 ? ".ppm" : ".JPG")),
         number == 2 ? Ppm(kWidth, kHeight, flat) : Jpeg(flat));
  }
  Spit(At("frames/notes.txt"), "not a picture");
  const std::string movie = At("movie.yvm");
  ASSERT_EQ(Run("build " + movie + " --frames " + At("frames") + " --codec ix --rgb"), 0);
  CYvmPlayer player;
  ASSERT_TRUE(player.OpenSource(movie.c_str()));
  ASSERT_EQ(player.ReadHeader(32), kYvmOk);
  EXPECT_TRUE(player.RgbOrder());
  EXPECT_EQ(player.FrameRate(), 15.0f);
  ASSERT_EQ(player.FrameCount(), 3);
  player.StartReading(3);
  CIxFrames decoder;
  for (int n = 0; n < 3; ++n) {
    ASSERT_EQ(player.ReadFrame(), kYvmOk);
    int length = 0;
    const uint8_t* payload = player.FindFrame(n)->FindChunk("IX", length);
    ASSERT_NE(payload, nullptr);
    // Frames 0 and 1 come from numbers 1 and 2, frame 2 from number 10.
    const std::vector<uint8_t> flat(kWidth * kHeight * 3, static_cast<uint8_t>(20 * (n == 2 ? 10 : n + 1)));
    EXPECT_LT(decoder.Decode(payload, length, flat).mean, 3.0) << n;
  }
}

TEST_F(MovTool, ListShowsEveryChunkInFileOrder) {
  // The values return in the listing's first line: 32x16, period 13, 3 tracks, sound, RGB order.
  CYvmWriter writer({32, 16, 13, 3, true, true});
  writer.BeginFrame();
  writer.AddChunk("IX", 0, std::vector<uint8_t>(5, 1));   // size 13: three bytes of padding
  writer.AddChunk("AA", 2, std::vector<uint8_t>(64, 2));  // size 72: none
  writer.AddChunk("AL", 0, {});                           // size 8, given a padding byte below
  writer.EndFrame();
  writer.BeginFrame();
  // Chunks are padded to a multiple of four: 8 + 6 = 14 becomes 16 and 8 + 1 = 9 becomes 12, so
  // with the size field the record has 4 + 16 + 12 = 32 bytes.
  writer.AddChunk("BB", 0, std::vector<uint8_t>(6, 3));
  writer.AddChunk("zz", 7, std::vector<uint8_t>(1, 4));
  writer.EndFrame();
  std::vector<uint8_t> bytes = writer.Bytes();
  // The offset passes the record's size field (4), the padded IX chunk (16) and the AA chunk (72),
  // then goes to the last byte of AL's 8-byte header. One byte of padding in a chunk of size 8
  // leaves less than its header.
  bytes[kYvmHeaderSize + 4 + 16 + 72 + 7] = 1;  // the AL chunk's padding passes its end
  Spit(At("hand.yvm"), std::string(bytes.begin(), bytes.end()));
  std::string listing;
  // Such a chunk is noted in the listing but is no error, so the exit code stays 0. Channel 7 is
  // listed too, although the header gives 3 tracks.
  ASSERT_EQ(Run("list " + At("hand.yvm"), &listing), 0);
  EXPECT_EQ(listing,
            "size 32x16 frames 2 period 13 tracks 3 sound yes order RGB\n"
            "frame 0: 100 bytes\n"
            "  IX channel 0 payload 5\n"
            "  AA channel 2 payload 64\n"
            "  AL channel 0 payload 0 (its padding passes its end: the player skips it)\n"
            "frame 1: 32 bytes\n"
            "  BB channel 0 payload 6\n"
            "  zz channel 7 payload 1\n");
}

// A mono 16-bit WAV file of the samples.
std::string Wave(const std::vector<int16_t>& samples, uint32_t rate) {
  std::string out;
  // WAV numbers are little-endian, so the low byte goes first.
  auto put = [&](uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(char(value >> (8 * i)));
  };
  const auto data = uint32_t(samples.size() * 2);
  out += "RIFF";
  // The RIFF size counts all that follows it: 4 for WAVE, 24 for the fmt chunk with its header, 8
  // for the data chunk's header, then the samples.
  put(36 + data, 4);
  out += "WAVEfmt ";
  // The fmt fields in order: length 16, PCM, one channel, sample rate, bytes per second, bytes per
  // sample frame, bits per sample.
  put(16, 4), put(1, 2), put(1, 2), put(rate, 4), put(rate * 2, 4), put(2, 2), put(16, 2);
  out += "data";
  put(data, 4);
  out.append(reinterpret_cast<const char*>(samples.data()), data);
  return out;
}

TEST_F(MovTool, SoundGoesIntoPortionsThatRunThirtyTwoPeriodsAhead) {
  // 8,000 Hz at 25 frames per second: 320 samples a period, 160 bytes of
  // codes a portion. Four frames need 4 + 31 periods; the sound is shorter
  // and is padded with silence.
  constexpr int kFrames = 4, kPortion = 160, kPeriods = kFrames + 31;
  std::vector<int16_t> tone(8000);
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = int16_t(12000 * std::sin(i * 0.05));
  Spit(At("tone.wav"), Wave(tone, 8000));
  for (int n = 0; n < kFrames; ++n) Spit(At("frames/f" + std::to_string(n) + ".ppm"), Ppm(kWidth, kHeight, Picture(n)));
  ASSERT_EQ(Run("build " + At("movie.yvm") + " --frames " + At("frames") + " --codec ix --period 8 --sound " + At("tone.wav")), 0);

  std::string listing;
  ASSERT_EQ(Run("list " + At("movie.yvm"), &listing), 0);
  // Frame 0 carries the 32-byte VKT header and 32 portions, 32 + 32 * 160 = 5152 bytes; each later
  // frame adds one portion of 160.
  EXPECT_NE(listing.find("  AA channel 0 payload " + std::to_string(32 + 32 * kPortion) + "\n"), std::string::npos) << listing;
  EXPECT_NE(listing.find("  AA channel 0 payload " + std::to_string(kPortion) + "\n"), std::string::npos) << listing;

  CYvmPlayer player;
  ASSERT_TRUE(player.SetSource(kYvmDiskFile));
  ASSERT_TRUE(player.OpenSource(At("movie.yvm").c_str()));
  ASSERT_EQ(player.ReadHeader(16), kYvmOk);
  EXPECT_TRUE(player.HasSound());
  player.StartReading(kFrames);
  std::vector<uint8_t> stream;
  for (int n = 0; n < kFrames; ++n) {
    ASSERT_EQ(player.ReadFrame(), kYvmOk);
    int length = 0;
    const uint8_t* sound = player.FindFrame(n)->FindChunk("AA", length, player.Channel());
    ASSERT_NE(sound, nullptr) << n;
    // SoundPortionLength expects the length of frame 0's chunk. For later frames that length is
    // rebuilt from the single portion, so both ways must give 160.
    EXPECT_EQ(CYvmPlayer::SoundPortionLength(n == 0 ? length : 32 + 32 * length), kPortion) << n;
    // Only frame 0's chunk has the VKT header, so the chunks joined in frame order form one
    // complete stream of 32 + 35 * 160 bytes.
    stream.insert(stream.end(), sound, sound + length);
  }

  // The portions put together are the VKT coding of the padded sound.
  vkt::Pcm padded{tone, 1, 8000};
  // 35 periods of 320 samples make 11200, so 3200 zeros follow the 8000 samples of the tone.
  padded.samples.resize(size_t(kPeriods) * 320, 0);
  std::vector<uint8_t> expected;
  std::string error;
  ASSERT_TRUE(vkt::Encode(padded, expected, error)) << error;
  // Byte equality shows that the portions are slices of one continuous coding, with nothing lost
  // or repeated where they are cut.
  EXPECT_EQ(stream, expected);
  uint32_t pcmBytes = 0, rate = 0, stereo = 0;
  ASSERT_EQ(AdpcmGetInfo(stream.data(), stream.size(), &pcmBytes, &rate, &stereo), kAdpcmOk);
  EXPECT_EQ(pcmBytes, uint32_t(kPeriods) * 320 * 2);
  EXPECT_EQ(rate, 8000u);
}

TEST_F(MovTool, BadInputsExitWithAMessageAndWriteNoMovie) {
  const std::string good = Ppm(kWidth, kHeight, Picture(0));
  CYvmWriter writer({kWidth, kHeight, 8, 0, false, false});
  writer.BeginFrame();
  writer.AddChunk("IX", 0, std::vector<uint8_t>(40, 0));
  writer.EndFrame();
  const std::vector<uint8_t> movieBytes = writer.Bytes();
  const std::string movie(movieBytes.begin(), movieBytes.end());
  std::string badChunk = movie;
  // The chunk has 8 + 40 = 48 bytes and fills its record, so a size of 60 runs past the end.
  badChunk[kYvmHeaderSize + 4] = 60;  // the chunk's size passes its record

  struct Case {
    // File names relative to the case's folder, with their contents; an empty map leaves the
    // folder empty.
    std::map<std::string, std::string> files;
    std::string arguments;  // {d} is the case's folder
    int code;
    std::string message;
  };
  const std::string build = "build {d}/out.yvm --frames {d}/f ";
  const std::string wholeJpeg = Jpeg(Picture(0));
  // The cut also removes the JPEG end marker, so the data stops early. The case below requires an
  // error, not a movie with a partly decoded frame.
  const std::string cutJpeg = wholeJpeg.substr(0, wholeJpeg.size() - 20);  // in its last rows
  // Code 2 stands for a mistake in the command line, code 1 for input that cannot be used. Among
  // the latter, a1 and b01 clash because both have frame number 1, width 60 is no multiple of 8
  // for ix, and width 63 is odd for xv. A new case needs a message part that tells its error from
  // the others.
  const Case cases[] = {
      {{}, "", 2, "usage: movtool"},
      {{}, "build", 2, "needs OUT.yvm"},
      {{}, "build {d}/out.yvm --codec ix", 2, "needs --frames"},
      {{{"f/a0.ppm", good}}, build + "--codec mp4", 2, "--codec is jp, xv or ix"},
      {{{"f/a0.ppm", good}}, build, 2, "--codec is jp, xv or ix"},
      {{{"f/a0.ppm", good}}, build + "--codec ix --quality 0", 2, "--quality takes a number from 1 to 100"},
      {{{"f/a0.ppm", good}}, build + "--codec ix --quality high", 2, "not 'high'"},
      {{{"f/a0.ppm", good}}, build + "--codec ix --period 70000", 2, "--period takes a number"},
      {{{"f/a0.ppm", good}}, build + "--codec ix --loud", 2, "unknown option --loud"},
      {{{"f/a0.ppm", good}, {"s.wav", good}}, build + "--codec ix --sound {d}/s.wav", 1, "not a readable WAV file"},
      {{{"f/a0.ppm", good}}, build + "--codec ix --sound {d}/none.wav", 1, "not a readable WAV file"},
      {{{"f/a0.ppm", good}}, build + "--codec", 2, "--codec needs a value"},
      {{}, build + "--codec ix", 1, "/f: "},
      {{{"f/readme.txt", "x"}}, build + "--codec ix", 1, "no frame pictures"},
      {{{"f/a0.ppm", "P3\n64 48\n255\n0 0 0\n"}}, build + "--codec ix", 1, "a0.ppm: not a binary PPM picture"},
      {{{"f/a0.ppm", good.substr(0, good.size() - 1)}}, build + "--codec jp", 1, "a0.ppm: truncated picture"},
      {{{"f/a0.ppm", "P6\n64 48\n65535\n"}}, build + "--codec jp", 1, "only 8-bit samples"},
      {{{"f/a0.ppm", "P6\n0 48\n255\n"}}, build + "--codec jp", 1, "bad picture size"},
      {{{"f/a0.jpg", "\xFF\xD8 not really"}}, build + "--codec jp", 1, "a0.jpg: "},
      {{{"f/a0.jpg", cutJpeg}}, build + "--codec jp", 1, "a0.jpg: Premature end of JPEG file"},
      {{{"f/a0.ppm", good}, {"f/a1.ppm", Ppm(32, 48, Picture(0, 32, 48))}}, build + "--codec jp", 1, "a1.ppm is 32x48, the movie 64x48"},
      {{{"f/a0.ppm", Ppm(60, 48, Picture(0, 60, 48))}}, build + "--codec ix", 1, "multiple of 8"},
      {{{"f/a0.ppm", Ppm(63, 48, Picture(0, 63, 48))}}, build + "--codec xv", 1, "even number"},
      {{{"f/a1.ppm", good}, {"f/b01.ppm", good}}, build + "--codec ix", 1, "have one frame number"},
      {{{"f/first.ppm", good}}, build + "--codec ix", 1, "first.ppm: no frame number"},
      {{}, "list {d}/missing.yvm", 1, "missing.yvm: cannot open"},
      {{{"short.yvm", movie.substr(0, 40)}}, "list {d}/short.yvm", 1, "shorter than a movie header"},
      {{{"cut.yvm", movie.substr(0, movie.size() - 4)}}, "list {d}/cut.yvm", 1, "frame 0 has a record size of 52 bytes"},
      {{{"head.yvm", movie.substr(0, kYvmHeaderSize)}}, "list {d}/head.yvm", 1, "frame 0 is missing"},
      {{{"chunk.yvm", badChunk}}, "list {d}/chunk.yvm", 1, "the chunk at byte 0 does not fit its record"},
  };
  int index = 0;
  for (const Case& c : cases) {
    // Each case has a folder of its own, so files from an earlier case cannot change its result.
    const fs::path dir = m_folder / ("case" + std::to_string(index++));
    fs::create_directories(dir);
    for (const auto& [name, bytes] : c.files) Spit(dir / name, bytes);
    std::string arguments = c.arguments;
    // Replaces each {d}, since build cases hold at least two. The search restarts from the
    // beginning every time, so the loop ends only if the folder's path does not contain {d}
    // itself.
    for (size_t at; (at = arguments.find("{d}")) != std::string::npos;) arguments.replace(at, 3, dir.string());
    std::string output;
    // EXPECT rather than ASSERT lets the remaining cases run after one fails; the arguments in the
    // message tell which one it was.
    EXPECT_EQ(Run(arguments, &output), c.code) << arguments << "\n" << output;
    EXPECT_NE(output.find(c.message), std::string::npos) << arguments << "\n" << output;
    EXPECT_FALSE(fs::exists(dir / "out.yvm")) << arguments;
  }
}

}  // namespace
