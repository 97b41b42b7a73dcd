/*
 * Tests a block-based video codec from its parts up to whole frames: quality tables, the spiral of
 * displacements, coefficient tokens, the inverse transform, colour conversion, then decoding and
 * encoding. Payloads come from hand-written nibbles, from CIxPayloadWriter, from the encoder or
 * from a fixed byte array, so that a decoder rule can be checked apart from the encoder. Several
 * tests compare hashes with recorded values, or one build of a routine with another, because every
 * build must give identical bits.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <set>
#include <vector>

#include "video/IxCodec.h"
#include "video/IxCoefficients.h"
#include "video/IxEncoder.h"
#include "video/IxTables.h"
#include "video/IxTransform.h"

namespace {

using ix::Format;

// The factors are indexed by zigzag position, not by place in the block, so these are the DC
// factor and the next three in scan order.
std::vector<int32_t> FirstFour(const ix::Dequantisers& d) { return {d.factor[0], d.factor[1], d.factor[2], d.factor[3]}; }

TEST(IxQuality, FactorsFollowTheQualityScale) {
  struct Case {
    int quality;
    std::vector<int32_t> luma, chroma;
  };
  // The last two rows pin the clamping of the scale: quality 0 gives the tables of 1, and 250
  // gives those of 100.
  const Case cases[] = {
      {50, {32, 30, 33, 36}, {34, 49, 49, 62}},
      {100, {16, 22, 22, 20}, {16, 22, 22, 20}},
      {1, {510, 707, 707, 666}, {510, 707, 707, 666}},
      {0, {510, 707, 707, 666}, {510, 707, 707, 666}},
      {250, {16, 22, 22, 20}, {16, 22, 22, 20}},
  };
  for (const Case& c : cases) {
    const ix::QualityTables t = ix::MakeQualityTables(c.quality);
    EXPECT_EQ(FirstFour(t.luma), c.luma) << c.quality;
    EXPECT_EQ(FirstFour(t.chroma), c.chroma) << c.quality;
  }
  // The scale factors carry 14 fractional bits: 16384 is 1.0, and 22725 / 16384 is 1.387, the
  // square root of 2 times cos(pi / 16). Entry 63 is the product of the two smallest factors,
  // 0.2759 x 0.2759 x 16384 = 1247.
  EXPECT_EQ(ix::AanFactors()[0], 16384);
  EXPECT_EQ(ix::AanFactors()[1], 22725);
  EXPECT_EQ(ix::AanFactors()[63], 1247);
}

TEST(IxSpiral, SmallIndicesAreTheNearestDisplacementsAndEveryPointComesOnce) {
  CIxDecoder codec;
  codec.SetOutputFormat(Format::Rgb32, 8, 8);
  const std::pair<int, int> first[10] = {{1, 0}, {0, 0}, {0, 1}, {1, 1}, {2, 1}, {2, 0}, {2, -1}, {1, -1}, {0, -1}, {-1, -1}};
  for (int n = 0; n < 10; ++n) EXPECT_EQ(codec.SpiralEntry(n), first[n]) << n;
  EXPECT_EQ(codec.SpiralEntry(4095), std::make_pair(32, 32));
  // A set drops duplicates, so 4096 entries mean that no displacement repeats. It sorts by x
  // first, which makes its ends the smallest and largest x: -31 to 32, or 64 columns.
  std::set<std::pair<int, int>> seen;
  for (int n = 0; n < 4096; ++n) seen.insert(codec.SpiralEntry(n));
  EXPECT_EQ(seen.size(), 4096u);
  EXPECT_EQ(seen.begin()->first, -31);
  EXPECT_EQ(seen.rbegin()->first, 32);
}

// Reads one set of coefficient blocks from hand-written nibbles.
struct Tokens {
  std::vector<uint8_t> bytes;
  explicit Tokens(const std::vector<int>& nibbles) {
    for (size_t i = 0; i < nibbles.size(); ++i) {
      // The first nibble of each pair goes into the low half of the byte, so {0, 5, 2} becomes
      // 0x50, 0x02. An odd count leaves a zero in the last high half, which a reader sees as one
      // more nibble.
      if (i % 2 == 0) bytes.push_back(static_cast<uint8_t>(nibbles[i]));
      else bytes.back() = static_cast<uint8_t>(bytes.back() | nibbles[i] << 4);
    }
  }
};

// Three blocks: the given nibbles for Y, then DC 0 and end for Cb and Cr.
bool ReadY(std::vector<int> y, ix::CoefficientBlocks& out, size_t* used = nullptr) {
  for (int n : {0, 0, 0, 0, 0, 0}) y.push_back(n);
  const Tokens tokens(y);
  ix::CNibbleReader reader(tokens.bytes.data(), tokens.bytes.size());
  const bool ok = ix::ReadCoefficientBlocks(reader, ix::MakeQualityTables(50), out);
  // The position counts nibbles, not bytes.
  if (used) *used = reader.Position();
  return ok;
}

TEST(IxTokens, DcLiteralsAreSignedBytesHighNibbleFirst) {
  const ix::QualityTables q50 = ix::MakeQualityTables(50);
  const std::pair<std::vector<int>, int> cases[] = {{{0xF, 0x0}, -16}, {{0x7, 0xF}, 127}, {{0x8, 0x0}, -128}, {{0x0, 0xA}, 10}};
  for (const auto& [nibbles, level] : cases) {
    std::vector<int> y = nibbles;
    // A zero token ends the block right after its DC value.
    y.push_back(0);
    ix::CoefficientBlocks blocks;
    ASSERT_TRUE(ReadY(y, blocks));
    EXPECT_EQ(blocks.block[0][0], level * q50.luma.factor[0]) << level;
    // The low byte of the mask marks columns and the high byte rows; the DC value at position 0
    // sets bit 0 in each.
    EXPECT_EQ(blocks.mask[0], 0x0101);
    for (int p = 1; p < 64; ++p) EXPECT_EQ(blocks.block[0][p], 0);
  }
}

TEST(IxTokens, EachTokenPlacesItsZerosAndValues) {
  const ix::Dequantisers& f = ix::MakeQualityTables(50).luma;
  struct Case {
    const char* name;
    std::vector<int> nibbles;             // after DC 0, 0
    std::vector<std::pair<int, int>> at;  // (zigzag index, value)
  };
  // Small values take two bits, high pair first: 00 is 1, 01 is 2, 10 is -2 and 11 is -1. A medium
  // value is one nibble, where 0 to 7 mean 1 to 8 and 8 to 15 mean -8 to -1. In the token 8 row,
  // 0001 1011 1100 therefore reads 1, 2, -2, -1, -1, and the last two bits are left over.
  const Case cases[] = {
      {"token 2: zero, +1", {2, 0}, {{2, 1}}},
      {"token 7: three zeros, -1", {7, 0}, {{4, -1}}},
      {"token 1 then 3", {1, 3, 0}, {{7, -1}}},
      {"token 8, a=0x7: zeros 2, five small values", {8, 0x7, 0b0001, 0b1011, 0b1100, 0}, {{3, 1}, {4, 2}, {5, -2}, {6, -1}, {7, -1}}},
      {"token 9, a=0xC: zeros 4, one medium value", {9, 0xC, 15, 0}, {{5, -1}}},
      {"token 10: two small values", {10, 0b0110, 0}, {{1, 2}, {2, -2}}},
      {"token 13: three medium values", {13, 0, 7, 8, 0}, {{1, 1}, {2, 8}, {3, -8}}},
      {"token 15: literal", {15, 0x9, 0xC, 0}, {{1, -100}}},
      {"token 14 then 11", {14, 11, 3, 0}, {{2, 4}}},
  };
  for (const Case& c : cases) {
    // DC level 0 takes two nibbles, so the tokens under test start at zigzag index 1.
    std::vector<int> y = {0, 0};
    y.insert(y.end(), c.nibbles.begin(), c.nibbles.end());
    ix::CoefficientBlocks blocks;
    ASSERT_TRUE(ReadY(y, blocks)) << c.name;
    std::array<int32_t, 64> expected{};
    uint16_t mask = 0x0101;
    for (const auto& [k, v] : c.at) {
      const int p = ix::kZigzag[k];
      expected[p] = v * f.factor[k];
      // Position 9, for example, is column 1 of row 1 and sets bits 1 and 9. Row 0 and column 0
      // are marked from the start, even with a DC of 0.
      mask |= static_cast<uint16_t>(1 << (p & 7) | 1 << (8 + (p >> 3)));
    }
    EXPECT_EQ(blocks.block[0], expected) << c.name;
    EXPECT_EQ(blocks.mask[0], mask) << c.name;
  }
}

TEST(IxTokens, AValueReachingPosition64EndsTheBlockWithoutAnEndToken) {
  // DC, eleven zero-runs of five plus two zeros (k = 58), then token 13 three
  // values (k = 61), token 12 two values (k = 63), token 11 one value: k = 64.
  std::vector<int> y = {0, 1};
  for (int i = 0; i < 11; ++i) y.push_back(1);
  for (int n : {14, 14, 13, 0, 0, 0, 12, 0, 0, 11, 0}) y.push_back(n);
  ix::CoefficientBlocks blocks;
  size_t used = 0;
  ASSERT_TRUE(ReadY(y, blocks, &used));
  EXPECT_NE(blocks.block[0][63], 0);
  // y holds 24 nibbles and the two chroma blocks 6, so 30 are read. A decoder that still wanted an
  // end token here would take the first nibble of Cb for it and lose step.
  EXPECT_EQ(used, y.size() + 6);  // no end token was read between the blocks
}

// A zero run has to leave room for a value, so even one that ends exactly at 64 is refused,
// whereas a value may end there. Counting starts at k = 1, after the DC.
TEST(IxTokens, RunsAndValuesPastTheBlockOrTheStreamFail) {
  struct Case {
    const char* name;
    std::vector<int> y;
  };
  std::vector<int> runPastEnd = {0, 0};
  for (int i = 0; i < 13; ++i) runPastEnd.push_back(1);  // 65 zeros
  std::vector<int> valuesPastEnd = {0, 0};
  for (int i = 0; i < 12; ++i) valuesPastEnd.push_back(1);  // k = 61
  for (int n : {13, 0, 0, 0}) valuesPastEnd.push_back(n);  // three values fit: k = 64
  // Takes the four nibbles of the line above off again, so the next line continues from k = 61.
  valuesPastEnd.resize(valuesPastEnd.size() - 4);
  for (int n : {14, 13, 0, 0, 0}) valuesPastEnd.push_back(n);  // k = 62: three values overrun
  // Zero runs that end exactly at 64, by the one-zero and the five-zero token.
  std::vector<int> oneZeroTo64 = {0, 0};
  for (int i = 0; i < 12; ++i) oneZeroTo64.push_back(1);  // k = 61
  for (int n : {14, 14, 14}) oneZeroTo64.push_back(n);
  std::vector<int> fiveZerosTo64 = {0, 0};
  for (int i = 0; i < 11; ++i) fiveZerosTo64.push_back(1);  // k = 56
  // Three single zeros lead from 56 to 59, and the run of five then ends at 64.
  for (int n : {14, 14, 14, 1}) fiveZerosTo64.push_back(n);
  const Case cases[] = {{"zero run reaching 64", runPastEnd},
                        {"values past 63", valuesPastEnd},
                        {"token 14 ending at 64", oneZeroTo64},
                        {"token 1 ending at 64", fiveZerosTo64}};
  for (const Case& c : cases) {
    ix::CoefficientBlocks blocks;
    EXPECT_FALSE(ReadY(c.y, blocks)) << c.name;
  }
  // The padding nibble ends Y after its one value, so the stream runs out where Cb's DC should be.
  const Tokens truncated({0, 5, 2});
  ix::CNibbleReader reader(truncated.bytes.data(), truncated.bytes.size());
  ix::CoefficientBlocks blocks;
  EXPECT_FALSE(ix::ReadCoefficientBlocks(reader, ix::MakeQualityTables(50), blocks));
}

TEST(IxTransform, TheMasksChooseShortcutsAndPassOrder) {
  std::array<int32_t, 64> dcOnly{};
  dcOnly[0] = 320;
  ix::InverseTransform(dcOnly, 0x0101);
  for (int32_t v : dcOnly) EXPECT_EQ(v, 320);

  // With values in row 0 only, nothing varies down a column, so every output row must equal the
  // first. Mask 0x0109 marks columns 0 and 3 and row 0.
  std::array<int32_t, 64> rowZero{};
  rowZero[0] = 500;
  rowZero[3] = -217;
  ix::InverseTransform(rowZero, 0x0109);
  for (int r = 1; r < 8; ++r) {
    for (int c = 0; c < 8; ++c) EXPECT_EQ(rowZero[r * 8 + c], rowZero[c]);
  }

  // Row 7 marked makes the row mask negative as a signed byte: rows first.
  // Rows-first and columns-first differ in the last bits for some values;
  // the transform must agree with rows first for each of them.
  int differing = 0;
  for (int32_t a = 1; a < 400 && differing < 5; a += 7) {
    std::array<int32_t, 64> block{}, rowsFirst{}, columnsFirst{};
    block[0] = 333;
    block[7 * 8 + 2] = a;
    rowsFirst = columnsFirst = block;
    // Rows are marked 0x81 and columns 0x05. As a signed byte 0x81 is -127, below 5; as an
    // unsigned one it is 129, above 5, and the passes would change places.
    ix::InverseTransform(block, 0x8105);
    ix::InverseTransform(rowsFirst, 0x0105 | 0x8000 | 0x00FF);      // rows 0x81 vs columns 0xFF: rows first
    ix::InverseTransform(columnsFirst, 0x7F00 | 0x0005 | 0x0100);  // rows 0x7F vs columns 0x05: columns first
    EXPECT_EQ(block, rowsFirst) << a;
    if (rowsFirst != columnsFirst) ++differing;
  }
  // Without one block on which the two orders differ, the comparisons above would show nothing
  // about the order.
  EXPECT_GT(differing, 0);
}

// Mixes in one byte at a time, so the result depends on the order of the bytes as well as their
// values. The recorded hashes hold only for these two constants, and the arithmetic wraps at 64
// bits.
uint64_t Hash(const uint8_t* bytes, size_t size) {
  uint64_t h = 1469598103934665603ull;
  for (size_t i = 0; i < size; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
  return h;
}

// Sparse blocks under every kind of mask (one row, one column, rows or
// columns first, the signed-byte cases): the values of every build must stay
// those of the first, scalar transform (hash taken from it).
TEST(IxTransform, SparseBlocksKeepTheValuesOfTheFirstTransform) {
  // The fixed seed makes the blocks repeatable, and the recorded hash covers them all. One
  // random() call more or less shifts every value drawn after it.
  std::mt19937 random(5);
  std::vector<std::pair<std::array<int32_t, 64>, uint16_t>> blocks;
  for (int round = 0; round < 400; ++round) {
    std::array<int32_t, 64> block{};
    uint16_t mask = 0;
    const int values = 1 + static_cast<int>(random() % (round % 4 == 0 ? 40 : 6));
    for (int k = 0; k < values; ++k) {
      // Every fifth round stays within the first eight positions, which gives blocks with only row
      // 0 filled.
      const int p = round % 5 == 0 ? static_cast<int>(random() % 8) : static_cast<int>(random() % 64);
      block[p] = static_cast<int32_t>(random() % 4001) - 2000;
      // A position may be drawn as 0, or drawn twice, and is marked all the same. A mark thus says
      // that a line may hold values, not that it must.
      mask |= static_cast<uint16_t>(1u << (p & 7) | 1u << (8 + (p >> 3)));
    }
    blocks.push_back({block, mask});
  }
  std::vector<std::pair<const char*, ix::BlockTransformer>> builds = {{"chosen", &ix::InverseTransform},
                                                                       {"portable", ix::PortableBlockTransformer()}};
  // Null stands for a build that cannot be used here, and then it is left out.
  if (ix::Avx2BlockTransformer()) builds.push_back({"avx2", ix::Avx2BlockTransformer()});
  for (const auto& [name, transform] : builds) {
    uint64_t h = 0;
    // Bound by value on purpose: the transform works in place, and each build must start from
    // untouched blocks.
    for (auto [block, mask] : blocks) {
      transform(block, mask);
      h = h * 31 + Hash(reinterpret_cast<const uint8_t*>(block.data()), sizeof(block));
    }
    EXPECT_EQ(h, 0x3430c697e7f3e1c5ull) << name << " 0x" << std::hex << h;
  }
}

// Blocks whose values fill every corner of rows x columns, under their own
// mask and with a far row or column marked as well (which turns the pass
// order round): every build gives the portable transform's values.
TEST(IxTransform, EveryBuildAgreesOverEveryCornerAndPassOrder) {
  std::vector<std::pair<const char*, ix::BlockTransformer>> builds = {{"chosen", &ix::InverseTransform}};
  if (ix::Avx2BlockTransformer()) builds.push_back({"avx2", ix::Avx2BlockTransformer()});
  std::mt19937 random(23);
  for (int rows = 1; rows <= 8; ++rows) {
    for (int columns = 1; columns <= 8; ++columns) {
      for (int round = 0; round < 12; ++round) {
        std::array<int32_t, 64> block{};
        // Every third round draws from -30000 to 30000, the others from -2000 to 2000.
        const int32_t range = round % 3 == 0 ? 60001 : 4001;
        for (int r = 0; r < rows; ++r) {
          for (int c = 0; c < columns; ++c) {
            // The last row and column are always drawn and the inside only about half the time, so
            // the extent stays rows x columns while the inside stays sparse.
            const bool edge = r == rows - 1 || c == columns - 1;
            if (edge || random() % 2) block[r * 8 + c] = static_cast<int32_t>(random() % range) - range / 2;
          }
        }
        // Setting the lowest bit makes the corner nonzero whatever was drawn, so row rows - 1 and
        // column columns - 1 are sure to be marked.
        block[(rows - 1) * 8 + columns - 1] |= 1;  // the corner's far lines hold a value
        uint16_t mask = 0;
        for (int p = 0; p < 64; ++p) {
          if (block[p] != 0) mask |= static_cast<uint16_t>(1u << (p & 7) | 1u << (8 + (p >> 3)));
        }
        // 0x8000 adds row 7 and 0x0080 adds column 7 without changing a value. Each mask needs its
        // own expected block, since another pass order can change the last bits.
        for (const uint16_t marked : {mask, uint16_t(mask | 0x8000), uint16_t(mask | 0x0080)}) {
          std::array<int32_t, 64> expected = block;
          ix::PortableBlockTransformer()(expected, marked);
          for (const auto& [name, transform] : builds) {
            std::array<int32_t, 64> out = block;
            transform(out, marked);
            ASSERT_EQ(out, expected) << name << " rows " << rows << " columns " << columns << " mask 0x" << std::hex << marked;
          }
        }
      }
    }
  }
}

std::array<std::array<int32_t, 64>, 3> Flat(int32_t y, int32_t cb, int32_t cr) {
  std::array<std::array<int32_t, 64>, 3> s;
  s[0].fill(y);
  s[1].fill(cb);
  s[2].fill(cr);
  return s;
}

TEST(IxColour, GreenStopsBelowFullInSixteenBitsAndEveryChannelClamps) {
  struct Case {
    const char* name;
    int32_t y, cb, cr;
    uint32_t rgb555, rgb565, rgb32;
  };
  // Samples are in sixteenths around 128: 320 / 16 + 128 = 148, and 16 x 127 gives 127 + 128 =
  // 255. Grey 148 packs as 18, 37, 18 in 5-6-5, or 0x94B2. White stops at green 62 of 63 there and
  // at 30 of 31 in 5-5-5, while the 32-bit form reaches 255.
  const Case cases[] = {
      {"grey 148", 320, 0, 0, 0x4A52, 0x94B2, 0x949494},
      {"white", 16 * 127, 0, 0, 0x7FDF, 0xFFDF, 0xFFFFFF},
      {"grey 250", 16 * 122, 0, 0, 0x7FDF, 0xFFDF, 0xFAFAFA},
      {"blue over, red under", 0, 16 * 200, -16 * 200, 0x037F, 0x06FF, 0x00DEFF},
  };
  for (const Case& c : cases) {
    uint8_t out[8 * 8 * 4];
    uint16_t p16;
    uint32_t p32;
    ix::ConvertBlock(Format::Rgb555, Flat(c.y, c.cb, c.cr), out, 16);
    std::memcpy(&p16, out, 2);
    EXPECT_EQ(p16, c.rgb555) << c.name;
    ix::ConvertBlock(Format::Rgb565, Flat(c.y, c.cb, c.cr), out, 16);
    std::memcpy(&p16, out, 2);
    EXPECT_EQ(p16, c.rgb565) << c.name;
    ix::ConvertBlock(Format::Rgb32, Flat(c.y, c.cb, c.cr), out, 32);
    // The 32-bit case reads the last pixel, row 7 and byte 28, to show that the whole block is
    // written; the 16-bit cases read the first.
    std::memcpy(&p32, out + 7 * 32 + 28, 4);
    EXPECT_EQ(p32, c.rgb32) << c.name;
  }
}

// Samples far past every clamp, in every format and every build this
// processor runs: the bytes must stay those of the first, scalar conversion
// (hashes taken from it).
TEST(IxColour, ConversionKeepsItsBytesOverWideSamplesInEveryBuild) {
  const std::pair<Format, uint64_t> cases[] = {
      {Format::Rgb555, 0x6b9f602232d5f1f8ull}, {Format::Rgb565, 0xe0606c491ec965d7ull}, {Format::Rgb32, 0xe52575e26901a5caull}};
  std::mt19937 random(11);
  std::uniform_int_distribution<int32_t> sample(-12000, 12000);
  // The generator runs on from one format to the next, so the order of the rows decides which
  // samples each format gets and is part of its hash.
  for (const auto& [format, hash] : cases) {
    std::vector<ix::SampleBlocks> rounds(200);
    for (size_t round = 0; round < rounds.size(); ++round) {
      for (auto& block : rounds[round]) {
        // The first hundred rounds reach 12000 either way, far past the clamps; the rest stay
        // within 750.
        for (int32_t& v : block) v = round < 100 ? sample(random) : sample(random) / 16;
      }
    }
    std::vector<std::pair<const char*, ix::BlockConverter>> builds = {{"portable", ix::PortableBlockConverter(format)}};
    if (ix::Avx2BlockConverter(format)) builds.push_back({"avx2", ix::Avx2BlockConverter(format)});
    for (const auto& [name, convert] : builds) {
      // The block is written 4 bytes into rows of 160, and the hash takes in the whole buffer, so
      // a byte written beside the block changes it too.
      std::vector<uint8_t> out(8 * 40 * 4, 0xA5);
      uint64_t h = 0;
      for (const ix::SampleBlocks& s : rounds) {
        convert(s, out.data() + 4, 40 * 4);
        h = h * 31 + Hash(out.data(), out.size());
      }
      EXPECT_EQ(h, hash) << name << " " << int(format) << " 0x" << std::hex << h;
    }
  }
}

// A whole encoded picture decoded in every format: transforms and conversion
// together keep their bytes.
TEST(IxDecode, AnEncodedPictureKeepsItsBytes) {
  const int w = 72, h = 40;
  std::vector<uint8_t> rgb(w * h * 3);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &rgb[(y * w + x) * 3];
      p[0] = static_cast<uint8_t>(x * 11 + (y & 4) * 40);
      p[1] = static_cast<uint8_t>(128 + 120 * std::sin(x * y / 13.0));
      p[2] = static_cast<uint8_t>((x ^ y) * 9);
    }
  }
  struct Case {
    int quality;
    Format format;
    uint64_t hash;
  };
  const Case cases[] = {
      {20, Format::Rgb555, 0xe08a76180a29af91ull}, {20, Format::Rgb565, 0x16f092b0c744ef2bull},
      {20, Format::Rgb32, 0xa79dcaf80f40c205ull},  {95, Format::Rgb555, 0x9329a82898ddc133ull},
      {95, Format::Rgb565, 0xa4119b779785205cull}, {95, Format::Rgb32, 0x635dde59bca25122ull}};
  for (const Case& c : cases) {
    const std::vector<uint8_t> payload = IxEncodeFrame(rgb.data(), w, h, c.quality);
    CIxDecoder codec;
    // The height comes before the width here, while IxEncodeFrame takes the width first.
    codec.SetOutputFormat(c.format, h, w);
    // Sized for four bytes a pixel. The 16-bit formats fill only the first half, and the zeros
    // behind it are part of their hash.
    std::vector<uint8_t> out(w * h * 4);
    ASSERT_TRUE(codec.DecodeFrame(payload.data(), payload.size(), nullptr, out.data()));
    EXPECT_EQ(Hash(out.data(), out.size()), c.hash) << int(c.format) << " " << c.quality << " 0x" << std::hex
                                                    << Hash(out.data(), out.size());
  }
}

// One 8 x 8 block kept as raw bytes, so the decoder is tested without the encoder or the payload
// writer.
const std::vector<uint8_t> kGolden = {0xCE, 0xFF, 0xFF, 0xFF, 0x18, 0, 0, 0, 0x1C, 0, 0, 0, 0x1C, 0, 0, 0, 0x1C, 0,
                                      0,    0,    0x21, 0,    0,    0, 0, 0, 0, 0xC0, 0xA0, 0, 0, 0, 0};

// The terms divide by multiplying: every index, clamped or not, must give
// what the truncating division gives.
TEST(IxColour, ChromaTermsAreTheTruncatedQuotientsOfTheClampedIndex) {
  for (int32_t index = -3000; index <= 3000; ++index) {
    const int32_t clamped = std::clamp(index, -256, 511);
    // Truncation shows below zero: index -256 gives (-4096 + 8) / 10 = -408, where rounding down
    // would give -409.
    ASSERT_EQ(ix::ChromaRedTerm(index), (16 * clamped + 8) / 10) << index;
    ASSERT_EQ(ix::ChromaThirdTerm(index), clamped / 3) << index;
  }
  // The clamp has to come before the multiplication, since 16 times either extreme would overflow
  // 32 bits.
  EXPECT_EQ(ix::ChromaRedTerm(INT32_MIN), (16 * -256 + 8) / 10);
  EXPECT_EQ(ix::ChromaThirdTerm(INT32_MAX), 511 / 3);
}

TEST(IxDecode, TheGoldenPayloadIsGrey148InEveryFormat) {
  ASSERT_EQ(kGolden.size(), 33u);
  const std::pair<Format, std::vector<uint8_t>> cases[] = {
      {Format::Rgb565, {0xB2, 0x94}}, {Format::Rgb555, {0x52, 0x4A}}, {Format::Rgb32, {148, 148, 148, 0}}};
  for (const auto& [format, pixel] : cases) {
    CIxDecoder codec;
    ASSERT_TRUE(codec.SetOutputFormat(format, 8, 8));
    // The filler 0x5A differs from every expected byte, so a pixel left unwritten fails the
    // comparison.
    std::vector<uint8_t> target(8 * 8 * pixel.size(), 0x5A);
    ASSERT_TRUE(codec.DecodeFrame(kGolden.data(), kGolden.size(), nullptr, target.data()));
    for (size_t i = 0; i < target.size(); ++i) EXPECT_EQ(target[i], pixel[i % pixel.size()]) << i;
  }
  // The free functions keep the format between calls, so it has to be set before the frame is
  // decoded.
  IxSetOutputFormat565(8, 8);
  std::vector<uint8_t> target(128);
  EXPECT_TRUE(IxDecodeFrame(kGolden.data(), kGolden.size(), nullptr, target.data()));
  EXPECT_EQ(target[0], 0xB2);
}

// 32-bit pictures whose pixels carry their own coordinates.
struct Pictures {
  int w, h;
  std::vector<uint32_t> reference, target;
  CIxDecoder codec;
  // 0xDEAD has no 0xAA in its top byte, so an untouched target pixel never equals a reference
  // pixel.
  Pictures(int width, int height) : w(width), h(height), reference(width * height), target(width * height, 0xDEAD) {
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) reference[y * w + x] = 0xAA000000u | x << 12 | y;
    }
    codec.SetOutputFormat(Format::Rgb32, h, w);
  }
  // These tests pass kind 0 for frames that may copy from the reference and -50 for a key frame.
  bool Decode(const CIxPayloadWriter& writer, int32_t kind) {
    const std::vector<uint8_t> payload = writer.Finish(kind);
    return codec.DecodeFrame(payload.data(), payload.size(), reinterpret_cast<const uint8_t*>(reference.data()),
                             reinterpret_cast<uint8_t*>(target.data()));
  }
  uint32_t Ref(int x, int y) const { return reference[y * w + x]; }
  uint32_t At(int x, int y) const { return target[y * w + x]; }
  bool BlockEqualsReference(int bx, int by) const {
    for (int y = by; y < by + 8; ++y) {
      for (int x = bx; x < bx + 8; ++x) {
        if (At(x, y) != Ref(x, y)) return false;
      }
    }
    return true;
  }
};

void Skips(CIxPayloadWriter& w, int count) {
  // In a frame of kind 0 this code copies one 8 x 8 block from the same place in the reference. In
  // the key frame test below it introduces a block with coefficients instead.
  for (int i = 0; i < count; ++i) w.Code(0b110, 3);
}

TEST(IxDecode, KeyFramesIgnoreTheReferenceAndSkipFramesReproduceIt) {
  std::vector<uint8_t> rgb(16 * 16 * 3);
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(i * 37);
  const std::vector<uint8_t> key = IxEncodeFrame(rgb.data(), 16, 16, 75);
  CIxDecoder codec;
  codec.SetOutputFormat(Format::Rgb565, 16, 16);
  // The two references differ in every byte, so any use of them would make the two results differ.
  std::vector<uint8_t> a(512, 0), b(512, 0), refA(512, 0x00), refB(512, 0xFF);
  ASSERT_TRUE(codec.DecodeFrame(key.data(), key.size(), refA.data(), a.data()));
  ASSERT_TRUE(codec.DecodeFrame(key.data(), key.size(), refB.data(), b.data()));
  EXPECT_EQ(a, b);

  Pictures p(16, 16);
  CIxPayloadWriter skips;
  Skips(skips, 4);
  ASSERT_TRUE(p.Decode(skips, 0));
  EXPECT_EQ(p.target, p.reference);
}

TEST(IxDecode, SpiralCopiesPairTheirIndices) {
  Pictures p(16, 16);
  CIxPayloadWriter w;
  // Indices 1 = (0, 0) and 2 = (0, +1) share a triple; the third spiral
  // copy takes a new one for index 7 = (+1, -1).
  w.Code(0b00, 2);
  w.Spiral(1);
  w.Code(0b00, 2);
  w.Spiral(2);
  w.Code(0b00, 2);
  w.Spiral(7);
  w.Code(0b110, 3);
  ASSERT_TRUE(p.Decode(w, 0));
  EXPECT_TRUE(p.BlockEqualsReference(0, 0));
  EXPECT_EQ(p.At(8, 0), p.Ref(8, 1));
  EXPECT_EQ(p.At(15, 6), p.Ref(15, 7));
  // Blocks are coded left to right, then down, so the third is at (0, 8). Its source spans x 1 to
  // 8 and y 7 to 14, across block borders.
  EXPECT_EQ(p.At(0, 8), p.Ref(1, 7));
  EXPECT_EQ(p.At(7, 15), p.Ref(8, 14));
  EXPECT_TRUE(p.BlockEqualsReference(8, 8));
}

// d takes bits 0 to 6 and h bits 7 to 14, so they must stay below 128 and 256. In frames of kind 0
// the source is column x - h + 128 and row y - d + 64, or row y - d with the high bit set; d = 64
// and h = 128 without it mean no displacement.
uint16_t LongWord(int d, int h, bool high) { return static_cast<uint16_t>(d | h << 7 | (high ? 0x8000 : 0)); }

TEST(IxDecode, LongCopiesPlaceTheirSourceFromTheEnclosingBlock) {
  // 16 x 80: the block at (8, 64) copies with h = 128, d = 64.
  auto frame = [](const std::function<void(CIxPayloadWriter&)>& block) {
    CIxPayloadWriter w;
    Skips(w, 17);  // rows 0-63 and block (0, 64)
    block(w);
    Skips(w, 2);
    return w;
  };
  Pictures own(16, 80);
  ASSERT_TRUE(own.Decode(frame([](CIxPayloadWriter& w) {
                           w.Code(0b010000, 6);
                           w.Word(LongWord(64, 128, false));
                         }),
                         0));
  EXPECT_TRUE(own.BlockEqualsReference(8, 64));

  Pictures up(16, 80);
  ASSERT_TRUE(up.Decode(frame([](CIxPayloadWriter& w) {
                          w.Code(0b010000, 6);
                          w.Word(LongWord(64, 128, true));
                        }),
                        0));
  for (int y = 0; y < 8; ++y) {
    // The high bit takes the source 64 rows further up: row 64 - 64 = 0.
    for (int x = 8; x < 16; ++x) EXPECT_EQ(up.At(x, 64 + y), up.Ref(x, y));
  }

  // An 8x4 bottom half with the same word still starts at the block's top
  // row (plus 4 in the current picture).
  Pictures half(16, 80);
  ASSERT_TRUE(half.Decode(frame([](CIxPayloadWriter& w) {
                            w.Code(0b100, 3);
                            w.Code(0b11, 2);  // top half: skip
                            w.Code(0b01000, 5);
                            w.Word(LongWord(64, 128, false));
                          }),
                          0));
  for (int y = 0; y < 4; ++y) {
    for (int x = 8; x < 16; ++x) EXPECT_EQ(half.At(x, 68 + y), half.Ref(x, 64 + y));
  }

  // A source column x - h + 128 below zero wraps to the right edge and runs
  // on into the next row.
  Pictures wrap(16, 16);
  CIxPayloadWriter w;
  w.Code(0b010000, 6);
  w.Word(LongWord(60, 132, false));  // column 0 - 132 + 128 = -4 -> 12; row 0 - 60 + 64 = 4
  Skips(w, 3);
  ASSERT_TRUE(wrap.Decode(w, 0));
  EXPECT_EQ(wrap.At(0, 0), wrap.Ref(12, 4));
  EXPECT_EQ(wrap.At(3, 0), wrap.Ref(15, 4));
  // The column wraps within row 4, so the copy starts at offset 4 x 16 + 12 = 76, not at 4 x 16 -
  // 4 = 60. From there it runs straight on, and the fifth pixel is offset 80, or (0, 5).
  EXPECT_EQ(wrap.At(4, 0), wrap.Ref(0, 5));
}

TEST(IxDecode, OrientationsMapDestinationPixelsToTheirSource) {
  using Map = std::function<std::pair<int, int>(int, int, int, int)>;  // (i, j, w, h) -> (a, b)
  // Each map takes a pixel (i, j) of a w x h destination to its source. The last four swap the
  // axes, so a 4 x 8 half reads an area 8 wide and 4 high: with orientation 4, pixel (0, 0) comes
  // from (7, 3).
  const Map maps[8] = {
      [](int i, int j, int, int) { return std::make_pair(i, j); },
      [](int i, int j, int w, int) { return std::make_pair(w - 1 - i, j); },
      [](int i, int j, int, int h) { return std::make_pair(i, h - 1 - j); },
      [](int i, int j, int w, int h) { return std::make_pair(w - 1 - i, h - 1 - j); },
      [](int i, int j, int w, int h) { return std::make_pair(h - 1 - j, w - 1 - i); },
      [](int i, int j, int w, int) { return std::make_pair(j, w - 1 - i); },
      [](int i, int j, int, int h) { return std::make_pair(h - 1 - j, i); },
      [](int i, int j, int, int) { return std::make_pair(j, i); },
  };
  for (int m = 0; m < 8; ++m) {
    // Block (8, 8) copies its 4x8 left half from the previous picture at (2, 3).
    Pictures p(16, 16);
    CIxPayloadWriter w;
    Skips(w, 3);
    w.Code(0b101, 3);
    w.Code(0b01, 2);
    w.Code(static_cast<uint32_t>(m), 3);
    // Solves the source formula for (2, 3): 8 - 134 + 128 = 2 and 8 - 69 + 64 = 3. The start is
    // off the diagonal, so swapped coordinates would show.
    w.Word(LongWord(8 + 64 - 3, 8 + 128 - 2, false));
    w.Code(0b11, 2);
    ASSERT_TRUE(p.Decode(w, 0)) << m;
    for (int j = 0; j < 8; ++j) {
      for (int i = 0; i < 4; ++i) {
        const auto [a, b] = maps[m](i, j, 4, 8);
        EXPECT_EQ(p.At(8 + i, 8 + j), p.Ref(2 + a, 3 + b)) << "orientation " << m << " at " << i << "," << j;
      }
    }
  }
}

TEST(IxDecode, KeyFrameLongCopiesTakeTheirLowOrientationBitFromTheWord) {
  // Block (0,0) is intra with a horizontal luma wave (DC 0, +8 at zigzag
  // 1); block (8,0) copies it with code 111 10 and a word with bit 15 set:
  // orientation 2 x 2 + 1 = 5, source (a, b) = (j, 7 - i).
  Pictures p(16, 8);
  CIxPayloadWriter w;
  w.Code(0b110, 3);
  for (int n : {0, 0, 11, 7, 0, 0, 0, 0, 0, 0, 0}) w.Nibble(n);
  w.Code(0b11110, 5);
  w.Word(LongWord(0, 8 + 128, true));  // column 8 - 136 + 128 = 0, row 0
  ASSERT_TRUE(p.Decode(w, -50));
  // If the first block were flat, the turned copy would match whatever its orientation.
  EXPECT_NE(p.At(0, 0), p.At(7, 0));
  for (int j = 0; j < 8; ++j) {
    // The source is the target picture itself: a key frame copies from blocks it has already
    // decoded.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(p.At(8 + i, j), p.At(j, 7 - i)) << i << "," << j;
  }
}

TEST(IxDecode, PayloadsOutsideTheFormatStopTheFrameSafely) {
  struct Case {
    const char* name;
    std::function<void(CIxPayloadWriter&)> build;
  };
  // The first block is at (0, 0), so d = 127 asks for row 0 - 127 + 64 = -63 and d = 0 for row 64
  // of a picture 16 high. Spiral index 9 is (-1, -1).
  const Case cases[] = {
      {"code 1111", [](CIxPayloadWriter& w) { w.Code(0b1111, 4); }},
      {"copy above the picture", [](CIxPayloadWriter& w) {
         w.Code(0b010000, 6);
         w.Word(LongWord(127, 128, false));
       }},
      {"copy below the picture", [](CIxPayloadWriter& w) {
         w.Code(0b010000, 6);
         w.Word(LongWord(0, 128, false));
       }},
      {"spiral copy to the left of the picture", [](CIxPayloadWriter& w) {
         w.Code(0b00, 2);
         w.Spiral(9);
       }},
      {"codes run out", [](CIxPayloadWriter& w) { w.Code(0b110, 3); }},
      {"no displacement word", [](CIxPayloadWriter& w) { w.Code(0b010000, 6); }},
  };
  for (const Case& c : cases) {
    Pictures p(16, 16);
    CIxPayloadWriter w;
    c.build(w);
    EXPECT_FALSE(p.Decode(w, 0)) << c.name;
  }
  // Header offsets past the payload.
  Pictures p(16, 16);
  std::vector<uint8_t> payload = kGolden;
  // Moves an offset in the header to 240, far past the 33 bytes there are.
  payload[4] = 0xF0;
  EXPECT_FALSE(p.codec.DecodeFrame(payload.data(), payload.size(), nullptr, reinterpret_cast<uint8_t*>(p.target.data())));
  EXPECT_FALSE(p.codec.DecodeFrame(kGolden.data(), 20, nullptr, reinterpret_cast<uint8_t*>(p.target.data())));

  CIxDecoder unset;
  // A height of 12 is no multiple of 8. The width 1032 is one, so it is refused for its size. With
  // both refused there is no format, and decoding must fail as well.
  EXPECT_FALSE(unset.SetOutputFormat(Format::Rgb565, 12, 16));
  EXPECT_FALSE(unset.SetOutputFormat(Format::Rgb565, 8, 1032));
  std::vector<uint8_t> target(128);
  EXPECT_FALSE(unset.DecodeFrame(kGolden.data(), kGolden.size(), nullptr, target.data()));

  // Random payloads of every size stop or finish without touching memory
  // outside the pictures (the sanitizer build checks the "without").
  std::mt19937 random(7);
  for (int round = 0; round < 2000; ++round) {
    std::vector<uint8_t> bytes(24 + random() % 200);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
    // Random offsets would nearly all be refused at once. Values from 24 to 123 let many frames
    // get past the header, while some still point beyond a short payload.
    for (int f = 1; f < 6; ++f) bytes[4 * f] = static_cast<uint8_t>(24 + random() % 100), bytes[4 * f + 1] = 0,
                                bytes[4 * f + 2] = 0, bytes[4 * f + 3] = 0;
    // The result is ignored because either outcome is allowed for random bytes.
    p.codec.DecodeFrame(bytes.data(), bytes.size(), reinterpret_cast<const uint8_t*>(p.reference.data()),
                        reinterpret_cast<uint8_t*>(p.target.data()));
  }
}

TEST(IxEncoder, AnEncodedPictureDecodesWithinTheCodecsError) {
  const int w = 64, h = 48;
  std::vector<uint8_t> rgb(w * h * 3);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &rgb[(y * w + x) * 3];
      p[0] = static_cast<uint8_t>(128 + 100 * std::sin(x / 9.0));
      p[1] = static_cast<uint8_t>(x * 3 + y);
      p[2] = static_cast<uint8_t>(200 - y * 3);
    }
  }
  for (int quality : {50, 90}) {
    const std::vector<uint8_t> payload = IxEncodeFrame(rgb.data(), w, h, quality);
    CIxDecoder codec;
    codec.SetOutputFormat(Format::Rgb32, h, w);
    std::vector<uint8_t> out(w * h * 4);
    ASSERT_TRUE(codec.DecodeFrame(payload.data(), payload.size(), nullptr, out.data()));
    double total = 0;
    int worst = 0;
    for (int i = 0; i < w * h; ++i) {
      for (int c = 0; c < 3; ++c) {
        // The decoder writes blue, green, red and a spare byte, while the source is red first:
        // channel 0 is compared with byte 2.
        const int error = std::abs(out[i * 4 + 2 - c] - rgb[i * 3 + c]);
        total += error;
        worst = std::max(worst, error);
      }
    }
    const double mean = total / (w * h * 3);
    EXPECT_LT(mean, quality == 90 ? 3.0 : 6.0) << quality;
    EXPECT_LT(worst, quality == 90 ? 24 : 48) << quality;
  }

  // An inter frame of an unchanged picture is all skips and equals the reference.
  const std::vector<uint8_t> same = IxEncodeFrame(rgb.data(), w, h, 50, rgb.data());
  const int blocks = (w / 8) * (h / 8);
  // 48 blocks at three bits make 144 bits, rounded up to five 32-bit words: 24 bytes of header +
  // 20 = 44.
  EXPECT_EQ(same.size(), 24u + 4u * ((blocks * 3 + 31) / 32));
}

}  // namespace
