// The movie player's hot paths, each beside a reference in the same run: an
// IX frame decode beside libjpeg-turbo decoding a JPEG of the same picture,
// and every pixel routine beside a memcpy of the bytes it writes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tools/Jpeg.h"
#include "video/IxCodec.h"
#include "video/IxEncoder.h"
#include "video/MoviePixels.h"

namespace {

// Times two frame decoders on one synthetic 640 x 480 picture, then a table of pixel routines on
// shared 1024 x 768 buffers. Both decoders get the picture compressed at quality 75 before the
// clock starts. The table entries are registered during static initialisation and run through
// Measure, which derives throughput from the bytes each routine writes, so a routine can be read
// against the memcpy of the same size.
constexpr int kMovieWidth = 640, kMovieHeight = 480;
constexpr int kWidth = 1024, kHeight = 768;

// Gradients, waves and a fine texture: blocks of every kind of detail.
std::vector<uint8_t> SyntheticPicture(int width, int height) {
  std::vector<uint8_t> rgb(size_t(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &rgb[(size_t(y) * width + x) * 3];
      // The waves stay within a byte without clamping: this channel runs from 38 to 218.
      p[0] = static_cast<uint8_t>(128 + 90 * std::sin(x / 23.0) * std::cos(y / 31.0));
      // For a 640 x 480 picture the sum is at most 159 + 15 = 174. The XOR term is the fine
      // texture, changing from pixel to pixel.
      p[1] = static_cast<uint8_t>((x + y) / 7 + ((x * 7 ^ y * 13) & 15));
      // Lowest in the bottom row, where 200 - 119 - 20 = 61, and never above 220.
      p[2] = static_cast<uint8_t>(200 - y / 4 + 20 * std::sin((x + y) / 5.0));
    }
  }
  return rgb;
}

// Built once and shared, so both decoders work from identical pixels.
const std::vector<uint8_t>& MoviePicture() {
  static const std::vector<uint8_t> rgb = SyntheticPicture(kMovieWidth, kMovieHeight);
  return rgb;
}

void IxDecode(benchmark::State& state) {
  const std::vector<uint8_t> payload = IxEncodeFrame(MoviePicture().data(), kMovieWidth, kMovieHeight, 75);
  CIxDecoder codec;
  // The height comes before the width here, unlike in the encoder call above.
  codec.SetOutputFormat(ix::Format::Rgb32, kMovieHeight, kMovieWidth);
  std::vector<uint8_t> picture(size_t(kMovieWidth) * kMovieHeight * 4);
  for (auto _ : state) {
    benchmark::DoNotOptimize(codec.DecodeFrame(payload.data(), payload.size(), nullptr, picture.data()));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
  // The compressed size in bytes, shown so that the two decode times can be weighed against the
  // amount of input.
  state.counters["payload"] = double(payload.size());
}
BENCHMARK(IxDecode)->Unit(benchmark::kMillisecond);

void JpegDecode(benchmark::State& state) {
  // Kept outside the loop, so the output vector can reuse its storage from one pass to the next.
  std::vector<uint8_t> stream, picture;
  std::string error;
  jpeg::Compress(MoviePicture().data(), kMovieWidth, kMovieHeight, 75, stream, error);
  int width = 0, height = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(jpeg::Decompress(stream.data(), stream.size(), width, height, picture, error));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["payload"] = double(stream.size());
}
BENCHMARK(JpegDecode)->Unit(benchmark::kMillisecond);

// Source and destination buffers, large enough for every routine.
struct Buffers {
  std::vector<uint8_t> source, destination, mask;
  // Sized for the largest case, four bytes a pixel or 3,145,728 bytes; the 16-bit and 24-bit
  // routines use only the front part.
  Buffers() : source(size_t(kWidth) * kHeight * 4), destination(size_t(kWidth) * kHeight * 4) {
    // The first term repeats every 256 bytes; the shifted one adds 1 every 512 bytes, so rows do
    // not all look alike.
    for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint8_t>(i * 131 + (i >> 9));
    for (size_t i = 0; i < destination.size(); ++i) destination[i] = static_cast<uint8_t>(i * 37 + (i >> 11));
    // Runs of every level and of several lengths, covering the frame.
    for (int64_t covered = 0, run = 0; covered < int64_t(kWidth) * kHeight; ++run) {
      // 17 and 64 share no factor, so any 64 consecutive runs take each length from 1 to 64 once,
      // 2,080 pixels in total. The first lengths are 1, 18, 35, 52 and 5.
      const int length = 1 + int(run * 17 % 64);
      // A run is two bytes, the length less one and then a level from 0 to 31, so a length of 64
      // is stored as 63.
      mask.push_back(static_cast<uint8_t>(length - 1));
      mask.push_back(static_cast<uint8_t>(run % 32));
      covered += length;
    }
  }
};

// Built on the first call, which Measure makes before its timing loop. The destination is not
// reset between cases, so the blending routines start from whatever the case before them left
// there.
Buffers& Data() {
  static Buffers buffers;
  return buffers;
}

using Routine = std::function<void(const uint8_t* source, uint8_t* destination)>;

// The std::function adds one indirect call per whole frame, which is small next to the work on
// hundreds of thousands of pixels.
void Measure(benchmark::State& state, const Routine& routine, size_t bytesWritten) {
  Buffers& b = Data();
  for (auto _ : state) {
    routine(b.source.data(), b.destination.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytesWritten));
}

// Source, copied area and destination all get the same size. The pitch is the plain width for the
// 32-bit and the 16-bit copy alike, so it counts pixels, not bytes.
YvmBlit WholeFrame(const void* source) {
  YvmBlit blit;
  blit.source = source;
  blit.sourceWidth = blit.width = blit.destinationWidth = blit.destinationPitch = kWidth;
  blit.sourceHeight = blit.height = blit.destinationHeight = kHeight;
  return blit;
}

struct Case {
  const char* name;
  size_t bytesWritten;
  Routine routine;
};

constexpr size_t kFrame16 = size_t(kWidth) * kHeight * 2, kFrame32 = kFrame16 * 2;
// 800 x 600 is the movie size enlarged 4 to 5 (640 * 5 / 4 = 800, 480 * 5 / 4 = 600). Enlarging 5
// to 8 gives 1024 x 768, so those cases use the frame sizes above.
constexpr size_t kScaled16 = size_t(800) * 600 * 2, kScaled32 = kScaled16 * 2;
// Short forms for the table below: W and H are the full frame, S the 480 source rows handed to the
// scalers.
constexpr int W = kWidth, H = kHeight, S = kMovieHeight;

// The byte count has to match what the routine writes, since the reported throughput rests on it:
// a 16-bit output takes the 16 constants and a 32-bit output the 32 ones. A negative pitch, as in
// the bottomUp entry, is given in pixels like the positive one.
const Case kCases[] = {
    {"memcpy/1024x768x2", kFrame16, [](const uint8_t* s, uint8_t* d) { std::memcpy(d, s, kFrame16); }},
    {"memcpy/1024x768x4", kFrame32, [](const uint8_t* s, uint8_t* d) { std::memcpy(d, s, kFrame32); }},
    {"memcpy/800x600x2", kScaled16, [](const uint8_t* s, uint8_t* d) { std::memcpy(d, s, kScaled16); }},
    {"memcpy/800x600x4", kScaled32, [](const uint8_t* s, uint8_t* d) { std::memcpy(d, s, kScaled32); }},
    {"CopyRows32", kFrame32, [](const uint8_t* s, uint8_t* d) { CopyRows32(s, d, W, H, W); }},
    {"CopyRows32/bottomUp", kFrame32, [](const uint8_t* s, uint8_t* d) { CopyRows32(s, d, W, H, -W); }},
    {"ConvertRGB24ToARGB32", kFrame32, [](const uint8_t* s, uint8_t* d) { ConvertRGB24ToARGB32(s, d, W, H, W); }},
    {"ConvertARGB32ToRGB555Dither", kFrame16, [](const uint8_t* s, uint8_t* d) { ConvertARGB32ToRGB555Dither(s, d, W, H, W); }},
    {"ConvertARGB32ToRGB565Dither", kFrame16, [](const uint8_t* s, uint8_t* d) { ConvertARGB32ToRGB565Dither(s, d, W, H, W); }},
    {"ConvertRGB24ToRGB555Dither", kFrame16, [](const uint8_t* s, uint8_t* d) { ConvertRGB24ToRGB555Dither(s, d, W, H, W); }},
    {"ConvertRGB24ToRGB565Dither", kFrame16, [](const uint8_t* s, uint8_t* d) { ConvertRGB24ToRGB565Dither(s, d, W, H, W); }},
    {"Scale555x4to5", kScaled16, [](const uint8_t* s, uint8_t* d) { Scale555x4to5(s, d, S, 800); }},
    {"Scale565x4to5", kScaled16, [](const uint8_t* s, uint8_t* d) { Scale565x4to5(s, d, S, 800); }},
    {"Scale555x5to8", kFrame16, [](const uint8_t* s, uint8_t* d) { Scale555x5to8(s, d, S, W); }},
    {"Scale565x5to8", kFrame16, [](const uint8_t* s, uint8_t* d) { Scale565x5to8(s, d, S, W); }},
    {"ScaleARGB32x4to5", kScaled32, [](const uint8_t* s, uint8_t* d) { ScaleARGB32x4to5(s, d, S, 800); }},
    {"ScaleARGB32x5to8", kFrame32, [](const uint8_t* s, uint8_t* d) { ScaleARGB32x5to8(s, d, S, W); }},
    {"ScaleRGB24To565x4to5", kScaled16, [](const uint8_t* s, uint8_t* d) { ScaleRGB24To565x4to5(s, d, S, 800); }},
    {"ScaleRGB24ToARGB32x4to5", kScaled32, [](const uint8_t* s, uint8_t* d) { ScaleRGB24ToARGB32x4to5(s, d, S, 800); }},
    {"AlphaBlendRows32", kFrame32, [](const uint8_t* s, uint8_t* d) { AlphaBlendRows32(s, d, 128, W, H, W); }},
    {"AlphaBlendRows565", kFrame16, [](const uint8_t* s, uint8_t* d) { AlphaBlendRows565(s, d, 128, W, H, W); }},
    {"AlphaBlendRows555", kFrame16, [](const uint8_t* s, uint8_t* d) { AlphaBlendRows555(s, d, 128, W, H, W); }},
    {"AlphaBlendPixels32", kFrame32, [](const uint8_t* s, uint8_t* d) { AlphaBlendPixels32(s, d, W, H, W); }},
    {"AlphaBlendPixels32To565", kFrame16, [](const uint8_t* s, uint8_t* d) { AlphaBlendPixels32To565(s, d, W, H, W); }},
    {"ComposeMask32", kFrame32,
     [](const uint8_t* s, uint8_t* d) { ComposeMask32(Data().mask.data(), Data().mask.size(), s, d, W, H, W); }},
    {"ComposeMask16/565", kFrame16,
     [](const uint8_t* s, uint8_t* d) { ComposeMask16(Data().mask.data(), Data().mask.size(), s, d, W, H, W, true); }},
    {"CopyRectClipped32", kFrame32, [](const uint8_t* s, uint8_t* d) { CopyRectClipped32(WholeFrame(s), d); }},
    {"CopyRectClipped16", kFrame16, [](const uint8_t* s, uint8_t* d) { CopyRectClipped16(WholeFrame(s), d); }},
};

// Nothing reads this constant; it exists so that its initialiser registers the cases before main
// runs. It has to stay below kCases, because objects in one file are initialised in the order they
// are defined.
[[maybe_unused]] const bool kRegistered = [] {
  for (const Case& c : kCases) {
    // Capturing by reference is sound because c names an element of the namespace-scope array,
    // which outlives the loop and is still there when the benchmark runs.
    benchmark::RegisterBenchmark(c.name, [&c](benchmark::State& state) { Measure(state, c.routine, c.bytesWritten); });
  }
  return true;
}();

}  // namespace
