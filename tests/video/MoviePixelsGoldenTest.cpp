// The pixel routines were rewritten for speed; every one must still give,
// byte for byte, what the first portable version gave. The hashes below were
// taken from that version on the same inputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tests/video/GuardedBytes.h"
#include "video/MoviePixels.h"

namespace {

// Each byte is xored in before the multiplication, so the result depends on the order of the bytes
// as well as their values. The product wraps modulo 2^64, as unsigned arithmetic does. Every
// stored hash rests on these two constants, so a change to either invalidates all of them.
uint64_t Hash(const std::vector<uint8_t>& bytes) {
  uint64_t h = 1469598103934665603ull;
  for (uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
  return h;
}

// The standard fixes the sequence mt19937 gives for a seed, so the same bytes come out on every
// platform, which the stored hashes depend on. The low 8 bits of each draw are kept, then every
// eighth byte is overwritten: byte 0 with 0, byte 8 with 255, byte 16 with 0.
std::vector<uint8_t> Noise(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> bytes(size);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
  // Saturated runs, where the dither and the blends reach their limits.
  for (size_t i = 0; i < size / 8; ++i) bytes[i * 8] = (i & 1) ? 255 : 0;
  return bytes;
}

// Runs of random lengths and levels, levels above 31 among them.
const std::vector<uint8_t>& Mask() {
  // Built on the first call and then shared, so data() and size() taken in two calls belong to the
  // same vector. The 600 bytes are 300 pairs of run and level. The overwritten bytes fall on run
  // bytes, and the 37 set to 255 alone cover more than the 203 x 11 pixels composed, so the
  // picture ends before the mask does.
  static const std::vector<uint8_t> mask = Noise(600, 3);
  return mask;
}

// The lambda fixes widths, pitches and flags, so that routines with different parameter lists can
// run in one loop over the same two buffers.
struct Case {
  const char* name;
  std::function<void(const uint8_t* source, uint8_t* destination)> run;
  uint64_t hash;
};

// Widths that are not a multiple of any step, pitches wider than the rows,
// bottom-up copies, every alpha from none to full.
constexpr int kW = 203, kR = 11, kP = 211;

// The scalers over rows that end each ratio with an incomplete group, into
// rows wider than their output.
constexpr int kScaleRows = 11;
// Named because two tests expect them: the one through the public routines and the one through
// each build's table. Both must run on the same source, destination, row count and pitch, or one
// constant could not serve both.
constexpr uint64_t kScale555x4to5 = 0x36e068ed3c51c5fbull, kScale565x4to5 = 0xc29b7bddaa5a522aull,
                   kScale555x5to8 = 0x452f50f65144e999ull, kScale565x5to8 = 0xd0029c692ff93ba2ull;
constexpr uint64_t kScaleARGB32x4to5 = 0x1abd20f8b245293dull, kScaleARGB32x5to8 = 0xc73efa0a9a5126eaull,
                   kScaleRGB24To565x4to5 = 0xdfae76e766f35e10ull, kScaleRGB24ToARGB32x4to5 = 0x2bd09c7517143d73ull;

// 65,536 bytes, enough for the largest read: 11 rows of 640 four-byte pixels take 28,160.
std::vector<uint8_t> Source() { return Noise(1024 * 16 * 4, 5); }
// Noise rather than zeros, because the blends and masks read what lies below them, and because
// bytes a routine must leave alone then count in the hash. The largest output, two 5:8 groups,
// takes 16 x 1030 x 4 = 65,920 of the 131,840 bytes.
std::vector<uint8_t> Destination() { return Noise(1030 * 32 * 4, 9); }

TEST(MoviePixelsGolden, EveryRoutineGivesTheFirstVersionsBytes) {
  // Pitches count pixels: 803 leaves 3 spare after the 800 of a 4:5 row, and 1030 leaves 6 after
  // the 1024 of a 5:8 row. Eleven source rows make two whole groups in either ratio, with 3 rows
  // left over at 4:5 and 1 at 5:8.
  const Case cases[] = {
      {"ConvertRGB24ToARGB32 up", [](const uint8_t* s, uint8_t* d) { ConvertRGB24ToARGB32(s, d, kW, kR, -kP); }, 0xb04b90593c2397e2ull},
      {"ConvertRGB24ToARGB32", [](const uint8_t* s, uint8_t* d) { ConvertRGB24ToARGB32(s, d, kW, kR, kP); }, 0xc5b765d01920d76aull},
      {"ConvertARGB32ToRGB555Dither", [](const uint8_t* s, uint8_t* d) { ConvertARGB32ToRGB555Dither(s, d, kW, kR, kP); }, 0xe1921d5f61232974ull},
      {"ConvertARGB32ToRGB565Dither", [](const uint8_t* s, uint8_t* d) { ConvertARGB32ToRGB565Dither(s, d, kW, kR, kP); }, 0xfb3cbbd7f6a0aa9bull},
      {"ConvertRGB24ToRGB555Dither", [](const uint8_t* s, uint8_t* d) { ConvertRGB24ToRGB555Dither(s, d, kW, kR, kP); }, 0x1e3d6441de0d5ebbull},
      {"ConvertRGB24ToRGB565Dither", [](const uint8_t* s, uint8_t* d) { ConvertRGB24ToRGB565Dither(s, d, kW, kR, kP); }, 0x1dab5380459ecbaeull},
      {"Scale555x4to5", [](const uint8_t* s, uint8_t* d) { Scale555x4to5(s, d, kScaleRows, 803); }, kScale555x4to5},
      {"Scale565x4to5", [](const uint8_t* s, uint8_t* d) { Scale565x4to5(s, d, kScaleRows, 803); }, kScale565x4to5},
      {"Scale555x5to8", [](const uint8_t* s, uint8_t* d) { Scale555x5to8(s, d, kScaleRows, 1030); }, kScale555x5to8},
      {"Scale565x5to8", [](const uint8_t* s, uint8_t* d) { Scale565x5to8(s, d, kScaleRows, 1030); }, kScale565x5to8},
      {"ScaleARGB32x4to5", [](const uint8_t* s, uint8_t* d) { ScaleARGB32x4to5(s, d, kScaleRows, 803); }, kScaleARGB32x4to5},
      {"ScaleARGB32x5to8", [](const uint8_t* s, uint8_t* d) { ScaleARGB32x5to8(s, d, kScaleRows, 1030); }, kScaleARGB32x5to8},
      {"ScaleRGB24To565x4to5", [](const uint8_t* s, uint8_t* d) { ScaleRGB24To565x4to5(s, d, kScaleRows, 803); },
       kScaleRGB24To565x4to5},
      {"ScaleRGB24ToARGB32x4to5", [](const uint8_t* s, uint8_t* d) { ScaleRGB24ToARGB32x4to5(s, d, kScaleRows, 803); },
       kScaleRGB24ToARGB32x4to5},
      {"AlphaBlendRows32",
       [](const uint8_t* s, uint8_t* d) {
         for (int alpha : {0, 1, 77, 128, 255, 256}) AlphaBlendRows32(s, d, alpha, kW, kR, kP);
       },
       0x2d5450e9393e6457ull},
      {"AlphaBlendRows565",
       [](const uint8_t* s, uint8_t* d) {
         for (int alpha : {0, 1, 77, 128, 255, 256}) AlphaBlendRows565(s, d, alpha, kW, kR, kP);
       },
       0xdf07afa158bed28dull},
      {"AlphaBlendRows555",
       [](const uint8_t* s, uint8_t* d) {
         for (int alpha : {0, 1, 77, 128, 255, 256}) AlphaBlendRows555(s, d, alpha, kW, kR, kP);
       },
       0xaa3bd71f6232f88dull},
      {"AlphaBlendPixels32", [](const uint8_t* s, uint8_t* d) { AlphaBlendPixels32(s, d, kW, kR, kP); }, 0x9cc2d1eed0294d58ull},
      {"AlphaBlendPixels32To565", [](const uint8_t* s, uint8_t* d) { AlphaBlendPixels32To565(s, d, kW, kR, kP); }, 0xea00b6ec106332c3ull},
      {"ComposeMask32", [](const uint8_t* s, uint8_t* d) { ComposeMask32(Mask().data(), Mask().size(), s, d, kW, kR, kP); }, 0x3b20ce3c7c912a94ull},
      {"ComposeMask16 565",
       [](const uint8_t* s, uint8_t* d) { ComposeMask16(Mask().data(), Mask().size(), s, d, kW, kR, kP, true); },
       0x53adcd401fe11e0dull},
      {"ComposeMask16 555",
       [](const uint8_t* s, uint8_t* d) { ComposeMask16(Mask().data(), Mask().size(), s, d, kW, kR, kP, false); },
       0x18d06d359917ed8eull},
  };
  // Both buffers are made anew for each case, so no case works on what an earlier one wrote and
  // the order of the table does not matter.
  for (const Case& c : cases) {
    const std::vector<uint8_t> source = Source();
    std::vector<uint8_t> destination = Destination();
    c.run(source.data(), destination.data());
    // The hash takes in the whole destination, so a stray write into the pitch padding or below
    // the last row fails as a wrong pixel does. The actual hash is printed in hex, the form the
    // table uses.
    EXPECT_EQ(Hash(destination), c.hash) << c.name << " 0x" << std::hex << Hash(destination);
  }
}

// Calls the functions in each build's table directly, so the baseline is checked even on a machine
// that also offers the AVX2 build.
TEST(MoviePixelsGolden, EveryBuildOfThe16BitScalersGivesTheSameBytes) {
  std::vector<std::pair<const char*, const MovieScalers16*>> builds = {{"baseline", &BaselineMovieScalers16()}};
  // A null table means there is no AVX2 build to run here; the test then covers the baseline
  // alone.
  if (const MovieScalers16* avx2 = Avx2MovieScalers16()) builds.emplace_back("avx2", avx2);
  for (const auto& [name, build] : builds) {
    // Each scaler is paired with the pitch its hash was taken at. Another pitch would move the
    // rows and change the hash, though every pixel were right.
    const struct {
      MovieScaler scale;
      int pitch;
      uint64_t hash;
    } scalers[] = {{build->scale555x4to5, 803, kScale555x4to5},
                   {build->scale565x4to5, 803, kScale565x4to5},
                   {build->scale555x5to8, 1030, kScale555x5to8},
                   {build->scale565x5to8, 1030, kScale565x5to8}};
    for (const auto& s : scalers) {
      const std::vector<uint8_t> source = Source();
      std::vector<uint8_t> destination = Destination();
      s.scale(source.data(), destination.data(), kScaleRows, s.pitch);
      EXPECT_EQ(Hash(destination), s.hash) << name << " 0x" << std::hex << Hash(destination);
    }
  }
}

// The last source row ends at an unreadable page: a stretch whose vector
// reads run past the row's end faults in every build.
TEST(MoviePixelsGolden, EveryBuildOfThe16BitScalersReadsOnlyItsRows) {
  std::vector<std::pair<const char*, const MovieScalers16*>> builds = {{"baseline", &BaselineMovieScalers16()}};
  if (const MovieScalers16* avx2 = Avx2MovieScalers16()) builds.emplace_back("avx2", avx2);
  // 40 divides by both 4 and 5, so neither ratio leaves an incomplete group and the last source
  // row is really read.
  constexpr int kRows = 40, kRowBytes = 640 * 2;
  const std::vector<uint8_t> noise = Source();
  GuardedBytes memory(kRows * kRowBytes);
  uint8_t* source = memory.AtTheEnd(kRows * kRowBytes);
  // A failed allocation must end the test here, before the copy writes through the pointer.
  ASSERT_NE(source, nullptr);
  std::copy_n(noise.begin(), kRows * kRowBytes, source);
  // Room for the larger output: 40 rows at 5:8 become 64 rows of 1024 two-byte pixels, 131,072 of
  // these 163,840 bytes.
  std::vector<uint8_t> destination(kRows * 1024 * 2 * 2);
  // The pixels are not compared here; the test passes when all four calls return without a fault.
  for (const auto& [name, build] : builds) {
    SCOPED_TRACE(name);
    build->scale555x4to5(source, destination.data(), kRows, 800);
    build->scale565x4to5(source, destination.data(), kRows, 800);
    build->scale555x5to8(source, destination.data(), kRows, 1024);
    build->scale565x5to8(source, destination.data(), kRows, 1024);
  }
}

TEST(MoviePixelsGolden, EveryBuildOfThe32BitScalersGivesTheSameBytes) {
  std::vector<std::pair<const char*, const MovieScalers32*>> builds = {{"baseline", &BaselineMovieScalers32()}};
  if (const MovieScalers32* avx2 = Avx2MovieScalers32()) builds.emplace_back("avx2", avx2);
  for (const auto& [name, build] : builds) {
    // The pitch counts output pixels whatever their size, so 803 serves both the 565 and the
    // ARGB32 output of the 4:5 scalers.
    const struct {
      MovieScaler scale;
      int pitch;
      uint64_t hash;
    } scalers[] = {{build->argb32x4to5, 803, kScaleARGB32x4to5},
                   {build->argb32x5to8, 1030, kScaleARGB32x5to8},
                   {build->rgb24To565x4to5, 803, kScaleRGB24To565x4to5},
                   {build->rgb24ToArgb32x4to5, 803, kScaleRGB24ToARGB32x4to5}};
    for (const auto& s : scalers) {
      const std::vector<uint8_t> source = Source();
      std::vector<uint8_t> destination = Destination();
      s.scale(source.data(), destination.data(), kScaleRows, s.pitch);
      EXPECT_EQ(Hash(destination), s.hash) << name << " 0x" << std::hex << Hash(destination);
    }
  }
}

TEST(MoviePixelsGolden, EveryBuildOfThe32BitScalersReadsOnlyItsRows) {
  std::vector<std::pair<const char*, const MovieScalers32*>> builds = {{"baseline", &BaselineMovieScalers32()}};
  if (const MovieScalers32* avx2 = Avx2MovieScalers32()) builds.emplace_back("avx2", avx2);
  constexpr int kRows = 24;
  const std::vector<uint8_t> noise = Source();
  std::vector<uint8_t> destination(kRows * 1024 * 2 * 4);
  // Each source pixel size gets its own block of exactly 24 x 640 pixels, so that the picture's
  // last byte lies against the unreadable page. One block sized for 4 bytes would leave readable
  // slack behind a 3-byte picture.
  for (const int bytes : {3, 4}) {
    const int size = kRows * 640 * bytes;
    GuardedBytes memory(static_cast<size_t>(size));
    uint8_t* source = memory.AtTheEnd(size_t(size));
    ASSERT_NE(source, nullptr);
    std::copy_n(noise.begin(), size, source);
    for (const auto& [name, build] : builds) {
      SCOPED_TRACE(name);
      // The block holds pixels of one size, so only the scalers that read that size may run on it;
      // a 4-byte scaler would run off the end of the 3-byte picture.
      if (bytes == 4) {
        build->argb32x4to5(source, destination.data(), kRows, 800);
        build->argb32x5to8(source, destination.data(), kRows, 1024);
      } else {
        build->rgb24To565x4to5(source, destination.data(), kRows, 800);
        build->rgb24ToArgb32x4to5(source, destination.data(), kRows, 800);
      }
    }
  }
}

}  // namespace
